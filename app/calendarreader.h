// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "printjobdata.h"

#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

// Reads the office's calendar and expands the weeks the window prints on a thread of its own: a
// large or hostile file must not freeze the window. libical keeps process-wide state (its error
// and its time zone cache), so in the window's process this thread is its only user; the
// calendar read, with its caches, lives there from one print to the next, until another file is
// asked for.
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

    // Asks for the week from `first` of the file at `path`. `done` runs later on this object's
    // thread, from the event loop, unless another Read or a Cancel comes first: only the last
    // question is answered.
    void Read(const QString &path, const QDate &first, std::function<void(Answer)> done);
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
