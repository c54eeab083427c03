// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <array>
#include <memory>

// The office's own calendar: an iCalendar file (.ics) exported from its calendar program, read
// with libical and asked for one week at a time.
//
// What a day shows:
// - notes: the all-day events (DTSTART a date) covering the day, one per event, a closure of
//   several days on each of its days;
// - blocks: the timed events, clipped to the day on the local wall clock (an event from 22:00 to
//   2:00 gives 22:00-24:00 and 0:00-2:00 of the next day).
//
// An all-day event closes its days (the column prints as closed) when it marks them busy:
// TRANSP:OPAQUE or no TRANSP at all (the format's default), unless its STATUS is TENTATIVE or
// Outlook's X-MICROSOFT-CDO-BUSYSTATUS says FREE or TENTATIVE; and whatever it marks, when one
// of its CATEGORIES is « Fermé », « Fermeture » or « Closed » (any case, with or without
// accents). Calendar programs mark birthdays and reminders as free, leave and closures as busy.
// A cancelled event (STATUS:CANCELLED) is left out.
//
// Times: TZID with the file's VTIMEZONE, or a system time zone name without one; UTC times; a
// floating time (no zone) is a time on the local wall clock. Recurring events follow RRULE,
// RDATE, EXDATE and the instances a RECURRENCE-ID event replaces or cancels; with
// RANGE=THISANDFUTURE it replaces that instance and every later one, each moved on the wall
// clock as the first was moved and given the replacing event's length and summary (or cancels
// them all). DTSTART is always an instance.
//
// Each week costs each event a bounded time: a rule examines at most MaxCandidatesPerWeek
// candidate instances (icalendarevent.h) to fill it, and one that needs more (every second,
// every minute) is left out of that week, with a notice naming it; a rule that can give no
// instance (BYSETPOS=366 on a month) gives none at once. A COUNT is counted to its true end
// when its rule has no BY parts or repeats the same days and hours week after week; any other
// is stepped through as far as MaxCountSteps when read, and the weeks past that say so in a
// notice rather than print a series cut short. A file of more than MaxEvents events is refused.
//
// The file is refused whole, with one French warning naming it (and the line where the fault
// is), when it is missing, unreadable, not a regular file, larger than MaxFileSize, not an
// iCalendar file, cut short, or when a line that places an event cannot be read: a date, a
// duration, a rule or a time zone of an event or of a VTIMEZONE, an event without DTSTART or
// ending before it starts, a time zone named nowhere. A fault in another line (an attendee, a
// description) costs nothing: what is printed does not depend on it.
//
// Reading the file never writes to it. Not thread-safe: libical's error state and time zone
// cache are shared by the whole process, so use it from one thread.

// A timed event's part in one day, in minutes from the day's midnight on the local wall clock.
struct TCalendarBlock {
    int start = 0; // 0 to 1440
    int end = 0; // start to 1440; equal to start for an event without length
    QString summary; // SUMMARY on one line; may be empty
    bool operator==(const TCalendarBlock &) const = default;
};

// An all-day event on one day.
struct TCalendarNote {
    QString summary;
    bool closed = false; // the event closes the day, by the rule above
    bool continued = false; // the event also covers the day before
    bool operator==(const TCalendarNote &) const = default;
};

struct TCalendarDay {
    QList<TCalendarNote> notes; // those begun earlier first, then by summary
    QList<TCalendarBlock> blocks; // by start, then end, then summary
    // Some note closes the day.
    bool Closed() const;
    bool operator==(const TCalendarDay &) const = default;
};

// The seven days asked for, in order.
using TCalendarWeek = std::array<TCalendarDay, 7>;

class TOfficeCalendar {
public:
    // Files larger than this are refused: an office's calendar over years stays far below.
    static constexpr qint64 MaxFileSize = 20 * 1024 * 1024;

    // Nothing is read until the first Week() or Warning(). `zone` gives the local wall clock.
    explicit TOfficeCalendar(
        const QString &path, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // The same reader over bytes already in memory, named `name` in the warning.
    static TOfficeCalendar FromData(const QByteArray &data, const QString &name,
        const QTimeZone &zone = QTimeZone::systemTimeZone());
    TOfficeCalendar(TOfficeCalendar &&) noexcept;
    TOfficeCalendar &operator=(TOfficeCalendar &&) noexcept;
    ~TOfficeCalendar();

    // The events of the seven days from `first`. The file is read and parsed at the first call
    // only; later calls expand the recurrences for their own week. Every day is empty when the
    // file was refused.
    TCalendarWeek Week(QDate first);
    // Why the file was refused, as one French sentence naming it; empty when it was read.
    // Reads the file if no week was asked for yet.
    QString Warning();
    // What the last Week() left out of its week and why, one French sentence each, in the
    // order found; empty when it placed every event it had.
    QStringList Notices() const;
    QString Path() const;

private:
    TOfficeCalendar();
    struct Data;
    std::unique_ptr<Data> d;
};
