// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdfcanvas.h"

#include "exceptions.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <memory>

namespace {
bool sameFont(const TFont &a, const TFont &b)
{
    return a.Name == b.Name && a.Size == b.Size && a.Bold == b.Bold;
}

// The area between two corners, whichever way round they are given; right and bottom are
// outside it.
QRectF between(int left, int top, int right, int bottom)
{
    return QRectF(std::min(left, right), std::min(top, bottom), std::abs(right - left),
        std::abs(bottom - top));
}
} // namespace

TPdfCanvas::TPdfCanvas(int dotsPerInch) : m_dpi(dotsPerInch) { }

void TPdfCanvas::SetPainter(QPainter *painter)
{
    m_painter = painter;
    m_font.reset();
    m_metrics.reset();
    m_layouts.clear();
}

QPainter &TPdfCanvas::painter()
{
    if (!m_painter || !m_painter->isActive())
        throw EPrinter(QStringLiteral("L'imprimante n'est pas en cours d'impression"));
    return *m_painter;
}

const QFont &TPdfCanvas::currentFont()
{
    if (!m_font || !sameFont(Font, m_fontKey)) {
        QFont font(Font.Name);
        // Points are physical: the em height is the size in inches at the device's resolution,
        // rounded to whole pixels as a printer driver does.
        font.setPixelSize(std::max(1, qRound(Font.Size * m_dpi / 72.0)));
        font.setBold(Font.Bold);
        // Unhinted outlines keep text widths proportional to the size on every device.
        font.setHintingPreference(QFont::PreferNoHinting);
        m_font = font;
        m_metrics.emplace(font, m_painter->device());
        m_fontKey = Font;
    }
    return *m_font;
}

QPen TPdfCanvas::currentPen() const
{
    QPen pen(Pen.Color, std::max(0, Pen.Width)); // width 0: the device's thinnest line
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void TPdfCanvas::TextOut(int x, int y, const QString &text)
{
    QPainter &p = painter();
    const QFont &font = currentFont();
    // Opaque text: its whole cell, advance by font height, takes the brush colour first.
    p.fillRect(QRect(x, y, m_metrics->horizontalAdvance(text), m_metrics->height()), Brush.Color);
    p.setFont(font);
    p.setPen(Font.Color);
    p.drawText(QPoint(x, y + m_metrics->ascent()), text);
}

void TPdfCanvas::TextOutWithin(int x, int y, int right, const QString &text, const QString &suffix)
{
    QPainter &p = painter();
    const QFont &font = currentFont();
    const int room = right - x;
    // The same text comes back week after week (a weekly meeting): its layout is kept.
    const LayoutKey key { Font.Name, Font.Size, Font.Bold, room, text, suffix };
    if (const QTextLayout *kept = m_layouts.object(key)) {
        drawLayout(*kept, x, y);
        return;
    }
    // Laid out once and drawn from that layout: no second pass to measure it first.
    const auto laidOut = [&](const QString &line) {
        auto layout = std::make_unique<QTextLayout>(line, font, p.device());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        layout->createLine();
        layout->endLayout();
        return layout;
    };
    std::unique_ptr<QTextLayout> layout = laidOut(text + suffix);
    if (layout->lineAt(0).naturalTextWidth() > room) {
        const int suffixWidth = suffix.isEmpty() ? 0 : m_metrics->horizontalAdvance(suffix);
        const QString shortened = suffixWidth > room
            ? QString()
            : m_metrics->elidedText(text, Qt::ElideRight, room - suffixWidth);
        // Where not even the suffix fits, or nothing but it and no text, nothing is written.
        layout = laidOut(shortened.isEmpty() && (suffix.isEmpty() || suffixWidth > room)
                ? QString()
                : shortened + suffix);
    }
    drawLayout(*layout, x, y);
    m_layouts.insert(key, layout.release());
}

void TPdfCanvas::drawLayout(const QTextLayout &layout, int x, int y)
{
    if (layout.text().isEmpty())
        return;
    QPainter &p = painter();
    p.setPen(Font.Color);
    // On the baseline TextOut writes on.
    layout.draw(&p, QPointF(x, y + m_metrics->ascent() - layout.lineAt(0).ascent()));
}

void TPdfCanvas::Line(int x1, int y1, int x2, int y2)
{
    QPainter &p = painter();
    p.setPen(currentPen());
    // A coordinate names a whole pixel: the line runs through pixel centres so that a line of
    // odd width covers whole pixels on a printer of the same resolution.
    p.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
}

void TPdfCanvas::FillRect(int left, int top, int right, int bottom)
{
    QPainter &p = painter();
    const QRectF area = between(left, top, right, bottom);
    if (!area.isEmpty())
        p.fillRect(area, Brush.Color);
}

void TPdfCanvas::Rectangle(int left, int top, int right, int bottom)
{
    QPainter &p = painter();
    const QRectF area = between(left, top, right, bottom);
    if (area.isEmpty())
        return;
    p.fillRect(area, Brush.Color);
    // The outline runs through the centres of the area's border pixels, so that it stays
    // inside the area like the fill.
    p.setPen(currentPen());
    p.setBrush(Qt::NoBrush);
    p.drawRect(area.adjusted(0.5, 0.5, -0.5, -0.5));
}
