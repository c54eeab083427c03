// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "officesettingsfile.h"
#include "printer.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TForm1;
struct TCommandLine;

// What a run starts from: the office's system file, then the user's settings file over it,
// unless the command line says to leave the user's unread. The office's locks hold either way.
TSettingsRead ReadStartSettings(const TCommandLine &commandLine);
// Takes out of the command line the options that would change a setting the office locks, and
// gives a French line naming each one, for standard error.
QStringList DropLockedOptions(TCommandLine &commandLine, const TOfficeDefaults &office);
// The window's start: its settings, the command line's presets over them and the printer they
// choose; a warning about the file is shown in a box once the window is up.
void StartWindow(TForm1 &form, const TCommandLine &commandLine, const TSettingsRead &saved);

// Gives the window's controls and sheet choices the settings' values; the date is left alone.
void ApplySettings(TForm1 &form, const TOfficeSettings &settings);
// The printer object for the settings' destination and duplex choice (unset: the printer's
// default). Notices (a queue that cannot print two-sided) go to `notice`.
std::unique_ptr<TPrinter> SettingsPrinter(const QString &printerName, std::optional<bool> duplex,
    std::function<void(const QString &)> notice);
