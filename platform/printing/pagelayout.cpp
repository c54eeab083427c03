// SPDX-License-Identifier: GPL-3.0-or-later
#include "pagelayout.h"

#include <QtMath>

QPageLayout PageLayoutFor(
    const QPageSize &paper, TPrinterOrientation orientation, const QMarginsF &portraitMarginsMm)
{
    const QMarginsF &m = portraitMarginsMm;
    if (orientation == TPrinterOrientation::Portrait)
        return QPageLayout(paper, QPageLayout::Portrait, m, QPageLayout::Millimeter);
    // The sheet turned a quarter to the left: its top edge becomes the left one.
    return QPageLayout(paper, QPageLayout::Landscape,
        QMarginsF(m.top(), m.right(), m.bottom(), m.left()), QPageLayout::Millimeter);
}

int MillimetresToPixels(double mm, int dotsPerInch)
{
    return qRound(mm * dotsPerInch / 25.4);
}
