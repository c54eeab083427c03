// SPDX-License-Identifier: GPL-3.0-or-later
#include "form.h"

#include "application.h"

#include <QCloseEvent>
#include <QFontMetricsF>
#include <QImage>
#include <cmath>

TForm::TForm(QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
}

void TForm::SetFormFont(const QFont &font)
{
    setFont(font);
    // The same font measured on a 96 dpi surface gives the design's text height.
    QImage design(1, 1, QImage::Format_ARGB32);
    design.setDotsPerMeterX(3780);
    design.setDotsPerMeterY(3780);
    const qreal designHeight = QFontMetricsF(font, &design).height();
    const qreal actualHeight = QFontMetricsF(font, this).height();
    m_scale = designHeight > 0 ? actualHeight / designHeight : 1.0;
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
