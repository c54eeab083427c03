// SPDX-License-Identifier: GPL-3.0-or-later
#include "form.h"

#include "application.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {
// The general font size at which the window is exactly as designed: Qt's own default, which
// desktops without font settings of their own give.
constexpr double kDesignDesktopPointSize = 9.0;

// A plain widget made a window reads as a "filler" to screen readers; this one is the window
// they name when it gets the focus.
QAccessibleInterface *formAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TForm"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

TForm::TForm(QWidget *parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
{
    static const bool named = (QAccessible::installFactory(formAccessible), true);
    Q_UNUSED(named);
}

double TForm::DesktopFontGrowth()
{
    const QFont general = QApplication::font();
    double points = general.pointSizeF();
    if (points <= 0 && general.pixelSize() > 0) {
        const QScreen *screen = QGuiApplication::primaryScreen();
        points = general.pixelSize() * 72.0 / (screen ? screen->logicalDotsPerInchY() : 96.0);
    }
    // A smaller desktop font never shrinks the design below what it was drawn for.
    return std::max(1.0, points / kDesignDesktopPointSize);
}

QFont TForm::ScaledFont(const QFont &designFont) const
{
    QFont font = designFont;
    if (m_growth != 1.0 && designFont.pointSizeF() > 0)
        font.setPointSizeF(designFont.pointSizeF() * m_growth);
    return font;
}

void TForm::SetFormFont(const QFont &font)
{
    m_growth = DesktopFontGrowth();
    setFont(ScaledFont(font));
    // The design font measured on a 96 dpi surface gives the design's text height; the
    // screen's resolution scales the layout as it scales that text, and the desktop's font
    // scales both alike.
    QImage design(1, 1, QImage::Format_ARGB32);
    design.setDotsPerMeterX(3780);
    design.setDotsPerMeterY(3780);
    const qreal designHeight = QFontMetricsF(font, &design).height();
    const qreal actualHeight = QFontMetricsF(font, this).height();
    m_scale = (designHeight > 0 ? actualHeight / designHeight : 1.0) * m_growth;
}

int TForm::Scaled(int designPixels) const
{
    return static_cast<int>(std::lround(designPixels * m_scale));
}

void TForm::SetClientSize(int width, int height)
{
    setFixedSize(Scaled(width), Scaled(height));
}

void TForm::Place(QWidget *control, int left, int top, int width, int height) const
{
    control->setGeometry(Scaled(left), Scaled(top), Scaled(width), Scaled(height));
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        if (OnShow)
            RunHandler(OnShow);
    }
}

void TForm::closeEvent(QCloseEvent *event)
{
    if (OnClose)
        RunHandler(OnClose);
    event->accept();
}
