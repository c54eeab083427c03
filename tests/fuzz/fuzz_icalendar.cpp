// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer harness for the office's iCalendar file: any bytes, read and expanded over a few
// weeks, must give events or one warning, never a crash, a leak or undefined behaviour.
#include "officecalendar.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTimeZone paris("Europe/Paris");
    TOfficeCalendar calendar = TOfficeCalendar::FromData(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
        QStringLiteral("agenda.ics"), paris);
    // The weeks of the seeds: both daylight-saving changes and a summer closure.
    for (const QDate first : { QDate(2026, 3, 23), QDate(2026, 8, 3), QDate(2026, 10, 19) })
        (void)calendar.Week(first);
    (void)calendar.Warning();
    return 0;
}
