// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

// Runs work from the event loop once the window has painted its first frame, so that what the
// first frame does not need never delays it. Errors go to the application's error box.
void AfterFirstFrame(QWidget *window, std::function<void()> work);
