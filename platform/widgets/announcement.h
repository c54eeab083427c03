// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Tells screen readers a short message about what just happened in window, without a box to
// dismiss: a notification, shown to assistive technologies only, whose text is the message.
void Announce(QWidget *window, const QString &message);
