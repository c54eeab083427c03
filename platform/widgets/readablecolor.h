// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

class QWidget;

// The contrast between two colours as accessibility guidelines measure it, 1 to 21.
double ContrastRatio(const QColor &a, const QColor &b);

// A designed colour for text on a background whose ordinary text is textColor: the designed
// colour itself where it reads at least 4.5:1 on the background, else the colour of its hue
// nearest to it that does (darker on light palettes, lighter on dark ones).
QColor ReadableColor(const QColor &designed, const QColor &background, const QColor &textColor);

// Draws a widget's text in the designed colour made readable on its window's palette, again
// whenever that palette changes.
void KeepReadableTextColor(QWidget *widget, const QColor &designed);
