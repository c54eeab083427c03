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

} // namespace

// Whether the calendar day of a date is a public holiday of the year shown by DateTimePicker1.
bool TForm1::IsHoliday(TDateTime date)
{
    Word year, month, day;
    DecodeDate(DateTimePicker1->DateTime(), year, month, day);
    const TDateTime easter = EasterSunday(year);
    // Dates are compared as day numbers rather than formatted texts, so that neither the
    // regional date separator nor a time of day can hide a holiday.
    const TDateTime target = DateOf(date);
    for (const Holiday &h : kHolidays) {
        const TDateTime holiday
            = h.fromEaster ? easter + h.easterOffset : EncodeDate(year, h.month, h.day);
        if (target == holiday)
            return true;
    }
    return false;
}
