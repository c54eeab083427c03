// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "passwordprompt.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cups/cups.h>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QEventLoop;

// What the last libcups call of the calling thread ended with; libcups keeps it per thread.
struct TSpoolerStatus {
    ipp_status_t status = IPP_STATUS_OK;
    QString text;

    static TSpoolerStatus Last();
    // A status that tells no failure stands for a connection that broke without an answer.
    static TSpoolerStatus LastFailure();
    bool Succeeded() const { return status <= IPP_STATUS_OK_CONFLICTING; }
};

// Why the spooler did not do what was asked, in words for the user.
QString SpoolerReason(const TSpoolerStatus &status);

// One exchange with the spooler: its work runs on a worker thread of its own, since every
// libcups call may block for as long as the scheduler keeps silent, while the calling (GUI)
// thread goes on processing its events. Work that the caller gave up on is abandoned, never
// waited for: it owns everything it uses through this shared object.
class TSpoolerExchange : public std::enable_shared_from_this<TSpoolerExchange> {
public:
    using Work = std::function<void(TSpoolerExchange &)>;

    // `printer` names the queue in a password prompt.
    static std::shared_ptr<TSpoolerExchange> Create(const QString &printer = {});
    ~TSpoolerExchange();

    // Runs work and waits for it. True once it has finished; false after timeoutMs without an
    // answer from the spooler (time spent in a password prompt does not count). Throws EAbort
    // when the application is asked to terminate meanwhile. Either way work left running is
    // abandoned.
    bool Run(Work work, int timeoutMs);

    // For the work, on its worker thread:
    // A connection to the scheduler in force (CUPS_SERVER, client.conf), closed with this
    // exchange; nullptr when it cannot be reached.
    http_t *Connect();
    // True once the caller has given up waiting.
    bool Abandoned() const { return m_abandoned.load(); }
    // The spooler answered: the wait for the next answer starts over.
    void Answered();
    // While set, an abandoned exchange still waits for the spooler (a job whose creation is
    // under way must learn its number to be cancelled); otherwise it gives up at once. While
    // set, an answer that comes in pieces is also waited for piece by piece as long as the
    // spooler itself is.
    void SetKeepWaiting(bool keep);
    // Whatever must reach the spooler has been sent: a terminating program need not wait.
    void Settle();

    // Waits, at most maxWait, until the work that callers gave up on has sent what must still
    // reach the spooler (a job's cancellation). For a program about to end: its detached
    // workers end with it. Work whose spooler never answers is given up after a grace of two
    // minutes, and what it could not send stays undone.
    static void WaitForAbandonedWork(std::chrono::milliseconds maxWait);
    // Waits, at most maxWait, until no worker thread runs any more; false when one still does.
    static bool WaitForWorkers(std::chrono::milliseconds maxWait);
    // Whether work that callers gave up on has still something to send.
    static bool AbandonedWorkPending();

private:
    struct PasswordRequest;

    explicit TSpoolerExchange(const QString &printer);
    static int stillWaiting(http_t *http, void *data);
    static const char *password(
        const char *prompt, http_t *http, const char *method, const char *resource, void *data);
    const char *askPassword();
    void wipeSecret();
    void finish();
    void answerPasswordRequest();
    void abandon();

    const QString m_printer;
    const bool m_canPrompt;
    std::atomic<bool> m_abandoned { false };
    std::atomic<bool> m_keepWaiting { false };
    std::atomic<std::chrono::steady_clock::rep> m_lastAnswer;
    std::atomic<std::chrono::steady_clock::rep> m_abandonedAt { 0 };
    http_t *m_http = nullptr;
    int m_prompts = 0;
    QByteArray m_secret; // the password being used, worker side; wiped after use

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_finished = false;
    bool m_settled = false;
    QEventLoop *m_loop = nullptr; // the waiting caller's loop, while it waits
    std::unique_ptr<PasswordRequest> m_request;
};
