#pragma once

// The planning is laid out in sheet units, the dots of an A4 sheet at 600 dpi (4961 x 7016),
// stretched onto the printer's printable area, each axis by its own factor.
struct TSheetUnits {
    double WidthFactor = 1.0;
    double HeightFactor = 1.0;
    int RowsPerHour = 0;
    int SlotHeight = 0;

    // c sheet units in pixels, each distance rounded by itself (half to even).
    int ByWidth(int c) const;
    int ByHeight(int c) const;
};
