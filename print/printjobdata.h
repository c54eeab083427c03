// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendardetails.h"
#include "calendarsource.h"
#include "officecalendar.h"
#include "schoolholidays.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// One week of the office's calendars as a print job uses it: their days merged, and what the
// job must tell of them (why one could not be read, what the week had to leave out).
struct TCalendarReading {
    QStringList calendars;
    QDate first;
    TCalendarWeek week;
    QStringList notices;
};

// The office's calendars as a list names them, opened once and kept while the list is the same:
// each keeps what it read (a file parsed, a server's answer) from one week to the next.
class TCalendarSources {
public:
    // Opens the calendars of `calendars` with `options`, unless they are those already open.
    void Open(const QStringList &calendars, const TCalendarSourceOptions &options);
    void Close();
    const QStringList &Calendars() const { return m_calendars; }
    bool IsOpen() const { return !m_calendars.isEmpty(); }
    // Tells each calendar the span of the weeks to come (see TCalendarSource::Expect).
    void Expect(const QDate &first, const QDate &last);
    const std::vector<std::unique_ptr<TCalendarSource>> &Sources() const { return m_sources; }

private:
    QStringList m_calendars;
    std::vector<std::unique_ptr<TCalendarSource>> m_sources;
};

// Reads the week from `first` of every calendar (each read itself at its first call), their
// days merged, and what to tell of them: each calendar's warning, then its notices, in the
// list's order.
TCalendarReading ReadCalendarWeek(const TCalendarSources &sources, const QDate &first);

// What the print job in progress knows besides its units: the week it prints, the office's
// calendars' days of that week, where a school band found no room, and the notices to give once
// it is over. The school holidays and the calendars stay read from one job to the next (opened
// again when the list changes); the rest is one job's own.
class TPrintJobData {
public:
    // Starts the job for the week from firstDay: forgets what the last one left and reads the
    // week of the calendars `calendars` names (empty: none), merged. What each calendar could
    // not read is a notice.
    void Begin(const QDate &firstDay, const QStringList &calendars);
    // A week read beforehand, elsewhere (the window reads it off its own thread): the next Begin
    // takes it, instead of reading the calendars, when it asks for that list and first day.
    void TakeCalendarWeek(TCalendarReading reading);
    // How the calendars are opened from then on: the wall clock, the servers' copies, the
    // logins asked for and the question given up. Those already open keep theirs.
    void SetCalendarSourceOptions(TCalendarSourceOptions options)
    {
        m_sourceOptions = std::move(options);
    }
    // The weeks that the next jobs print lie between `first` and `last`: each calendar of
    // `calendars` is told so before the first, so that a server is asked once for them all.
    void ExpectCalendarWeeks(const QStringList &calendars, const QDate &first, const QDate &last);
    // Ends the job, failed or not: its notices, each once, in the order they came.
    QStringList End();
    // What the calendar's events show from the next Begin() on: their titles, or only that
    // the office is busy.
    void SetCalendarDetails(TCalendarDetails details) { m_calendarDetails = details; }

    // The week's days on the first page; the rest go on the second.
    static constexpr int FirstPageDays = 4;

    // The first day of the week being printed: invalid for a column drawn alone.
    const QDate &WeekFirstDay() const { return m_weekFirstDay; }
    // Whether `day` is the first column of its page, which is read on its own; a column drawn
    // alone is.
    bool OpensPage(const QDate &day) const
    {
        return !m_weekFirstDay.isValid() || day == m_weekFirstDay
            || day == m_weekFirstDay.addDays(FirstPageDays);
    }

    // The school holidays, read at the first job that asks: never before the window shows,
    // and not at all without a zone. What reading them warns of is a notice of that job.
    const TSchoolHolidays &SchoolHolidays();
    // The last day whose school band was left out for lack of room under its header: the next
    // day writes the holiday's name.
    QDate SchoolBandLeftOut;

    // The calendar's events of `day` in the week being printed; none without a calendar or for
    // a day outside that week.
    const TCalendarDay *CalendarDay(const QDate &day) const;

    // Adds a notice for the end of the job; `once`: unless the job already has it.
    void Notice(const QString &notice, bool once = false);

    // For tests, in place of what a job reads: the school holidays, and the calendars' week
    // from `first` as if read, for columns drawn alone.
    void SetSchoolHolidays(TSchoolHolidays holidays);
    bool SchoolHolidaysRead() const { return m_schoolHolidays != nullptr; }
    void SetWeekFirstDay(const QDate &day) { m_weekFirstDay = day; }
    void SetCalendarWeek(const QDate &first, const TCalendarWeek &week);

private:
    QDate m_weekFirstDay;
    QStringList m_notices;
    std::unique_ptr<TSchoolHolidays> m_schoolHolidays;
    TCalendarSources m_calendars;
    TCalendarSourceOptions m_sourceOptions;
    std::optional<TCalendarReading> m_taken;
    // The job has a calendar: its days are m_calendarWeek's, even all empty.
    bool m_hasCalendar = false;
    TCalendarWeek m_calendarWeek;
    TCalendarDetails m_calendarDetails = TCalendarDetails::Titles;
};
