// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "officeweek.h"

#include <QList>
#include <QString>

// One row of a day column drawn for the office's own week.
struct TColumnRow {
    // The row opens an hour, or the column: a bold label and a thick line.
    bool opensHour = false;
    // "9" for a row on the hour; "9:10" for the first row of an hour that starts past it (or of
    // the column); the minutes ("30") for the other rows of an office's opening hours, the slot
    // length times the row's rank in the hour ("20", "40") for the twelve plain hours.
    QString label;
    // The minutes from midnight the row stands for, start to end. Rows of a length that is no
    // whole number of minutes (60 / 9) end on the minute before; the next row starts there.
    int start = 0;
    int end = 0;
    bool operator==(const TColumnRow &) const = default;
};

// A column of the office's week: its rows, top to bottom, and what it shades as breaks.
struct TColumnPlan {
    QList<TColumnRow> rows;
    // The breaks within the rows' span, to the minute, in the order given.
    QList<TTimeRange> breaks;
};

// The column of one weekday. With opening hours, rows of slotLength minutes (at least 1) from
// the opening, the last one shortened at the closing; unset breaks mean the lunch hours, 12:00
// to 14:00. Without, twelve hours from firstHour of rowsPerHour rows each (at least 1), as on the
// plain sheet; unset breaks there mean none, the plain sheet shading its lunch hours its own way.
TColumnPlan PlanColumn(const TWeekdayHours &day, int firstHour, int rowsPerHour, int slotLength);
