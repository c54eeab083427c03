// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A server process of the test's own on 127.0.0.1, stopped with the object: the calendar server
// of calendarserver.py (which prints its port), Radicale (given a free port).
class LocalServer {
public:
    LocalServer() = default;
    ~LocalServer() { Stop(); }
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;

    // Starts calendarserver.py with its arguments and reads the port it prints; false with
    // Error() otherwise.
    bool StartCalendarServer(const QStringList &arguments);
    // Starts a program that listens on `port`, and waits until it accepts a connection.
    bool Start(const QString &program, const QStringList &arguments, quint16 port);
    // Starts Radicale on a free port, its configuration, users and collections in `folder`:
    // one user, anne (password "secret"), with the rights on her own collections; its log at
    // the info level, so that tests can read which requests it answered. Started again by the
    // same object, it keeps its port and its collections.
    bool StartRadicale(const QString &folder);
    // Debian's Radicale, empty when it is not installed.
    static QString Radicale();
    void Stop();

    quint16 Port() const { return m_port; }
    QString Error() const { return m_error; }
    // What a program given to Start() wrote on its error output so far (its log).
    QString Log();

    // A port that nothing listens on now.
    static quint16 FreePort();
    // The python that runs the test servers (calendarserver.py's path in CalendarServerScript).
    static QString Python();
    static QString CalendarServerScript();

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    // Its error output goes to a file, read whenever asked, while the test waits elsewhere.
    QTemporaryDir m_logDir;
};
