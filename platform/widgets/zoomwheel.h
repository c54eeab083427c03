// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QEvent;

// Ctrl+wheel on a zoomable view, for an event filter on its viewport: a turn away from the user
// multiplies the zoom by `step`, towards the user divides it, through `setZoom`, and the event
// is used up (true) so that the view does not scroll as well. Any other event, a plain wheel
// included, is left to the view (false).
bool ZoomOnCtrlWheel(
    QEvent *event, double zoom, double step, const std::function<void(double)> &setZoom);
