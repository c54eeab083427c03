// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"
#include "publicholidays.h"

// Whether the calendar day of a date is a public holiday, nationally or in the zone, of the
// year shown by DateTimePicker1.
bool TForm1::IsHoliday(TDateTime date, THolidayZone zone)
{
    return !HolidayName(date, zone).isNull();
}

// Whether a day is a public holiday, nationally or in the zone, of its own year: the drop-down
// calendar shows months of other years than the picker's.
bool TForm1::IsHolidayOfItsYear(const QDate &day, THolidayZone zone)
{
    const auto year = static_cast<Word>(day.year());
    const TDateTime date
        = EncodeDate(year, static_cast<Word>(day.month()), static_cast<Word>(day.day()));
    return !PublicHolidayNames(date, year, EasterSunday(year), zone).isNull();
}

// The French names of those holidays, one line each, or a null string on a working day.
QString TForm1::HolidayName(TDateTime date, THolidayZone zone)
{
    Word year, month, day;
    DecodeDate(DateTimePicker1->DateTime(), year, month, day);
    return PublicHolidayNames(date, year, EasterSunday(year), zone);
}
