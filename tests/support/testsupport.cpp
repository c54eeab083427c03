// SPDX-License-Identifier: GPL-3.0-or-later
#include "testsupport.h"

#include "cupsprinter.h"

TestEnvironment::TestEnvironment()
{
    UseMetricCompatibleFonts();
    SetFormatSettings(FormatSettingsFromLocale(QLocale(QStringLiteral("fr_FR"))));
    App.SetTitle(QStringLiteral("Tempadix"));
    // The suites have no spooler module beside them: they use the spooler linked into them.
    SetLinkedSpooler(&LinkedSpooler());
    App.SetMessageBoxHookForTesting([this](const QString &, const QString &text) {
        // Suites compare the wording; tst_application checks the boxes' typography.
        m_errors.append(QString(text).replace(QChar(0x00A0), u' '));
    });
}

TestEnvironment::~TestEnvironment() = default;

QStringList TestEnvironment::TakeErrors()
{
    QStringList errors;
    errors.swap(m_errors);
    return errors;
}

TFormatSettings SettingsFor(const QString &localeName, QChar dateSeparator)
{
    TFormatSettings s = FormatSettingsFromLocale(QLocale(localeName));
    if (!dateSeparator.isNull())
        s.DateSeparator = dateSeparator;
    return s;
}

ScopedFormatSettings::ScopedFormatSettings(const TFormatSettings &settings)
    : m_saved(FormatSettings())
{
    SetFormatSettings(settings);
}

ScopedFormatSettings::~ScopedFormatSettings()
{
    SetFormatSettings(m_saved);
}
