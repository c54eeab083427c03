// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "officeweek.h"

#include <QList>
#include <QString>

// One row of a day column drawn for the office's own week.
struct TColumnRow {
    // The row opens an hour, or the column: a bold label and a thick line.
    bool opensHour = false;
    // "8" for an hour, "20" for a slot (slot length x its rank in the hour), "8:30" for a
    // column that opens in the middle of an hour.
    QString label;
    // The row's writing space is shaded: a break, or the lunch hours of the plain sheet.
    bool shaded = false;
    // The minutes from midnight the row stands for, start to end: a whole slot, also for a
    // first row that begins before the opening. Rows of a length that is no whole number of
    // minutes (60 / 9) end on the minute before; the next row starts there.
    int start = 0;
    int end = 0;
    bool operator==(const TColumnRow &) const = default;
};

// The rows of one weekday's column, top to bottom, for rowsPerHour rows an hour (at least 1)
// and a slot of slotLength minutes (its labels). Without opening hours the column has twelve
// hours from firstHour; with them, every slot row that meets the opening hours. Without breaks,
// the hours of 12 and 13 are shaded as on the plain sheet; with them, every row that meets one.
QList<TColumnRow> PlanColumn(
    const TWeekdayHours &day, int firstHour, int rowsPerHour, qint64 slotLength);
