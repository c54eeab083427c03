// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "printjobdata.h"

#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

// Reads the office's calendars and expands the weeks the window prints on a thread of its own:
// a large or hostile file, or a slow server, must not freeze the window. libical keeps
// process-wide state (its error and its time zone cache), so in the window's process this
// thread is its only user; the calendars read, with their caches, live there from one print to
// the next, until another list is asked for.
class TCalendarReader : public QObject {
public:
    struct Answer {
        TCalendarReading reading;
        // What stopped the read (memory, most likely); the reading is empty then.
        std::exception_ptr error;
    };

    explicit TCalendarReader(QObject *parent = nullptr);
    // Gives up whatever is under way, and waits a moment for the thread to end; one still deep
    // in a file is left to finish on its own (EndCalendarWork).
    ~TCalendarReader() override;
    TCalendarReader(const TCalendarReader &) = delete;
    TCalendarReader &operator=(const TCalendarReader &) = delete;

    // Asks for the week from `first` of the calendars `calendars` names, merged. `done` runs
    // later on this object's thread, from the event loop, unless another Read or a Cancel comes
    // first: only the last question is answered.
    void Read(const QStringList &calendars, const QDate &first, std::function<void(Answer)> done);
    // How the calendars are opened from the next list on (the login asked for runs on the
    // reading thread). Their `cancelled` is the reader's own: true once the question being
    // read is no longer wanted (another Read, a Cancel, the reader gone).
    void SetSourceOptions(TCalendarSourceOptions options);
    // Forgets the question under way: its answer, if it still comes, is dropped.
    void Cancel();
    // A question is waiting for its answer.
    bool Busy() const { return bool(m_done); }

    // Runs on the reading thread before each read, for tests that need a slow file.
    static void SetBeforeReadForTesting(std::function<void()> hook);

private:
    struct Shared;
    static void work(const std::shared_ptr<Shared> &shared);
    void answered(quint64 question, Answer answer);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread; // started at the first question
    quint64 m_asked = 0;
    std::function<void(Answer)> m_done;
};

// Reading threads not yet ended, those whose window is gone included.
int RunningCalendarReaders();

// For the end of main: a reading thread left running when its window went must not be in the
// middle of libical while the process runs its exit handlers, which free what it uses. Returns
// `status`, or ends the process at once with it, output flushed, when such a thread remains.
int EndCalendarWork(int status);
