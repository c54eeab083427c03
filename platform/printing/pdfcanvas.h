// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "printer.h"

#include <QFont>
#include <QFontMetrics>
#include <optional>

class QPainter;

// A canvas that draws with a QPainter whose coordinates are device pixels at the given
// resolution: the pages of a PDF document, or an image in tests.
class TPdfCanvas : public TCanvas {
public:
    explicit TPdfCanvas(int dotsPerInch);

    // Draws on painter from now on; nullptr detaches (drawing then fails).
    void SetPainter(QPainter *painter);

    void TextOut(int x, int y, const QString &text) override;
    void TextOutWithin(int x, int y, int right, const QString &text,
        const QString &suffix = {}) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void Rectangle(int left, int top, int right, int bottom) override;

private:
    QPainter &painter();
    const QFont &currentFont();
    QPen currentPen() const;

    int m_dpi;
    QPainter *m_painter = nullptr;
    // The QFont built for the last Font settings, rebuilt only when they change.
    TFont m_fontKey;
    std::optional<QFont> m_font;
    std::optional<QFontMetrics> m_metrics;
};
