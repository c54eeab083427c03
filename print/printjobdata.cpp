// SPDX-License-Identifier: GPL-3.0-or-later
#include "printjobdata.h"

#include "calendarmerge.h"

#include <utility>

void TCalendarSources::Open(const QStringList &calendars, const TCalendarSourceOptions &options)
{
    // The order counts too: the same calendars listed in another order are closed and opened
    // again.
    if (calendars == m_calendars)
        return;
    Close();
    m_sources.reserve(size_t(calendars.size()));
    for (const QString &calendar : calendars)
        m_sources.push_back(OpenCalendarSource(calendar, options));
    // Set last: if opening one throws, the list is still empty, so the next Open of it starts over
    // instead of keeping a half-filled set.
    m_calendars = calendars;
}

void TCalendarSources::Close()
{
    m_sources.clear();
    m_calendars.clear();
}

void TCalendarSources::Expect(const QDate &first, const QDate &last)
{
    for (const std::unique_ptr<TCalendarSource> &source : m_sources)
        source->Expect(first, last);
}

TCalendarReading ReadCalendarWeek(const TCalendarSources &sources, const QDate &first)
{
    TCalendarReading reading { sources.Calendars(), first, {}, {} };
    QList<TCalendarWeek> weeks;
    weeks.reserve(qsizetype(sources.Sources().size()));
    for (const std::unique_ptr<TCalendarSource> &source : sources.Sources()) {
        weeks << source->Week(first);
        if (const QString warning = source->Warning(); !warning.isEmpty())
            reading.notices << warning;
        reading.notices << source->Notices();
    }
    reading.week = weeks.size() == 1 ? weeks.first() : MergeCalendarWeeks(weeks);
    return reading;
}

void TPrintJobData::Begin(const QDate &firstDay, const QStringList &calendars)
{
    m_weekFirstDay = firstDay;
    m_notices.clear();
    SchoolBandLeftOut = {};
    m_calendarWeek = {};
    m_hasCalendar = false;
    // A week taken for another job is stale by now.
    std::optional<TCalendarReading> taken = std::exchange(m_taken, std::nullopt);
    if (calendars.isEmpty()) {
        m_calendars.Close();
        return;
    }
    TCalendarReading reading;
    if (taken && taken->calendars == calendars && taken->first == firstDay) {
        reading = std::move(*taken);
    } else {
        m_calendars.Open(calendars, m_sourceOptions);
        reading = ReadCalendarWeek(m_calendars, m_weekFirstDay);
    }
    // Applied here and not when reading, so a week taken beforehand still follows the details set
    // for this job. Only the week is moved out of the reading; its notices are still needed below.
    m_calendarWeek = ShownCalendarWeek(std::move(reading.week), m_calendarDetails);
    m_hasCalendar = true;
    m_notices << reading.notices;
}

void TPrintJobData::ExpectCalendarWeeks(
    const QStringList &calendars, const QDate &first, const QDate &last)
{
    if (calendars.isEmpty())
        return;
    // Begin finds this same list already open and keeps these sources, so the span told to them
    // here still holds when it reads.
    m_calendars.Open(calendars, m_sourceOptions);
    m_calendars.Expect(first, last);
}

void TPrintJobData::TakeCalendarWeek(TCalendarReading reading)
{
    m_taken = std::move(reading);
}

QStringList TPrintJobData::End()
{
    // With no valid first day, CalendarDay finds nothing, though the week's events stay in memory
    // until the next Begin.
    m_weekFirstDay = {};
    return std::exchange(m_notices, {});
}

const TSchoolHolidays &TPrintJobData::SchoolHolidays()
{
    if (!m_schoolHolidays) {
        QStringList warnings;
        m_schoolHolidays = std::make_unique<TSchoolHolidays>(LoadSchoolHolidays(&warnings));
        // Only the job that triggers the loading gets these warnings; later ones reuse the
        // holidays silently.
        m_notices << warnings;
    }
    return *m_schoolHolidays;
}

const TCalendarDay *TPrintJobData::CalendarDay(const QDate &day) const
{
    if (!m_hasCalendar)
        return nullptr;
    // For a week from the 3rd, the 3rd gives 0, the 9th gives 6 and the 10th gives 7, which is
    // outside. QDate counts 0 days from an invalid date, so without the check any day would get
    // the first day's events.
    const qint64 index = m_weekFirstDay.isValid() ? m_weekFirstDay.daysTo(day) : -1;
    return index >= 0 && index <= 6 ? &m_calendarWeek[size_t(index)] : nullptr;
}

void TPrintJobData::Notice(const QString &notice, bool once)
{
    if (!once || !m_notices.contains(notice))
        m_notices << notice;
}

void TPrintJobData::SetSchoolHolidays(TSchoolHolidays holidays)
{
    m_schoolHolidays = std::make_unique<TSchoolHolidays>(std::move(holidays));
}

void TPrintJobData::SetCalendarWeek(const QDate &first, const TCalendarWeek &week)
{
    // Stored as given, without the filtering by details that Begin does.
    m_calendarWeek = week;
    m_hasCalendar = true;
    m_weekFirstDay = first;
}
