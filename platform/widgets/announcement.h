// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Tells screen readers a short message about what just happened in window, without a box to
// dismiss: a notification, shown to assistive technologies only, whose text is the message.
void Announce(QWidget *window, const QString &message);

// The same, once the dialogs opened over the window have closed (a result told while a file
// dialog closes is lost in the screen reader's flood of focus events): after every modal
// window and menu is gone, and a moment more, so that where the focus went is said first. A
// message given before then replaces the waiting one: a single message is said, once.
void AnnounceAfterDialogs(QWidget *window, const QString &message);
