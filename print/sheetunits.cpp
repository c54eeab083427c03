#include "sheetunits.h"

#include "sysutils.h"

int TSheetUnits::ByWidth(int c) const
{
    return Round(c * WidthFactor);
}

int TSheetUnits::ByHeight(int c) const
{
    return Round(c * HeightFactor);
}
