// SPDX-License-Identifier: GPL-3.0-or-later
#include "signalwatch.h"

#include "termination.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler reads these on whatever thread the signal lands: lock-free atomics only.
std::atomic<void (*)()> g_cleanups[8];
std::atomic<bool> g_watching { false };
std::atomic<int> g_caught { 0 };
static_assert(std::atomic<void (*)()>::is_always_lock_free && std::atomic<int>::is_always_lock_free
    && std::atomic<bool>::is_always_lock_free);

// Written by the handler, read on the watch's events. Kept open for the program's life: a
// handler running on another thread never writes into a descriptor closed and reused meanwhile.
int g_pipe[2] = { -1, -1 };

void runCleanups()
{
    for (auto &slot : g_cleanups) {
        if (void (*cleanup)() = slot.load())
            cleanup();
    }
}

// Ends the program of the signal as its default action would have, the cleanups run first.
// Raised in the handler, the signal waits for the handler to return, then finds that action.
void endOf(int signal)
{
    runCleanups();
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    std::raise(signal);
}

void caught(int signal)
{
    const int saved = errno;
    int none = 0;
    if (g_watching.load() && g_caught.compare_exchange_strong(none, signal)) {
        const auto byte = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    } else {
        endOf(signal);
    }
    errno = saved;
}

void install()
{
    static const bool installed = [] {
        for (int s : { SIGINT, SIGTERM, SIGHUP }) {
            struct sigaction old { };
            // A signal the user chose to ignore stays ignored.
            if (sigaction(s, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
                continue;
            struct sigaction action { };
            action.sa_handler = caught;
            action.sa_flags = SA_RESTART;
            sigemptyset(&action.sa_mask);
            sigaction(s, &action, nullptr);
        }
        return true;
    }();
    Q_UNUSED(installed);
}

void drainPipe()
{
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) { }
}

} // namespace

TSignalWatch::TSignalWatch()
{
    // Without its pipe the watch cannot be told: a signal ends the program at once, as before
    // any watch.
    static const bool piped = ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) == 0;
    if (!piped)
        return;
    drainPipe();
    g_caught.store(0);
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [] {
        drainPipe();
        SetTerminationRequested(true);
    });
    install();
    g_watching.store(true);
}

TSignalWatch::~TSignalWatch()
{
    g_watching.store(false);
    m_notifier.reset();
    g_caught.store(0);
}

int TSignalWatch::Caught() const
{
    return m_notifier ? g_caught.load() : 0;
}

void TSignalWatch::EndOfCaughtSignal()
{
    const int signal = Caught();
    if (!signal)
        return;
    std::fflush(stderr);
    endOf(signal);
}

void TSignalWatch::AddCleanup(void (*cleanup)())
{
    install();
    for (auto &slot : g_cleanups) {
        if (slot.load() == cleanup)
            return;
    }
    for (auto &slot : g_cleanups) {
        void (*none)() = nullptr;
        if (slot.compare_exchange_strong(none, cleanup))
            return;
    }
}

void TSignalWatch::RemoveCleanup(void (*cleanup)())
{
    for (auto &slot : g_cleanups) {
        void (*found)() = cleanup;
        slot.compare_exchange_strong(found, nullptr);
    }
}
