// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

namespace {

// One French public holiday: a fixed day of the year, or a day counted from Easter Sunday.
struct Holiday {
    bool fromEaster;
    Word day;
    Word month;
    int easterOffset;
};

constexpr Holiday kFixed(Word day, Word month)
{
    return { false, day, month, 0 };
}

constexpr Holiday kFromEaster(int offset)
{
    return { true, 0, 0, offset };
}

// Easter and Whit Sunday are left out: the sheet reddens every Sunday on its own.
constexpr Holiday kHolidays[] = {
    kFixed(1, 1), // jour de l'an
    kFromEaster(1), // lundi de Pâques
    kFixed(1, 5), // fête du Travail
    kFixed(8, 5), // fête de la Victoire
    kFromEaster(39), // Ascension
    kFromEaster(50), // lundi de Pentecôte
    kFixed(14, 7), // fête nationale
    kFixed(15, 8), // Assomption
    kFixed(1, 11), // Toussaint
    kFixed(11, 11), // Armistice
    kFixed(25, 12), // Noël
};

// The days a region keeps besides the national ones.
struct ZoneHoliday {
    THolidayZone zone;
    Holiday day;
};

constexpr ZoneHoliday kZoneHolidays[] = {
    // Code du travail, L3134-13.
    { THolidayZone::AlsaceMoselle, kFromEaster(-2) }, // Vendredi saint
    { THolidayZone::AlsaceMoselle, kFixed(26, 12) }, // Saint-Étienne
    // Abolition of slavery, décret 83-1003 as amended.
    { THolidayZone::Guadeloupe, kFixed(27, 5) },
    { THolidayZone::Martinique, kFixed(22, 5) },
    { THolidayZone::Guyane, kFixed(10, 6) },
    { THolidayZone::Reunion, kFixed(20, 12) },
    { THolidayZone::Mayotte, kFixed(27, 4) },
    { THolidayZone::SaintBarthelemy, kFixed(9, 10) },
    // 28 May since the décret's latest amendment; lists made before it still say 27 May.
    { THolidayZone::SaintMartin, kFixed(28, 5) },
};

} // namespace

// Whether the calendar day of a date is a public holiday, nationally or in the zone, of the
// year shown by DateTimePicker1.
bool TForm1::IsHoliday(TDateTime date, THolidayZone zone)
{
    Word year, month, day;
    DecodeDate(DateTimePicker1->DateTime(), year, month, day);
    const TDateTime easter = EasterSunday(year);
    // Dates are compared as day numbers rather than formatted texts, so that neither the
    // regional date separator nor a time of day can hide a holiday.
    const TDateTime target = DateOf(date);
    const auto falls = [&](const Holiday &h) {
        return target
            == (h.fromEaster ? easter + h.easterOffset : EncodeDate(year, h.month, h.day));
    };
    for (const Holiday &h : kHolidays) {
        if (falls(h))
            return true;
    }
    for (const ZoneHoliday &z : kZoneHolidays) {
        if (z.zone == zone && falls(z.day))
            return true;
    }
    return false;
}
