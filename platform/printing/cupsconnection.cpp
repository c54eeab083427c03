// SPDX-License-Identifier: GPL-3.0-or-later
#include "cupsconnection.h"

#include "exceptions.h"
#include "termination.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string.h>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// How often a silent connection asks whether it should go on waiting.
constexpr double PollSeconds = 0.25;
// The same, while an answer must be had. libcups reads the body of an answer whose header has
// come with one wait of that length, without asking: a scheduler that sends its header, then
// its body a moment later, as a busy one does, would otherwise have the answer thrown away, and
// with it the number of a job that it has created. Short enough to keep the grace below.
constexpr double KeepWaitingPollSeconds = 10.0;
// How long abandoned work that must still reach the spooler goes on trying.
constexpr auto AbandonedGrace = std::chrono::minutes(2);
// How long a terminating program lets abandoned work send what it must.
constexpr auto SettleAtExit = std::chrono::milliseconds(300);
// A password refused once is asked for once more, then access is refused.
constexpr int MaxPrompts = 2;

Clock::rep now()
{
    return Clock::now().time_since_epoch().count();
}

bool terminating()
{
    return TerminationRequested();
}

void wipe(QByteArray &secret)
{
    if (!secret.isEmpty())
        explicit_bzero(secret.data(), size_t(secret.size()));
    secret.clear();
}

void wipe(QString &secret)
{
    if (!secret.isEmpty())
        explicit_bzero(secret.data(), size_t(secret.size()) * sizeof(QChar));
    secret.clear();
}

// Work given up on that may still have something to send.
std::mutex g_abandonedMutex;
std::vector<std::weak_ptr<TSpoolerExchange>> g_abandoned;

// The worker threads still running. Never destroyed: a worker signals its end through it while
// the program may already be running its exit handlers.
struct Workers {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

Workers &workers()
{
    static Workers *const running = new Workers;
    return *running;
}
} // namespace

TSpoolerStatus TSpoolerStatus::Last()
{
    return { cupsLastError(), QString::fromUtf8(cupsLastErrorString()) };
}

TSpoolerStatus TSpoolerStatus::LastFailure()
{
    TSpoolerStatus status = Last();
    if (status.Succeeded())
        status.status = IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    return status;
}

QString SpoolerReason(const TSpoolerStatus &status)
{
    switch (status.status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QStringLiteral("le service d'impression ne répond pas");
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("l'imprimante est introuvable");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("l'imprimante n'accepte pas de travaux");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return QStringLiteral("l'accès à l'imprimante est refusé");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return QStringLiteral("l'imprimante n'accepte pas les documents PDF");
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
        return QStringLiteral("le document est trop volumineux");
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
    case IPP_STATUS_ERROR_TOO_MANY_DOCUMENTS:
        return QStringLiteral("l'imprimante est occupée, réessayez plus tard");
    case IPP_STATUS_ERROR_TIMEOUT:
        return QStringLiteral("le service d'impression n'a pas répondu à temps");
    case IPP_STATUS_ERROR_CUPS_PKI:
        return QStringLiteral("la connexion chiffrée au service d'impression a échoué");
    default:
        return QStringLiteral("erreur du service d'impression (%1)").arg(status.text);
    }
}

struct TSpoolerExchange::PasswordRequest {
    QString user;
    bool retry = false;
    bool answered = false;
    std::optional<QByteArray> answer;
};

std::shared_ptr<TSpoolerExchange> TSpoolerExchange::Create(const QString &printer)
{
    return std::shared_ptr<TSpoolerExchange>(new TSpoolerExchange(printer));
}

TSpoolerExchange::TSpoolerExchange(const QString &printer)
    : m_printer(printer), m_canPrompt(bool(PasswordPrompt())), m_lastAnswer(now())
{
}

TSpoolerExchange::~TSpoolerExchange()
{
    if (m_http)
        httpClose(m_http);
    wipeSecret();
}

bool TSpoolerExchange::Run(Work work, int timeoutMs)
{
    if (terminating())
        throw EAbort();
    m_lastAnswer.store(now());
    {
        std::lock_guard lock(workers().mutex);
        ++workers().running;
    }
    std::thread([self = shared_from_this(), work = std::move(work)]() mutable {
        // libcups keeps its password callback per thread: this one never reads a terminal.
        cupsSetPasswordCB2(&TSpoolerExchange::password, self.get());
        try {
            work(*self);
        } catch (...) {
            // Nothing may leave a thread; the work's outcome stays at its failure.
        }
        work = nullptr;
        self->finish();
        self.reset();
        // The last thing this thread does with the module's state: once it is counted out,
        // the program may end.
        std::lock_guard lock(workers().mutex);
        --workers().running;
        workers().ended.notify_all();
    }).detach();

    QEventLoop loop;
    {
        std::lock_guard lock(m_mutex);
        m_loop = &loop;
    }
    const auto timeout = std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    auto arm = [&] {
        const auto silent = Clock::now() - Clock::time_point(Clock::duration(m_lastAnswer.load()));
        if (silent >= timeout)
            timedOut = true;
        else
            deadline.start(std::chrono::ceil<std::chrono::milliseconds>(timeout - silent));
    };
    QObject::connect(&deadline, &QTimer::timeout, &loop, arm);
    arm();

    enum { Finished, TimedOut, Terminated } end;
    for (;;) {
        bool finished = false;
        bool asked = false;
        {
            std::lock_guard lock(m_mutex);
            finished = m_finished;
            asked = m_request && !m_request->answered;
        }
        if (finished) {
            end = Finished;
            break;
        }
        if (terminating()) {
            end = Terminated;
            break;
        }
        if (asked) {
            // The prompt is the user's time, not the spooler's.
            deadline.stop();
            answerPasswordRequest();
            m_lastAnswer.store(now());
            timedOut = false;
            arm();
            continue;
        }
        if (timedOut) {
            end = TimedOut;
            break;
        }
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    {
        std::lock_guard lock(m_mutex);
        m_loop = nullptr;
    }
    if (end == Finished)
        return true;
    abandon();
    if (end == TimedOut)
        return false;
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, SettleAtExit, [this] { return m_settled; });
    throw EAbort();
}

