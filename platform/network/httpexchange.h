// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// One HTTP exchange, waited for on the calling thread: a reading thread or a batch run, never
// the window's thread, whose events would run meanwhile. Each exchange has its own network
// access manager and event loop, so any thread may call it.
//
// Bounds: no answer's headers within ConnectTimeoutMs of sending the request makes the server
// unreachable, nor the whole answer within AnswerTimeoutMs; an answer larger than MaxBody is
// given up as soon as its announced length or its bytes pass the bound, and never held whole.
// Redirects are followed here, at most MaxRedirects, never from https to http. Certificates
// are checked against the system's store, with no way around it.

struct TNetworkLogin {
    QString user;
    QString password;
};

struct THttpRequest {
    QByteArray verb = "GET"; // GET, PROPFIND, REPORT...
    QUrl url; // http or https; a user name or password in it is used as a login
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct THttpOptions {
    // Asked when the server wants a password (`realm` as the server names it; `retry`: the
    // login given last was refused); nullopt gives up.
    std::function<std::optional<TNetworkLogin>(
        const QUrl &address, const QString &realm, bool retry)>
        login;
    // A login that the server took, after `login` gave it.
    std::function<void(const QUrl &address, const QString &realm, const TNetworkLogin &login)>
        accepted;
    // Polled every PollMs: true aborts the exchange.
    std::function<bool()> cancelled;
    // Given first, before `login` is asked, when the server wants a password: the login that
    // an earlier exchange with the same server had accepted. Updated with the one accepted.
    std::optional<TNetworkLogin> *known = nullptr;
};

struct THttpAnswer {
    enum class Failure {
        None, // an answer came: `status` says which (2xx, 304, 4xx other than those below...)
        Unreachable, // refused, timed out, unknown host, a 5xx answer
        LoginRefused, // 401 when no login was given or every one was refused
        Cancelled,
        Other, // too large, redirects, certificates, a password refused in clear text...
    };
    Failure failure = Failure::None;
    // Why, in French, to follow a colon ("la connexion a été refusée"); empty without failure.
    QString reason;
    int status = 0;
    QUrl url; // where the answer came from, after redirects
    QByteArray body;
    // The answer's header, empty when it has none.
    QByteArray Header(const QByteArray &name) const;
    QList<QPair<QByteArray, QByteArray>> headers;
};

namespace HttpLimits {
inline constexpr int ConnectTimeoutMs = 10'000;
inline constexpr int AnswerTimeoutMs = 30'000;
inline constexpr qint64 MaxBody = 20 * 1024 * 1024;
inline constexpr int MaxRedirects = 5;
inline constexpr int PollMs = 50;
} // namespace HttpLimits

THttpAnswer HttpExchange(const THttpRequest &request, const THttpOptions &options = {});

// Whether the host is this machine itself (127.0.0.0/8, ::1, localhost), the only one that a
// password may go to without encryption.
bool IsLoopbackHost(const QString &host);

// The address as a message shows it: never its password.
QString ShownAddress(const QUrl &url);
