// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// Loads Qt's own French texts (context menus, calendar, message box buttons) whatever the
// system language.
void LoadQtTranslations(QCoreApplication &app);
