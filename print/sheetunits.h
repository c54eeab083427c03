// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The planning is laid out in sheet units, the dots of an A4 sheet at 600 dpi (4961 x 7016),
// stretched onto the printer's printable area, each axis by its own factor.
struct TSheetUnits {
    static constexpr int SheetWidth = 4961;
    static constexpr int SheetHeight = 7016;

    double WidthFactor = 1.0;
    double HeightFactor = 1.0;
    int RowsPerHour = 0;
    int SlotHeight = 0;
    // The slot length the job was started with, in minutes: the office's rows last that long.
    int SlotLength = 0;

    // The factors that map the whole sheet onto a printable area of width x height pixels.
    void SetPrintableArea(int width, int height);
    // Rows per hour (60 / minutes) and the row height in pixels, both rounded half to even;
    // throws EZeroDivide for 0 minutes and for lengths that leave no row in an hour.
    void SetSlotLength(int minutes);

    // c sheet units in pixels, each distance rounded by itself (half to even).
    int ByWidth(int c) const;
    int ByHeight(int c) const;
};
