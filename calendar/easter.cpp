// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

// Easter Sunday of a Gregorian year 1..9999, without time of day; other years throw
// EConvertError("Argument incorrect pour date encode").
TDateTime TForm1::EasterSunday(Word year)
{
    // The anonymous Gregorian computus (Meeus, Jones, Butcher): exact for every Gregorian year,
    // unlike a single 19-year cycle of full moons, which drifts with the century corrections.
    const int y = year;
    const int golden = y % 19;
    const int century = y / 100;
    const int yearOfCentury = y % 100;
    const int epact
        = (19 * golden + century - century / 4 - (century - (century + 8) / 25 + 1) / 3 + 15) % 30;
    const int weekdayShift
        = (32 + 2 * (century % 4) + 2 * (yearOfCentury / 4) - epact - yearOfCentury % 4) % 7;
    const int lateFullMoon = (golden + 11 * epact + 22 * weekdayShift) / 451;
    const int daysAfter = epact + weekdayShift - 7 * lateFullMoon + 114;
    const int month = daysAfter / 31;
    const int day = daysAfter % 31 + 1;
    // EncodeDate refuses year 0 and years above 9999 with the expected error.
    return EncodeDate(year, static_cast<Word>(month), static_cast<Word>(day));
}
