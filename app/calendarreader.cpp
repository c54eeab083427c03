// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendarreader.h"

#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Reading threads not yet ended, those left behind by their window included.
std::atomic<int> g_running { 0 };

std::mutex g_hookMutex;
std::function<void()> g_beforeRead;

// Long enough for a thread between two questions to leave, short enough that closing the window
// never seems to hang.
constexpr auto LeaveBound = std::chrono::milliseconds(300);

} // namespace

struct TCalendarReader::Shared {
    struct Question {
        quint64 id = 0;
        QStringList calendars;
        QDate first;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    std::optional<Question> question; // waiting for the thread
    // The question whose answer is still wanted; the thread skips any other.
    std::atomic<quint64> wanted { 0 };
    // The question the thread is reading.
    std::atomic<quint64> reading { 0 };
    TCalendarSourceOptions options; // under the mutex
    // Where answers go; null once the reader is gone, after which nothing is posted.
    TCalendarReader *owner = nullptr;
    bool quit = false;
    bool finished = false;
};

void TCalendarReader::work(const std::shared_ptr<Shared> &shared)
{
    // libical is used from here only: the calendars are made, read and freed on this thread.
    TCalendarSources calendars;
    for (;;) {
        Shared::Question question;
        TCalendarSourceOptions options;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock, [&] { return shared->quit || shared->question; });
            if (shared->quit)
                break;
            question = std::move(*shared->question);
            shared->question.reset();
            options = shared->options;
        }
        if (question.id != shared->wanted)
            continue;
        shared->reading = question.id;
        // A weak share: a source kept past the reader's end must not keep its state alive.
        options.cancelled = [weak = std::weak_ptr<Shared>(shared)] {
            const std::shared_ptr<Shared> s = weak.lock();
            return !s || s->wanted != s->reading;
        };
        Answer answer;
        try {
            std::function<void()> hook;
            {
                std::lock_guard hookLock(g_hookMutex);
                hook = g_beforeRead;
            }
            if (hook)
                hook();
            calendars.Open(question.calendars, options);
            answer.reading = ReadCalendarWeek(calendars, question.first);
        } catch (...) {
            // Half-read state is not kept: the next question starts the calendars afresh.
            calendars.Close();
            answer.error = std::current_exception();
        }
        std::lock_guard lock(shared->mutex);
        if (shared->owner && question.id == shared->wanted) {
            TCalendarReader *owner = shared->owner;
            QMetaObject::invokeMethod(
                owner,
                [owner, id = question.id, answer = std::move(answer)]() mutable {
                    owner->answered(id, std::move(answer));
                },
                Qt::QueuedConnection);
        }
    }
    calendars.Close();
    {
        std::lock_guard lock(shared->mutex);
        shared->finished = true;
    }
    shared->ended.notify_all();
    --g_running;
}

TCalendarReader::TCalendarReader(QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

TCalendarReader::~TCalendarReader()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->owner = nullptr;
        m_shared->quit = true;
        m_shared->wanted = 0;
    }
    m_shared->wake.notify_all();
    if (!m_thread.joinable())
        return;
    bool finished;
    {
        std::unique_lock lock(m_shared->mutex);
        finished
            = m_shared->ended.wait_for(lock, LeaveBound, [this] { return m_shared->finished; });
    }
    // A thread still inside a file holds its own share of the state and ends by itself.
    if (finished)
        m_thread.join();
    else
        m_thread.detach();
}

void TCalendarReader::Read(
    const QStringList &calendars, const QDate &first, std::function<void(Answer)> done)
{
    const quint64 id = ++m_asked;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->wanted = id;
        m_shared->question = Shared::Question { id, calendars, first };
    }
    if (!m_thread.joinable()) {
        ++g_running;
        try {
            m_thread = std::thread(work, m_shared);
        } catch (...) {
            --g_running;
            throw;
        }
    }
    m_done = std::move(done);
    m_shared->wake.notify_one();
}

void TCalendarReader::SetSourceOptions(TCalendarSourceOptions options)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->options = std::move(options);
}

void TCalendarReader::Cancel()
{
    m_shared->wanted = ++m_asked;
    m_done = nullptr;
}

void TCalendarReader::answered(quint64 question, Answer answer)
{
    if (question != m_asked || !m_done)
        return;
    std::exchange(m_done, nullptr)(std::move(answer));
}

void TCalendarReader::SetBeforeReadForTesting(std::function<void()> hook)
{
    std::lock_guard lock(g_hookMutex);
    g_beforeRead = std::move(hook);
}

int RunningCalendarReaders()
{
    return g_running;
}

int EndCalendarWork(int status)
{
    if (g_running > 0) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
