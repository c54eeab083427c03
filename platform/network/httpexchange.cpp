// SPDX-License-Identifier: GPL-3.0-or-later
#include "httpexchange.h"

#include <QAuthenticator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QTimer>

using namespace HttpLimits;

namespace {

// Qt's own texts for certificate faults are English; the common ones in French.
QString sslErrorText(const QSslError &error)
{
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
        return QStringLiteral("le certificat est signé par le serveur lui-même, et aucune "
                              "autorité connue de ce système ne le garantit");
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
        return QStringLiteral("le certificat n'est garanti par aucune autorité connue de ce "
                              "système");
    case QSslError::CertificateExpired:
        return QStringLiteral("le certificat a expiré");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("le certificat n'est pas encore valable");
    case QSslError::CertificateRevoked:
        return QStringLiteral("le certificat a été révoqué");
    case QSslError::HostNameMismatch:
        return QStringLiteral("le certificat est celui d'un autre serveur");
    default:
        return error.errorString();
    }
}

// The phrase is the server's own text, so its blanks are collapsed and it is cut at 80 characters.
// Status 503 with "Service Unavailable" shows as "503 Service Unavailable"; without a phrase, as
// under HTTP/2, the number stands alone.
QString statusText(const QNetworkReply *reply, int status)
{
    const QString phrase = QString::fromLatin1(
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray())
                               .simplified()
                               .left(80);
    return QStringLiteral("le serveur a répondu « %1 »")
        .arg(phrase.isEmpty() ? QString::number(status)
                              : QStringLiteral("%1 %2").arg(status).arg(phrase));
}

// One request and its answer, through the redirects: the state the signals share.
class TExchange {
public:
    TExchange(const THttpRequest &request, const THttpOptions &options)
        : m_request(request), m_options(options)
    {
        // A login written in the address goes through the same checks as any other: it is
        // never handed to the network classes with the address, which would send it as is.
        if (!m_request.url.userName().isEmpty()) {
            m_fromAddress = TNetworkLogin { m_request.url.userName(), m_request.url.password() };
            m_request.url.setUserInfo(QString());
        }
    }

    // For one call per object: the clock, the count of login requests and the stop reason run on
    // through the redirects and are not reset.
    THttpAnswer Run();

private:
    // Why this class itself aborted a reply. Qt reports each abort as the same cancelled
    // operation, so the reason is noted here before abort() is called.
    enum class Stop { None, Cancelled, NoHeaders, TooLong, TooLarge };

    // Takes a reply already under way: clears what belongs to the previous hop and connects the
    // signals that fill the shared state.
    void Send(QNetworkReply *reply, QEventLoop &loop);
    void Authenticate(QNetworkReply *reply, QAuthenticator *authenticator);
    std::optional<TNetworkLogin> Known(const QUrl &url) const;
    // Milliseconds since Run started the clock, less the login callback's: 40 s elapsed with 30 s
    // of typing count as 10 s.
    qint64 Active() const { return m_clock.elapsed() - m_paused; }

    THttpRequest m_request;
    // Only a reference: the caller's options must outlive the exchange.
    const THttpOptions &m_options;
    std::optional<TNetworkLogin> m_fromAddress;

    QElapsedTimer m_clock;
    qint64 m_paused = 0; // time spent in the login callback, which may be a person typing
    // Start of the current wait for headers, on the scale of Active() and not of the raw clock.
    qint64 m_hopStart = 0;
    bool m_headers = false;
    Stop m_stop = Stop::None;
    QList<QSslError> m_sslErrors;
    QByteArray m_body;

    int m_asked = 0;
    bool m_clearText = false;
    std::optional<TNetworkLogin> m_given;
    // Tells a login just obtained from one already known, as only the former is reported through
    // accepted.
    bool m_givenByCallback = false;
    QString m_realm;
};

std::optional<TNetworkLogin> TExchange::Known(const QUrl &url) const
{
    // Never to another server than the one it was given for.
    const QUrl &first = m_request.url;
    if (url.scheme() != first.scheme() || url.host() != first.host() || url.port() != first.port())
        return std::nullopt;
    if (m_fromAddress)
        return m_fromAddress;
    if (m_options.known && *m_options.known)
        return **m_options.known;
    return std::nullopt;
}

