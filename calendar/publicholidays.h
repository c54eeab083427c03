// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "datetime.h"
#include "holidayzone.h"

#include <QDate>
#include <QString>

// Easter Sunday of a Gregorian year 1..9999, without time of day; other years throw
// EConvertError("Argument incorrect pour date encode").
TDateTime GregorianEasterSunday(Word year);

// The names of the French public holidays, nationally or in the zone, that the calendar day of
// `date` is, among those of `year` whose Easter Sunday is `easter`, one line each; a null string
// on a working day.
QString PublicHolidayNames(TDateTime date, Word year, TDateTime easter, THolidayZone zone);

// Whether a day is a public holiday of its own year, nationally or in the zone.
bool IsPublicHoliday(const QDate &day, THolidayZone zone);
