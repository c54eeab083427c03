// SPDX-License-Identifier: GPL-3.0-or-later
#include "columnplan.h"

QList<TColumnRow> PlanColumn(
    const TWeekdayHours &day, int firstHour, int rowsPerHour, qint64 slotLength)
{
    const qint64 r = qMax(rowsPerHour, 1);
    // Times counted in 1/r minutes, so that a row of 60/r minutes has a whole length of 60.
    const qint64 from = day.opening ? day.opening->from * r : qint64(firstHour) * 60 * r;
    const qint64 to = day.opening ? day.opening->to * r : (qint64(firstHour) + 12) * 60 * r;
    auto meets = [](qint64 start, qint64 end, qint64 a, qint64 b) { return start < b && end > a; };

    QList<TColumnRow> rows;
    for (qint64 hour = from / (60 * r); hour * 60 * r < to; ++hour) {
        for (qint64 rank = 0; rank < r; ++rank) {
            const qint64 rowStart = hour * 60 * r + rank * 60;
            if (!meets(rowStart, rowStart + 60, from, to))
                continue;
            TColumnRow row;
            row.start = int(rowStart / r);
            row.end = int((rowStart + 60) / r);
            row.opensHour = rank == 0 || rows.isEmpty();
            if (rank == 0)
                row.label = QString::number(hour);
            else if (rows.isEmpty())
                row.label = FormatTime(int(hour * 60 + rank * 60 / r));
            else
                row.label = QString::number(slotLength * rank);
            if (day.breaks) {
                for (const TTimeRange &pause : *day.breaks)
                    row.shaded = row.shaded
                        || meets(rowStart, rowStart + 60, pause.from * r, pause.to * r);
            } else {
                // The plain sheet shades the writing space of every row of 12 h and 13 h but the
                // last of each hour.
                row.shaded = (hour == 12 || hour == 13) && rank + 1 < r;
            }
            rows << row;
        }
    }
    return rows;
}
