// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "printer.h"

#include <QCache>
#include <QFont>
#include <QFontMetrics>
#include <QTextLayout>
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
    void TextOutWithin(
        int x, int y, int right, const QString &text, const QString &suffix = {}) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void Rectangle(int left, int top, int right, int bottom) override;

private:
    QPainter &painter();
    const QFont &currentFont();
    QPen currentPen() const;
    void drawLayout(const QTextLayout &layout, int x, int y);

    int m_dpi;
    QPainter *m_painter = nullptr;
    // The QFont built for the last Font settings, rebuilt only when they change.
    TFont m_fontKey;
    std::optional<QFont> m_font;
    std::optional<QFontMetrics> m_metrics;
    // The texts TextOutWithin laid out lately, by font, room and text.
    struct LayoutKey {
        QString font;
        int size;
        bool bold;
        int room;
        QString text;
        QString suffix;
        bool operator==(const LayoutKey &) const = default;
        friend size_t qHash(const LayoutKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.font, k.size, k.bold, k.room, k.text, k.suffix);
        }
    };
    QCache<LayoutKey, QTextLayout> m_layouts { 512 };
};
