// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "officecalendar.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

// One of the office's calendars, wherever it is kept: an iCalendar file on disk, a published
// feed (https, webcal) or a CalDAV collection on the office's server. The print job asks each
// for its weeks alike, and merges their days.
class TCalendarSource {
public:
    virtual ~TCalendarSource() = default;

    // The weeks about to be asked for lie between `first` and `last`, both included: a server
    // is asked once for the whole span rather than once a week. Without it, each Week() asks
    // for its own.
    virtual void Expect(const QDate &first, const QDate &last)
    {
        Q_UNUSED(first);
        Q_UNUSED(last);
    }
    // The events of the seven days from `first`; every day empty when the calendar could not be
    // read (Warning() says why).
    virtual TCalendarWeek Week(QDate first) = 0;
    // Why the calendar could not be read, as one French sentence naming it; empty when it was.
    virtual QString Warning() = 0;
    // What the last Week() has to tell besides: events left out, a server's copy used in its
    // place... One French sentence each.
    virtual QStringList Notices() const = 0;
    // The calendar as the user named it: the file's path or the address.
    virtual QString Name() const = 0;
};

// A user name and password for a server.
struct TServerLogin {
    QString user;
    QString password;
};

struct TCalendarSourceOptions {
    // The local wall clock.
    QTimeZone zone = QTimeZone::systemTimeZone();
    // Where the copies of the servers' answers are kept; empty: no copy kept or used.
    QString cacheDir;
    // Asked on the reading thread when a server wants a password for `address` (`realm` as the
    // server names it; `retry`: the last login given was refused). nullopt: none to give, and
    // the calendar is not read. Never asked for a plain http address other than the loopback.
    std::function<std::optional<TServerLogin>(
        const QUrl &address, const QString &realm, bool retry)>
        login;
    // A login that the server accepted, for keeping it where logins are kept.
    std::function<void(const QUrl &address, const QString &realm, const TServerLogin &login)>
        accepted;
    // Polled while waiting for a server: true gives the read up at once.
    std::function<bool()> cancelled;
};

// Whether the entry of a calendar list is a server's address (http, https, webcal, webcals)
// rather than a file's path.
bool IsCalendarAddress(const QString &entry);

// The calendar that the entry names. Nothing is read, from the disk or the network, before its
// first Week() or Warning().
std::unique_ptr<TCalendarSource> OpenCalendarSource(
    const QString &entry, const TCalendarSourceOptions &options = {});
