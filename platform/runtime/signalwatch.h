// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class QSocketNotifier;

// The one owner of the handlers of the signals that ask the program to end: SIGINT (Ctrl+C),
// SIGTERM (kill) and SIGHUP (a closed terminal). They are installed at the first use below, for
// the signals still at their default action: a signal the user chose to ignore stays ignored.
// Whatever is registered, the program still ends of the signal, as it would have without the
// handlers.
//
// While a watch lives, the first signal does not end the program at once: it asks it to end
// (see TerminationRequested()) once the events run, so that what it holds outside (a job at the
// spooler) can be undone first; the program then ends of that signal with EndOfCaughtSignal().
// A second signal ends it at once. One watch at a time.
class TSignalWatch {
public:
    TSignalWatch();
    ~TSignalWatch();
    TSignalWatch(const TSignalWatch &) = delete;
    TSignalWatch &operator=(const TSignalWatch &) = delete;

    // The signal that asked the program to end, or 0.
    int Caught() const;
    // Ends the program of the caught signal, its cleanups run first; nothing when none came.
    void EndOfCaughtSignal();

    // Runs cleanup in the handler just before a signal ends the program; it may only do what is
    // safe there (unlink, close, write). Adding one that is there already changes nothing. At
    // most a few.
    static void AddCleanup(void (*cleanup)());
    static void RemoveCleanup(void (*cleanup)());

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};
