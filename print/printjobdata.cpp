// SPDX-License-Identifier: GPL-3.0-or-later
#include "printjobdata.h"

#include <utility>

TCalendarReading ReadCalendarWeek(TOfficeCalendar &calendar, const QDate &first)
{
    TCalendarReading reading { calendar.Path(), first, calendar.Week(first), {} };
    if (const QString warning = calendar.Warning(); !warning.isEmpty())
        reading.notices << warning;
    reading.notices << calendar.Notices();
    return reading;
}

void TPrintJobData::Begin(const QDate &firstDay, const QString &calendarPath)
{
    m_weekFirstDay = firstDay;
    m_notices.clear();
    SchoolBandLeftOut = {};
    m_calendarWeek = {};
    m_hasCalendar = false;
    // A week taken for another job is stale by now.
    std::optional<TCalendarReading> taken = std::exchange(m_taken, std::nullopt);
    if (calendarPath.isEmpty()) {
        m_calendar.reset();
        return;
    }
    TCalendarReading reading;
    if (taken && taken->path == calendarPath && taken->first == firstDay) {
        reading = std::move(*taken);
    } else {
        if (!m_calendar || m_calendar->Path() != calendarPath)
            m_calendar = std::make_unique<TOfficeCalendar>(calendarPath);
        reading = ReadCalendarWeek(*m_calendar, m_weekFirstDay);
    }
    m_calendarWeek = ShownCalendarWeek(std::move(reading.week), m_calendarDetails);
    m_hasCalendar = true;
    m_notices << reading.notices;
}

void TPrintJobData::TakeCalendarWeek(TCalendarReading reading)
{
    m_taken = std::move(reading);
}

QStringList TPrintJobData::End()
{
    m_weekFirstDay = {};
    return std::exchange(m_notices, {});
}

const TSchoolHolidays &TPrintJobData::SchoolHolidays()
{
    if (!m_schoolHolidays) {
        QStringList warnings;
        m_schoolHolidays = std::make_unique<TSchoolHolidays>(LoadSchoolHolidays(&warnings));
        m_notices << warnings;
    }
    return *m_schoolHolidays;
}

const TCalendarDay *TPrintJobData::CalendarDay(const QDate &day) const
{
    if (!m_hasCalendar)
        return nullptr;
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
    m_calendar = std::make_unique<TOfficeCalendar>(
        TOfficeCalendar::FromData(QByteArray(), QStringLiteral("test.ics")));
    m_calendarWeek = week;
    m_hasCalendar = true;
    m_weekFirstDay = first;
}
