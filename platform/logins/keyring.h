// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <chrono>
#include <optional>

// A user name and password kept in the desktop's keyring.
struct TKeyringLogin {
    QString user;
    QString password;
};

// The desktop's keyring (the Secret Service on the session bus, through libsecret), holding
// logins for servers under a schema of the program's, each filed by the server
// (scheme://host:port), the realm it names, and the user. Each call waits at most the time given
// to the constructor, and fails at once without a session bus or a keyring on it: without a
// keyring, logins only live as long as the program. Calls may come from any thread; they wait,
// so never from the window's. Errors are one French phrase, to follow a colon.
class TKeyring {
public:
    explicit TKeyring(
        QString schema, std::chrono::milliseconds wait = std::chrono::milliseconds(5000));
    virtual ~TKeyring();

    // The newest login kept for the server and realm, of that user when one is given. nullopt
    // when there is none (*error empty) or when the keyring did not answer (*error says why).
    virtual std::optional<TKeyringLogin> Lookup(
        const QString &server, const QString &realm, const QString &user, QString *error);
    // Keeps the login under the label shown in the desktop's keyring manager, in place of the
    // one kept for the same server, realm and user.
    virtual bool Store(const QString &server, const QString &realm, const TKeyringLogin &login,
        const QString &label, QString *error);
    // Forgets the login of the user for the server and realm (none kept is no error).
    virtual bool Clear(
        const QString &server, const QString &realm, const QString &user, QString *error);

private:
    QString m_schema;
    std::chrono::milliseconds m_wait;
};
