// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "application.h"
#include "regional.h"

#include <QLocale>
#include <QString>
#include <QStringList>

// The application object and French settings that every suite runs with; error boxes are
// recorded instead of shown.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    // Error-box texts shown since the last call.
    QStringList TakeErrors();

    TApplication App;

private:
    QStringList m_errors;
};

// Settings of a locale, with a chosen date separator if given.
TFormatSettings SettingsFor(const QString &localeName, QChar dateSeparator = QChar());

// Puts the previous settings back when it goes out of scope.
class ScopedFormatSettings {
public:
    explicit ScopedFormatSettings(const TFormatSettings &settings);
    ~ScopedFormatSettings();

private:
    TFormatSettings m_saved;
};
