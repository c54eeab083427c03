// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "runningcopy.h"

class QWidget;

// Brings a shown window of this copy forward for a later start, handing the desktop that
// start's tokens so that it grants the window the focus.
void BringForward(QWidget *window, const TRaiseRequest &request);
