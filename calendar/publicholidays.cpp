// SPDX-License-Identifier: GPL-3.0-or-later
#include "publicholidays.h"

TDateTime GregorianEasterSunday(Word year)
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

namespace {

// One French public holiday: a fixed day of the year, or a day counted from Easter Sunday, with
// the name printed under the day's header when the office asks for it.
struct Holiday {
    bool fromEaster;
    Word day;
    Word month;
    int easterOffset;
    const char *name; // UTF-8
};

constexpr Holiday kFixed(Word day, Word month, const char *name)
{
    return { false, day, month, 0, name };
}

constexpr Holiday kFromEaster(int offset, const char *name)
{
    return { true, 0, 0, offset, name };
}

// Easter and Whit Sunday are left out: the sheet reddens every Sunday on its own.
constexpr Holiday kHolidays[] = {
    kFixed(1, 1, "Jour de l'an"),
    kFromEaster(1, "Lundi de Pâques"),
    kFixed(1, 5, "Fête du Travail"),
    kFixed(8, 5, "Victoire 1945"),
    kFromEaster(39, "Ascension"),
    kFromEaster(50, "Lundi de Pentecôte"),
    kFixed(14, 7, "Fête nationale"),
    kFixed(15, 8, "Assomption"),
    kFixed(1, 11, "Toussaint"),
    kFixed(11, 11, "Armistice 1918"),
    kFixed(25, 12, "Noël"),
};

// The days a region keeps besides the national ones.
struct ZoneHoliday {
    THolidayZone zone;
    Holiday day;
};

constexpr ZoneHoliday kZoneHolidays[] = {
    // Code du travail, L3134-13.
    { THolidayZone::AlsaceMoselle, kFromEaster(-2, "Vendredi saint") },
    { THolidayZone::AlsaceMoselle, kFixed(26, 12, "Saint-Étienne") },
    // Abolition of slavery, décret 83-1003 as amended.
    { THolidayZone::Guadeloupe, kFixed(27, 5, "Abolition de l'esclavage") },
    { THolidayZone::Martinique, kFixed(22, 5, "Abolition de l'esclavage") },
    { THolidayZone::Guyane, kFixed(10, 6, "Abolition de l'esclavage") },
    { THolidayZone::Reunion, kFixed(20, 12, "Abolition de l'esclavage") },
    { THolidayZone::Mayotte, kFixed(27, 4, "Abolition de l'esclavage") },
    { THolidayZone::SaintBarthelemy, kFixed(9, 10, "Abolition de l'esclavage") },
    // 28 May since the décret's latest amendment; lists made before it still say 27 May.
    { THolidayZone::SaintMartin, kFixed(28, 5, "Abolition de l'esclavage") },
};

} // namespace

// Two holidays can meet: Ascension on 1 or 8 May, or an abolition day on Ascension or Whit
// Monday (Guyane, 10 June 2030).
QString PublicHolidayNames(TDateTime date, Word year, TDateTime easter, THolidayZone zone)
{
    // Dates are compared as day numbers rather than formatted texts, so that neither the
    // regional date separator nor a time of day can hide a holiday.
    const TDateTime target = DateOf(date);
    const auto falls = [&](const Holiday &h) {
        return target
            == (h.fromEaster ? easter + h.easterOffset : EncodeDate(year, h.month, h.day));
    };
    QString names;
    const auto add = [&names](const Holiday &h) {
        if (!names.isNull())
            names += u'\n';
        names += QString::fromUtf8(h.name);
    };
    for (const Holiday &h : kHolidays) {
        if (falls(h))
            add(h);
    }
    for (const ZoneHoliday &z : kZoneHolidays) {
        if (z.zone == zone && falls(z.day))
            add(z.day);
    }
    return names;
}

bool IsPublicHoliday(const QDate &day, THolidayZone zone)
{
    if (!day.isValid() || day.year() < 1 || day.year() > 9999)
        return false;
    const auto year = static_cast<Word>(day.year());
    const TDateTime date
        = EncodeDate(year, static_cast<Word>(day.month()), static_cast<Word>(day.day()));
    return !PublicHolidayNames(date, year, GregorianEasterSunday(year), zone).isNull();
}
