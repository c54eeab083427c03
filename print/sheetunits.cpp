// SPDX-License-Identifier: GPL-3.0-or-later
#include "sheetunits.h"

#include "sysutils.h"

void TSheetUnits::SetPrintableArea(int width, int height)
{
    WidthFactor = FDiv(width, SheetWidth);
    HeightFactor = FDiv(height, SheetHeight);
}

void TSheetUnits::SetSlotLength(int minutes)
{
    RowsPerHour = Round(FDiv(60, minutes));
    // An hour is 500 units scaled by the width, split once and rounded once; rounding the hour
    // first would shift every row by the error.
    SlotHeight = Round(FDiv(FMul(500, WidthFactor), RowsPerHour));
    SlotLength = minutes;
}

int TSheetUnits::ByWidth(int c) const
{
    return Round(FMul(c, WidthFactor));
}

int TSheetUnits::ByHeight(int c) const
{
    return Round(FMul(c, HeightFactor));
}
