// SPDX-License-Identifier: GPL-3.0-or-later
#include "columnplan.h"

#include <algorithm>

namespace {

// Rows of slotLength minutes from the opening: each says its own time, the hour in full where
// a new one begins.
QList<TColumnRow> openingRows(const TTimeRange &opening, int slotLength)
{
    const int slot = std::max(slotLength, 1);
    QList<TColumnRow> rows;
    rows.reserve((opening.to - opening.from + slot - 1) / slot);
    for (int start = opening.from; start < opening.to; start += slot) {
        TColumnRow row;
        row.start = start;
        row.end = std::min(start + slot, opening.to);
        row.opensHour = rows.isEmpty() || start / 60 != rows.last().start / 60;
        if (start % 60 == 0)
            row.label = QString::number(start / 60);
        else if (row.opensHour)
            row.label = FormatTime(start);
        else
            row.label = QString::number(start % 60);
        rows << row;
    }
    return rows;
}

// The plain sheet's twelve hours from firstHour, rowsPerHour rows each.
QList<TColumnRow> plainRows(int firstHour, int rowsPerHour, int slotLength)
{
    const qint64 r = std::max(rowsPerHour, 1);
    QList<TColumnRow> rows;
    rows.reserve(12 * r);
    for (qint64 hour = firstHour; hour < qint64(firstHour) + 12; ++hour) {
        for (qint64 rank = 0; rank < r; ++rank) {
            TColumnRow row;
            // Counted in 1/r minutes, so that a row of 60/r minutes has a whole length of 60.
            row.start = int((hour * 60 * r + rank * 60) / r);
            row.end = int((hour * 60 * r + rank * 60 + 60) / r);
            row.opensHour = rank == 0;
            row.label = QString::number(rank == 0 ? hour : qint64(slotLength) * rank);
            rows << row;
        }
    }
    return rows;
}

} // namespace

TColumnPlan PlanColumn(const TWeekdayHours &day, int firstHour, int rowsPerHour, int slotLength)
{
    TColumnPlan plan;
    plan.rows = day.opening ? openingRows(*day.opening, slotLength)
                            : plainRows(firstHour, rowsPerHour, slotLength);
    if (plan.rows.isEmpty())
        return plan;
    QList<TTimeRange> breaks;
    if (day.breaks)
        breaks = *day.breaks;
    else if (day.opening)
        breaks = { TTimeRange { 12 * 60, 14 * 60 } };
    const int from = plan.rows.first().start;
    const int to = plan.rows.last().end;
    for (const TTimeRange &pause : breaks) {
        const TTimeRange shown { std::max(pause.from, from), std::min(pause.to, to) };
        if (shown.from < shown.to)
            plan.breaks << shown;
    }
    return plan;
}
