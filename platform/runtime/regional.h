// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <array>

// The regional settings that dates are formatted with, read from the system locale at start-up.
struct TFormatSettings {
    std::array<QString, 7> LongDayNames; // index 0 is Sunday
    std::array<QString, 7> ShortDayNames; // index 0 is Sunday
    std::array<QString, 12> LongMonthNames; // index 0 is January
    std::array<QString, 12> ShortMonthNames;
    QChar DateSeparator = u'/';
    QChar DecimalSeparator = u',';
    QLocale Locale; // the locale these settings came from, for the controls
};

// The settings in force.
const TFormatSettings &FormatSettings();

// Reads the settings from a locale (RegionalLocale() at start-up).
TFormatSettings FormatSettingsFromLocale(const QLocale &locale);

// The locale the user chose (LC_ALL, LC_TIME, LANG). With none chosen, the C or POSIX locale
// that cron and bare sessions run under, the program's own language: French.
QLocale RegionalLocale(const QLocale &system = QLocale::system());

// Maps the Windows font names the layout was designed with to their metric twins.
void UseMetricCompatibleFonts();
// The design's font family when it is installed, else its metric twin. Asked for a family that
// is not there, Qt has fontconfig sort every font as a fallback list before it tries the twin:
// the dearest step of building the window.
QString InstalledFamily(const QString &designFamily);

// Replaces the settings in force (start-up, and tests that need other settings).
void SetFormatSettings(const TFormatSettings &settings);
