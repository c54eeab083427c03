// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

// A date value: whole days since 30 December 1899 (day 0), the fraction being the time of day.
using TDateTime = double;
using Word = std::uint16_t;

// Builds a date from year 1..9999, month 1..12 and a day within the month; throws
// EConvertError("Argument incorrect pour date encode") otherwise.
TDateTime EncodeDate(Word year, Word month, Word day);

// Takes the calendar day of a date apart; the time of day is ignored.
void DecodeDate(TDateTime date, Word &year, Word &month, Word &day);

// 1 = Sunday, 2 = Monday ... 7 = Saturday.
int DayOfWeek(TDateTime date);

// Gregorian rule.
bool IsLeapYear(Word year);

// Today's date from the local clock, without a time of day.
TDateTime Date();

// The calendar day of a date value, without its time of day.
inline TDateTime DateOf(TDateTime value)
{
    return static_cast<double>(static_cast<std::int64_t>(value));
}

// A calendar day with a time of day (a fraction of a day). Before day 0 the time counts
// away from zero, so that truncation still gives the calendar day.
inline TDateTime ComposeDateTime(TDateTime date, double timeOfDay)
{
    return date < 0 ? date - timeOfDay : date + timeOfDay;
}

// Formats a date: d, dd (day), ddd, dddd (short and long day name), m, mm (month), mmm, mmmm
// (short and long month name), yy, yyyy (year); "/" is the regional date separator, text in
// double or single quotes is copied as it stands, every other character too.
QString FormatDateTime(const QString &pattern, TDateTime value);

// Lets tests replace the clock behind Date(); pass nullptr to restore the real one.
void SetDateSourceForTesting(TDateTime (*source)());
