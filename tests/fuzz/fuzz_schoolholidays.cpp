// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer harness for the school-holiday readers: the data file (the shipped CSV and the
// user's imported copy, strictly, and as much as a damaged copy still gives) and the
// ministry's iCalendar feed, JSON or CSV export given to --import-school-holidays. Any bytes go
// to both. Each must give holidays or a French reason, never a crash, a leak or undefined
// behaviour; and what either reads must come back whole through the data file the import
// writes, or the user's import would later be ignored or changed.
#include "schoolholidays.h"
#include "schoolholidaysimport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(detail));
    std::abort();
}

// The questions the sheet asks of a calendar, at the edges of what it knows.
void ask(const TSchoolHolidays &holidays)
{
    for (const TSchoolZone zone : holidays.Zones()) {
        const QDate first = holidays.FirstKnown(zone);
        const QDate last = holidays.LastKnown(zone);
        if (!first.isValid() || !last.isValid() || last < first)
            fail("known dates", SchoolZoneName(zone));
        for (const QDate day : { first.addDays(-1), first, last, last.addDays(1) }) {
            if (holidays.Day(day, zone).kind == TSchoolDay::Unknown)
                (void)holidays.UnknownNotice(zone, day);
        }
    }
    (void)TSchoolHolidays::Merged(holidays, holidays);
}

// What the data file the import writes gives back.
void roundTrip(const TSchoolHolidays &holidays, const char *reader)
{
    QString error;
    const QByteArray csv = holidays.ToCsv({ QStringLiteral("Vacances scolaires importées") });
    const auto again = TSchoolHolidays::Parse(csv, &error);
    if (!again)
        fail(reader, QStringLiteral("the data file written is refused: ") + error);
    if (again->Holidays() != holidays.Holidays())
        fail(reader,
            QStringLiteral("the data file written reads back otherwise:\n")
                + QString::fromUtf8(csv));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    // What a damaged stored calendar still gives must be a calendar the import can write, and
    // a file the strict reading takes must lose nothing.
    const TSchoolHolidaysSalvage salvage = TSchoolHolidays::Salvage(bytes);
    ask(salvage.holidays);
    roundTrip(salvage.holidays, "salvaged data file");
    if (const auto holidays = TSchoolHolidays::Parse(bytes, &error)) {
        ask(*holidays);
        roundTrip(*holidays, "data file");
        if (!salvage.Whole() || salvage.holidays.Holidays() != holidays->Holidays())
            fail("data file", QStringLiteral("taken whole, but salvaged otherwise"));
    } else if (error.isEmpty()) {
        fail("data file", QStringLiteral("refused without a reason"));
    }
    error.clear();
    QStringList notes; // the zones left out and what is not used: built from any record's text
    if (const auto holidays = ReadMinistryCalendar(bytes, &error, &notes)) {
        if (holidays->IsEmpty())
            fail("ministry calendar", QStringLiteral("read, but without a holiday"));
        ask(*holidays);
        roundTrip(*holidays, "ministry calendar");
    } else if (error.isEmpty()) {
        fail("ministry calendar", QStringLiteral("refused without a reason"));
    }
    return 0;
}
