// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendardetails.h"
#include "officecalendar.h"
#include "schoolholidays.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// One week of the office's calendar as a print job uses it: its days, and what the job must tell
// of it (why the file was refused, what the week had to leave out).
struct TCalendarReading {
    QString path;
    QDate first;
    TCalendarWeek week;
    QStringList notices;
};

// Reads the week from `first` (the file itself at the first call) and what to tell of it.
TCalendarReading ReadCalendarWeek(TOfficeCalendar &calendar, const QDate &first);

// What the print job in progress knows besides its units: the week it prints, the office's
// calendar's days of that week, where a school band found no room, and the notices to give once
// it is over. The school holidays and the calendar file stay read from one job to the next (the
// file read again when its name changes); the rest is one job's own.
class TPrintJobData {
public:
    // Starts the job for the week from firstDay: forgets what the last one left and reads the
    // calendar's week from `calendarPath` (empty: none). A refused file is one notice.
    void Begin(const QDate &firstDay, const QString &calendarPath);
    // A week read beforehand, elsewhere (the window reads it off its own thread): the next Begin
    // takes it, instead of reading the file, when it asks for that file and first day.
    void TakeCalendarWeek(TCalendarReading reading);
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

    // For tests, in place of what a job reads: the school holidays, and the calendar's week
    // from `first` as if read from a file, for columns drawn alone.
    void SetSchoolHolidays(TSchoolHolidays holidays);
    bool SchoolHolidaysRead() const { return m_schoolHolidays != nullptr; }
    void SetWeekFirstDay(const QDate &day) { m_weekFirstDay = day; }
    void SetCalendarWeek(const QDate &first, const TCalendarWeek &week);

private:
    QDate m_weekFirstDay;
    QStringList m_notices;
    std::unique_ptr<TSchoolHolidays> m_schoolHolidays;
    std::unique_ptr<TOfficeCalendar> m_calendar;
    std::optional<TCalendarReading> m_taken;
    // The job has a calendar: its days are m_calendarWeek's, even all empty.
    bool m_hasCalendar = false;
    TCalendarWeek m_calendarWeek;
    TCalendarDetails m_calendarDetails = TCalendarDetails::Titles;
};
