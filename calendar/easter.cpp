// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"
#include "publicholidays.h"

// Easter Sunday of a Gregorian year 1..9999, without time of day; other years throw
// EConvertError("Argument incorrect pour date encode").
TDateTime TForm1::EasterSunday(Word year)
{
    return GregorianEasterSunday(year);
}