// Called while Qt waits for credentials: filling the authenticator makes it repeat the request,
// leaving it untouched lets the 401 through to Run. With a known login that is wrong, request 1
// uses it, requests 2 and 3 go to the callback and request 4 gets nothing; without one, the
// callback serves the first three.
void TExchange::Authenticate(QNetworkReply *reply, QAuthenticator *authenticator)
{
    const QUrl url = reply->url();
    if (url.scheme() == QLatin1String("http") && !IsLoopbackHost(url.host())) {
        m_clearText = true;
        return; // an empty login: the answer ends with its 401
    }
    // The server answered: a new wait for the next answer's headers begins after the login.
    m_headers = false;
    ++m_asked;
    m_realm = authenticator->realm();
    std::optional<TNetworkLogin> login;
    bool byCallback = false;
    // Offered once only: a refused login given again would be refused again, and Qt would keep
    // asking.
    if (m_asked == 1)
        login = Known(url);
    // Three refusals are enough to tell a wrong login from a mistyped one.
    if (!login && m_asked <= 3 && m_options.login) {
        const qint64 before = m_clock.elapsed();
        // The last argument tells the callback that a login was already given during this
        // exchange.
        login = m_options.login(url, m_realm, m_given.has_value());
        m_paused += m_clock.elapsed() - before;
        byCallback = true;
    }
    // Must follow the update of m_paused. If the callback began at 5 s and returned at 65 s,
    // Active() is 5 s again, and the new wait for headers starts from there.
    m_hopStart = Active();
    if (!login)
        return;
    m_given = login;
    m_givenByCallback = byCallback;
    authenticator->setUser(login->user);
    authenticator->setPassword(login->password);
}

void TExchange::Send(QNetworkReply *reply, QEventLoop &loop)
{
    m_headers = false;
    m_body.clear();
    m_sslErrors.clear();
    m_hopStart = Active();
    // Bounds the bytes the network classes keep for us between two reads.
    reply->setReadBufferSize(1024 * 1024);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply] {
        m_headers = true;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Refuses an oversized answer by its announced length, before its body is read. Without
        // that header, the count in readyRead sets the limit.
        if (length.isValid() && length.toLongLong() > MaxBody) {
            m_stop = Stop::TooLarge;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, reply] {
        m_headers = true;
        while (reply->bytesAvailable() > 0) {
            // Checked before appending, so m_body does not grow past MaxBody, whatever length was
            // announced.
            if (m_body.size() + reply->bytesAvailable() > MaxBody) {
                m_stop = Stop::TooLarge;
                reply->abort();
                return;
            }
            m_body += reply->read(reply->bytesAvailable());
        }
    });
    // The errors are kept only to word the failure. As ignoreSslErrors is not called, Qt drops the
    // connection and Run finds SslHandshakeFailedError.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
        [this](const QList<QSslError> &errors) { m_sslErrors = errors; });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
}

