// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A user name and password found in a ~/.netrc file. `user` is empty when the entry names none
// (the caller then uses the one it has).
struct TNetrcLogin {
    QString user;
    QString password;
};

// What a ~/.netrc file gave for a host.
struct TNetrcAnswer {
    // The login of the first entry for the host, else of the "default" entry; nullopt when
    // neither fits, when there is no file, or when it was refused.
    std::optional<TNetrcLogin> login;
    // Why the file was not read, as one French sentence naming it (never quoting what it
    // holds); empty when it was read or when there is none.
    QString refusal;
};

// $HOME/.netrc, where curl and the other network tools look for it.
QString DefaultNetrcPath();

// The login for `host` (compared without regard to case) in the text of a netrc file: the first
// "machine" entry naming it, else the "default" entry, wherever it stands. When `user` is given
// only an entry with that login fits. A quoted string that never ends makes the whole text
// unreadable: nullopt, with *syntaxError saying at which line.
std::optional<TNetrcLogin> FindNetrcLogin(
    const QByteArray &text, const QString &host, const QString &user, QString *syntaxError);

// Reads the file at `path` for `host`, refusing it, as a password file, unless it is a regular
// file of the user's own that neither the group nor the others may read or write, and of at
// most MaxNetrcSize bytes.
TNetrcAnswer ReadNetrcLogin(const QString &path, const QString &host, const QString &user);

constexpr qint64 MaxNetrcSize = 1024 * 1024;
