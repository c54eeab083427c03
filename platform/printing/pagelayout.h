// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "printer.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>

// The page of a sheet less its margins, in millimetres given for the sheet in portrait, turned
// for the orientation.
QPageLayout PageLayoutFor(
    const QPageSize &paper, TPrinterOrientation orientation, const QMarginsF &portraitMarginsMm);

// A length in millimetres as device pixels at a resolution, rounded to the nearest.
int MillimetresToPixels(double mm, int dotsPerInch);
