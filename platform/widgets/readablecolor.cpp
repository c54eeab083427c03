// SPDX-License-Identifier: GPL-3.0-or-later
#include "readablecolor.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>
#include <cmath>

namespace {

constexpr double kReadable = 4.5;

double luminance(const QColor &c)
{
    auto channel
        = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF())
        + 0.0722 * channel(rgb.blueF());
}

QColor mix(const QColor &from, const QColor &to, double t)
{
    const QColor a = from.toRgb(), b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

class ReadableTextColor : public QObject {
public:
    ReadableTextColor(QWidget *widget, const QColor &designed)
        : QObject(widget), m_designed(designed)
    {
        widget->installEventFilter(this);
        apply(widget);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::PaletteChange:
        case QEvent::ApplicationPaletteChange:
        case QEvent::ParentChange:
            apply(static_cast<QWidget *>(watched));
            break;
        default:
            break;
        }
        return false;
    }

private:
    void apply(QWidget *widget)
    {
        // The palette the widget would have without its own colour: its parent's.
        const QPalette around
            = widget->parentWidget() ? widget->parentWidget()->palette() : QPalette();
        const QColor wanted = ReadableColor(
            m_designed, around.color(QPalette::Window), around.color(QPalette::WindowText));
        if (widget->palette().color(QPalette::WindowText) == wanted
            && widget->palette().isBrushSet(QPalette::Active, QPalette::WindowText))
            return;
        QPalette own;
        own.setColor(QPalette::WindowText, wanted);
        widget->setPalette(own);
    }

    QColor m_designed;
};

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableColor(const QColor &designed, const QColor &background, const QColor &textColor)
{
    // Every palette, the light one it was designed on included: a pure red on a light grey
    // reads at 3.5:1 only, and becomes a darker red of the same hue.
    const bool light = luminance(background) > luminance(textColor);
    if (ContrastRatio(designed, background) >= kReadable)
        return designed;
    // Towards white on a dark background, towards black on a light one, no further than needed.
    const QColor end = light ? QColor(Qt::black) : QColor(Qt::white);
    for (int step = 1; step <= 64; ++step) {
        const QColor candidate = mix(designed, end, step / 64.0);
        if (ContrastRatio(candidate, background) >= kReadable)
            return candidate;
    }
    return end;
}

void KeepReadableTextColor(QWidget *widget, const QColor &designed)
{
    new ReadableTextColor(widget, designed);
}
