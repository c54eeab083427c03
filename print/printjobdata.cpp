// SPDX-License-Identifier: GPL-3.0-or-later
#include "printjobdata.h"

#include <utility>

void TPrintJobData::Begin(const QDate &firstDay, const QString &calendarPath)
{
    m_weekFirstDay = firstDay;
    m_notices.clear();
    SchoolBandLeftOut = {};
    m_calendarWeek = {};
    if (calendarPath.isEmpty()) {
        m_calendar.reset();
        return;
    }
    if (!m_calendar || m_calendar->Path() != calendarPath)
        m_calendar = std::make_unique<TOfficeCalendar>(calendarPath);
    m_calendarWeek = ShownCalendarWeek(m_calendar->Week(m_weekFirstDay), m_calendarDetails);
    if (const QString warning = m_calendar->Warning(); !warning.isEmpty())
        m_notices << warning;
    m_notices << m_calendar->Notices();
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
    if (!m_calendar)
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
    m_weekFirstDay = first;
}
