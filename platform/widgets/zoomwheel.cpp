// SPDX-License-Identifier: GPL-3.0-or-later
#include "zoomwheel.h"

#include <QWheelEvent>

bool ZoomOnCtrlWheel(
    QEvent *event, double zoom, double step, const std::function<void(double)> &setZoom)
{
    if (event->type() != QEvent::Wheel)
        return false;
    const auto *wheel = static_cast<QWheelEvent *>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier))
        return false;
    // A sideways turn zooms nothing, and scrolls nothing either while Ctrl is held.
    if (const int turn = wheel->angleDelta().y(); turn != 0)
        setZoom(turn > 0 ? zoom * step : zoom / step);
    return true;
}
