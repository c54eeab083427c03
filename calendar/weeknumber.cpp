// SPDX-License-Identifier: GPL-3.0-or-later
#include "exceptions.h"
#include "form1.h"
#include "weeknumbering.h"

namespace {

constexpr int kMonthLengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };

} // namespace

// Days in a month 1..12 of a year; another month throws EConvertError.
int TForm1::DaysInMonth(int month, int year)
{
    // Refused rather than read past the table.
    if (month < 1 || month > 12)
        throw EConvertError(QStringLiteral("Argument incorrect pour date encode"));
    const bool leapFebruary = month == 2 && IsLeapYear(static_cast<Word>(year));
    return kMonthLengths[month - 1] + (leapFebruary ? 1 : 0);
}

// Week 1..53 of a date: weeks run Monday to Sunday, week 1 holds 2 January, and the count
// never rolls over into the next year. The time of day plays no part.
int TForm1::WeekNumber(TDateTime date)
{
    Word year, month, day;
    DecodeDate(date, year, month, day);
    // Taken from the date itself, never through regional text, so any date format will do.
    const int newYearWeekday = DayOfWeek(EncodeDate(year, 1, 1));
    int dayOfYear = day;
    for (int m = 1; m < month; ++m)
        dayOfYear += DaysInMonth(m, year);
    // -1 on 1 January of a year beginning on a Sunday: truncation toward zero keeps it in week 1.
    return (dayOfYear + newYearWeekday - 3) / 7 + 1;
}

// ISO 8601 week 1..53 of a date: the week (Monday to Sunday) of its Thursday, counted from the
// week that holds the first Thursday of that Thursday's year.
int TForm1::IsoWeekNumber(TDateTime date)
{
    const TDateTime day = DateOf(date);
    const int mondayBased = (DayOfWeek(day) + 5) % 7; // Monday 0 .. Sunday 6
    const TDateTime thursday = day - mondayBased + 3;
    Word year, month, dayOfMonth;
    DecodeDate(thursday, year, month, dayOfMonth);
    return int(thursday - EncodeDate(year, 1, 1)) / 7 + 1;
}
