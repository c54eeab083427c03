// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QSocketNotifier;

// What a later start hands over so that the desktop lets the running copy take the focus.
struct TRaiseRequest {
    QByteArray activationToken; // the later start's XDG_ACTIVATION_TOKEN (Wayland)
    QByteArray startupId; // the later start's DESKTOP_STARTUP_ID (X11)

    bool operator==(const TRaiseRequest &) const = default;
};

// Finds a running copy of the program for the same user on the same display through a local
// socket, and lets this copy be found in turn.
class TRunningCopy : public QObject {
    Q_OBJECT
public:
    // The display is the one named by WAYLAND_DISPLAY, else DISPLAY, of the environment.
    explicit TRunningCopy(const QString &name, QObject *parent = nullptr);
    ~TRunningCopy() override;

    // Gives true when a copy already runs on this display; it has been asked to come forward
    // with this start's activation tokens. Otherwise this copy holds the display from now on and
    // calls onRaise whenever a later copy asks. Two copies that ask at the same moment never
    // both get false.
    bool AskRunningCopy(std::function<void(const TRaiseRequest &)> onRaise);

    // How long a later start waits for the running copy, which reads a request only once its
    // window is up; and how long a silent peer may keep its connection.
    void SetTimeout(int ms) { m_timeoutMs = ms; }

    // The socket this copy claims; empty when this user has no private runtime folder.
    QString SocketName() const { return m_socketName; }

    // A name for the display that is safe inside a file name: only [A-Za-z0-9_.-], bounded.
    static QString DisplayId(const QByteArray &waylandDisplay, const QByteArray &x11Display);

    // The line a later start sends, and its reading; nullopt for anything but a valid request.
    static QByteArray RaiseMessage(const TRaiseRequest &request);
    static std::optional<TRaiseRequest> ParseRaiseMessage(const QByteArray &line);

private:
    struct Peer;

    bool askListeningCopy();
    bool listen();
    void accept();
    void serve(Peer *peer);
    void drop(Peer *peer);

    QString m_socketName;
    QString m_lockName;
    int m_listener = -1;
    QSocketNotifier *m_listening = nullptr;
    int m_timeoutMs = 3000;
    std::function<void(const TRaiseRequest &)> m_onRaise;
};