http_t *TSpoolerExchange::Connect()
{
    // A connection left half-way through a request is never reused.
    if (m_http)
        httpClose(m_http);
    m_http = httpConnect2(
        cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (m_http)
        httpSetTimeout(m_http, m_keepWaiting.load() ? KeepWaitingPollSeconds : PollSeconds,
            &TSpoolerExchange::stillWaiting, this);
    return m_http;
}

void TSpoolerExchange::SetKeepWaiting(bool keep)
{
    m_keepWaiting.store(keep);
    if (m_http)
        httpSetTimeout(m_http, keep ? KeepWaitingPollSeconds : PollSeconds,
            &TSpoolerExchange::stillWaiting, this);
}

void TSpoolerExchange::Answered()
{
    m_lastAnswer.store(now());
}

void TSpoolerExchange::Settle()
{
    {
        std::lock_guard lock(m_mutex);
        m_settled = true;
    }
    m_changed.notify_all();
}

int TSpoolerExchange::stillWaiting(http_t *, void *data)
{
    const auto *self = static_cast<TSpoolerExchange *>(data);
    if (!self->Abandoned())
        return 1;
    if (!self->m_keepWaiting.load())
        return 0;
    return Clock::now() - Clock::time_point(Clock::duration(self->m_abandonedAt.load()))
        < AbandonedGrace;
}

const char *TSpoolerExchange::password(
    const char *, http_t *, const char *, const char *, void *data)
{
    return static_cast<TSpoolerExchange *>(data)->askPassword();
}

const char *TSpoolerExchange::askPassword()
{
    wipeSecret();
    if (!m_canPrompt || m_prompts >= MaxPrompts || Abandoned())
        return nullptr;
    std::unique_lock lock(m_mutex);
    m_request = std::make_unique<PasswordRequest>();
    m_request->user = QString::fromUtf8(cupsUser());
    m_request->retry = m_prompts > 0;
    ++m_prompts;
    if (m_loop)
        QMetaObject::invokeMethod(
            m_loop, [] {}, Qt::QueuedConnection);
    m_changed.wait(lock, [this] { return m_request->answered || m_abandoned.load(); });
    if (m_request->answer)
        m_secret = std::move(*m_request->answer);
    m_request.reset();
    Answered();
    return m_secret.isEmpty() ? nullptr : m_secret.constData();
}

void TSpoolerExchange::answerPasswordRequest()
{
    QString user;
    bool retry = false;
    {
        std::lock_guard lock(m_mutex);
        user = m_request->user;
        retry = m_request->retry;
    }
    std::optional<QByteArray> answer;
    if (const TPasswordPrompt &prompt = PasswordPrompt()) {
        if (std::optional<QString> typed = prompt(m_printer, user, retry)) {
            answer = typed->toUtf8();
            wipe(*typed);
        }
    }
    {
        std::lock_guard lock(m_mutex);
        m_request->answer = std::move(answer);
        m_request->answered = true;
    }
    m_changed.notify_all();
    if (answer)
        wipe(*answer);
}

void TSpoolerExchange::wipeSecret()
{
    wipe(m_secret);
}

void TSpoolerExchange::finish()
{
    if (m_http) {
        httpClose(m_http);
        m_http = nullptr;
    }
    wipeSecret();
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_settled = true;
        if (m_loop)
            QMetaObject::invokeMethod(
                m_loop, [] {}, Qt::QueuedConnection);
    }
    m_changed.notify_all();
}

void TSpoolerExchange::abandon()
{
    {
        std::lock_guard lock(m_mutex);
        m_abandonedAt.store(now());
        m_abandoned.store(true);
    }
    m_changed.notify_all();
    std::lock_guard lock(g_abandonedMutex);
    g_abandoned.push_back(weak_from_this());
}

void TSpoolerExchange::WaitForAbandonedWork(std::chrono::milliseconds maxWait)
{
    const auto deadline = Clock::now() + maxWait;
    std::vector<std::weak_ptr<TSpoolerExchange>> abandoned;
    {
        std::lock_guard lock(g_abandonedMutex);
        abandoned.swap(g_abandoned);
    }
    for (const auto &weak : abandoned) {
        if (const auto exchange = weak.lock()) {
            std::unique_lock lock(exchange->m_mutex);
            exchange->m_changed.wait_until(
                lock, deadline, [&exchange] { return exchange->m_settled; });
        }
    }
}

bool TSpoolerExchange::WaitForWorkers(std::chrono::milliseconds maxWait)
{
    std::unique_lock lock(workers().mutex);
    return workers().ended.wait_for(lock, maxWait, [] { return workers().running == 0; });
}

bool TSpoolerExchange::AbandonedWorkPending()
{
    std::lock_guard lock(g_abandonedMutex);
    return std::any_of(g_abandoned.begin(), g_abandoned.end(), [](const auto &weak) {
        const auto exchange = weak.lock();
        if (!exchange)
            return false;
        std::lock_guard lock(exchange->m_mutex);
        return !exchange->m_settled;
    });
}
