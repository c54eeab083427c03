// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer harness for the office's iCalendar file: any bytes, read and expanded over a few
// weeks, must give events or one warning, never a crash, a leak or undefined behaviour; and a
// week asked after others must come out as it does from a reader asked for it alone, with the
// same notices: what the series keep from one week to the next changes nothing.
#include "officecalendar.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTimeZone paris("Europe/Paris");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = QStringLiteral("agenda.ics");
    TOfficeCalendar calendar = TOfficeCalendar::FromData(bytes, name, paris);
    // The weeks of the seeds: both daylight-saving changes and a summer closure, two in a row
    // and one back.
    for (const QDate first : { QDate(2026, 3, 23), QDate(2026, 3, 30), QDate(2026, 8, 3),
             QDate(2026, 10, 19), QDate(2026, 8, 5) }) {
        const TCalendarWeek week = calendar.Week(first);
        const QStringList notices = calendar.Notices();
        TOfficeCalendar fresh = TOfficeCalendar::FromData(bytes, name, paris);
        if (fresh.Week(first) != week || fresh.Notices() != notices) {
            std::fprintf(stderr, "the week of %s differs from the same week read fresh\n",
                qPrintable(first.toString(Qt::ISODate)));
            std::abort();
        }
    }
    (void)calendar.Warning();
    return 0;
}