// Each turn of the loop is one hop: send, wait in the event loop until the reply finishes or is
// aborted, then judge the outcome. The order of the tests matters: our own aborts first, then the
// TLS handshake, then answers without a status, redirects, 401, and last the other statuses. A
// failure returns the answer as filled so far, so its url and status can still be set.
THttpAnswer TExchange::Run()
{
    THttpAnswer answer;
    const auto fail = [&answer](THttpAnswer::Failure failure, const QString &reason) {
        answer.failure = failure;
        answer.reason = reason;
        return answer;
    };
    if (m_request.url.scheme() != QLatin1String("http")
        && m_request.url.scheme() != QLatin1String("https"))
        return fail(THttpAnswer::Failure::Other,
            QStringLiteral("l'adresse ne commence ni par http ni par https"));

    // The event loop first: on a thread that Qt did not start, it gives the thread the event
    // dispatcher that the network classes need.
    QEventLoop loop;
    // Made anew for each exchange, so credentials and connections that Qt caches in a manager do
    // not pass from one exchange to the next.
    QNetworkAccessManager manager;
    // Redirects are left to the loop below, which checks each target before it sends anything
    // there.
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired, &manager,
        [this](QNetworkReply *reply, QAuthenticator *authenticator) {
            Authenticate(reply, authenticator);
        });

    m_clock.start();
    QUrl url = m_request.url;
    QByteArray verb = m_request.verb;
    QByteArray body = m_request.body;
    for (int hop = 0;; ++hop) {
        QNetworkRequest request(url);
        request.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // Catches a server that falls silent in the middle of its answer; the waits for the
        // headers and for the whole answer are timed below.
        request.setTransferTimeout(ConnectTimeoutMs);
        for (const auto &[name, value] : m_request.headers)
            request.setRawHeader(name, value);
        std::unique_ptr<QNetworkReply> reply(
            verb == "GET" ? manager.get(request) : manager.sendCustomRequest(request, verb, body));
        Send(reply.get(), loop);

        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            // A reply that finished just before this tick keeps its result instead of being
            // reported as cancelled or late.
            if (reply->isFinished())
                return;
            // Cancelling comes before the time limits. The header limit runs anew on each hop and
            // after each login, while the limit for the whole answer covers all hops together.
            if (m_options.cancelled && m_options.cancelled())
                m_stop = Stop::Cancelled;
            else if (!m_headers && Active() - m_hopStart > ConnectTimeoutMs)
                m_stop = Stop::NoHeaders;
            else if (Active() > AnswerTimeoutMs)
                m_stop = Stop::TooLong;
            else
                return;
            reply->abort();
        });
        poll.start(PollMs);
        // If finished() had already been emitted, nothing would be left to quit the loop.
        if (!reply->isFinished())
            loop.exec();
        poll.stop();

        answer.url = url;
        // Stays 0 when no HTTP status line arrived, which the test of status 0 below relies on.
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Must come before reply->error() is looked at: an abort of ours would otherwise pass for
        // Qt's transfer timeout.
        switch (m_stop) {
        case Stop::None:
            break;
        case Stop::Cancelled:
            return fail(
                THttpAnswer::Failure::Cancelled, QStringLiteral("la lecture a été annulée"));
        case Stop::NoHeaders:
            return fail(THttpAnswer::Failure::Unreachable,
                QStringLiteral("le serveur n'a pas répondu en %1 secondes")
                    .arg(ConnectTimeoutMs / 1000));
        case Stop::TooLong:
            return fail(THttpAnswer::Failure::Unreachable,
                QStringLiteral("sa réponse n'est pas venue entière en %1 secondes")
                    .arg(AnswerTimeoutMs / 1000));
        case Stop::TooLarge:
            return fail(THttpAnswer::Failure::Other,
                QStringLiteral("sa réponse dépasse %1 Mio").arg(MaxBody / (1024 * 1024)));
        }

        const QNetworkReply::NetworkError error = reply->error();
        if (error == QNetworkReply::SslHandshakeFailedError) {
            // Several Qt errors share one French text, so duplicates are dropped: an unknown local
            // issuer and an unverifiable first certificate, often reported together, give one
            // phrase.
            QStringList texts;
            for (const QSslError &e : std::as_const(m_sslErrors))
                if (!texts.contains(sslErrorText(e)))
                    texts << sslErrorText(e);
            return fail(THttpAnswer::Failure::Other,
                texts.isEmpty() ? QStringLiteral("la connexion chiffrée a échoué (%1)")
                                      .arg(reply->errorString())
                                : QStringLiteral("son certificat est refusé (%1)")
                                      .arg(texts.join(QStringLiteral(" ; "))));
        }
        // Qt also sets an error for 4xx and 5xx answers; those have a status and are handled
        // further down by it.
        if (answer.status == 0) {
            switch (error) {
            case QNetworkReply::ConnectionRefusedError:
                return fail(THttpAnswer::Failure::Unreachable,
                    QStringLiteral("la connexion a été refusée"));
            case QNetworkReply::HostNotFoundError:
                return fail(THttpAnswer::Failure::Unreachable,
                    QStringLiteral("le serveur « %1 » est inconnu").arg(url.host()));
            case QNetworkReply::OperationCanceledError: // the transfer timeout, before Qt 6.5
            case QNetworkReply::TimeoutError:
                return fail(THttpAnswer::Failure::Unreachable,
                    (m_headers
                            ? QStringLiteral("le serveur a cessé de répondre pendant %1 secondes")
                            : QStringLiteral("le serveur n'a pas répondu en %1 secondes"))
                        .arg(ConnectTimeoutMs / 1000));
            case QNetworkReply::RemoteHostClosedError:
                return fail(THttpAnswer::Failure::Unreachable,
                    QStringLiteral("le serveur a fermé la connexion sans répondre"));
            case QNetworkReply::ProtocolFailure:
            case QNetworkReply::ProtocolUnknownError:
            case QNetworkReply::ProtocolInvalidOperationError:
                return fail(THttpAnswer::Failure::Other,
                    QStringLiteral("sa réponse n'est pas de l'HTTP lisible"));
            default:
                return fail(THttpAnswer::Failure::Unreachable,
                    QStringLiteral("le réseau a échoué (%1)").arg(reply->errorString()));
            }
        }

        answer.headers = reply->rawHeaderPairs();
        // Other 3xx codes, such as 304, are not followed and go back to the caller with their
        // status, like an ordinary answer.
        static const int redirects[] = { 301, 302, 303, 307, 308 };
        if (std::find(std::begin(redirects), std::end(redirects), answer.status)
            != std::end(redirects)) {
            const QByteArray location = reply->rawHeader("Location");
            const QUrl target = url.resolved(QUrl::fromEncoded(location));
            // The empty case needs its own test: resolving an empty Location gives the current
            // address, which is valid and would be requested again.
            if (location.isEmpty() || !target.isValid())
                return fail(THttpAnswer::Failure::Other,
                    QStringLiteral("le serveur renvoie ailleurs sans dire où"));
            if (url.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https"))
                return fail(THttpAnswer::Failure::Other,
                    QStringLiteral("le serveur renvoie vers une adresse non chiffrée « %1 », "
                                   "qui n'est pas suivie")
                        .arg(ShownAddress(target)));
            if (target.scheme() != QLatin1String("http"))
                return fail(THttpAnswer::Failure::Other,
                    QStringLiteral("le serveur renvoie vers « %1 », qui n'est pas une adresse "
                                   "web")
                        .arg(ShownAddress(target)));
            // hop is 0 for the first request, so with a limit of 3 the redirects met at hops 0, 1
            // and 2 can be followed and one at hop 3 fails.
            if (hop == MaxRedirects)
                return fail(THttpAnswer::Failure::Other,
                    QStringLiteral("le serveur renvoie d'adresse en adresse plus de %1 fois")
                        .arg(MaxRedirects));
            url = target;
            // A login inside the Location is dropped, or Qt would send it without passing through
            // Authenticate.
            url.setUserInfo(QString());
            // Only 303 turns the request into a GET without a body; the other codes repeat the
            // verb and the body.
            if (answer.status == 303) {
                verb = "GET";
                body.clear();
            }
            continue;
        }

        if (answer.status == 401) {
            if (m_clearText)
                return fail(THttpAnswer::Failure::Other,
                    QStringLiteral("le serveur demande un mot de passe, et Tempadix refuse "
                                   "d'envoyer un mot de passe en clair sur une adresse http : "
                                   "donnez son adresse en https"));
            return fail(THttpAnswer::Failure::LoginRefused,
                m_given ? QStringLiteral("le serveur a refusé l'identifiant et le mot de passe")
                        : QStringLiteral("le serveur demande un identifiant et un mot de passe"));
        }
        // Reached with any status but 401 and the followed redirects, so a login counts as
        // accepted even when the page itself gives 404 or 500. A refused one has returned above
        // and is not kept.
        if (m_given) {
            if (m_options.known)
                *m_options.known = m_given;
            if (m_givenByCallback && m_options.accepted)
                m_options.accepted(url, m_realm, *m_given);
        }
        // Moved before the status tests, so an error page's body reaches the caller along with the
        // failure.
        answer.body = std::move(m_body);
        if (answer.status >= 500)
            return fail(THttpAnswer::Failure::Unreachable, statusText(reply.get(), answer.status));
        if (answer.status >= 400)
            return fail(THttpAnswer::Failure::Other, statusText(reply.get(), answer.status));
        return answer;
    }
}

} // namespace

// The first match wins. An absent header and one with an empty value both give an empty array.
QByteArray THttpAnswer::Header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Blocks the calling thread until the exchange ends, though that thread's events are still handled
// by the loop in Run.
THttpAnswer HttpExchange(const THttpRequest &request, const THttpOptions &options)
{
    return TExchange(request, options).Run();
}

bool IsLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString ShownAddress(const QUrl &url)
{
    // Only the password is removed; a user name in the address stays visible.
    return url.toDisplayString(QUrl::RemovePassword);
}
