// SPDX-License-Identifier: GPL-3.0-or-later
#include "regional.h"

#include <QFont>
#include <QFontDatabase>

namespace {

// Keeps the single set of date formatting settings in force and maps the design's fonts to
// installed ones. The set is built from the regional locale the first time it is asked for, even
// when that first call is SetFormatSettings(). That function assigns into the same object, so a
// reference obtained earlier from FormatSettings() shows the new values.
TFormatSettings &current()
{
    static TFormatSettings settings = FormatSettingsFromLocale(RegionalLocale());
    return settings;
}

} // namespace

TFormatSettings FormatSettingsFromLocale(const QLocale &locale)
{
    TFormatSettings s;
    s.Locale = locale;
    for (int i = 0; i < 7; ++i) {
        // Qt numbers Monday 1 .. Sunday 7; index 0 here is Sunday.
        const int qtDay = i == 0 ? 7 : i;
        s.LongDayNames[i] = locale.dayName(qtDay, QLocale::LongFormat);
        s.ShortDayNames[i] = locale.dayName(qtDay, QLocale::ShortFormat);
    }
    for (int m = 0; m < 12; ++m) {
        s.LongMonthNames[m] = locale.monthName(m + 1, QLocale::LongFormat);
        s.ShortMonthNames[m] = locale.monthName(m + 1, QLocale::ShortFormat);
    }
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    // Takes the first character that is neither a letter nor a quote: "dd/MM/yyyy" gives "/". A
    // pattern without one leaves the default of the struct.
    for (const QChar c : shortFormat) {
        if (!c.isLetter() && c != u'\'') {
            s.DateSeparator = c;
            break;
        }
    }
    s.DecimalSeparator
        = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().at(0);
    return s;
}

QLocale RegionalLocale(const QLocale &system)
{
    if (system.language() == QLocale::C)
        return QLocale(QLocale::French, QLocale::France);
    return system;
}

const TFormatSettings &FormatSettings()
{
    return current();
}

void SetFormatSettings(const TFormatSettings &settings)
{
    current() = settings;
}

void UseMetricCompatibleFonts()
{
    // Liberation Sans has the metrics of the fonts the window and the planning were laid out in.
    for (const char *name : { "Microsoft Sans Serif", "MS Sans Serif", "Arial" })
        QFont::insertSubstitution(QString::fromLatin1(name), QStringLiteral("Liberation Sans"));
}

QString InstalledFamily(const QString &designFamily)
{
    if (QFontDatabase::families().contains(designFamily, Qt::CaseInsensitive))
        return designFamily;
    // Returns the name unchanged when no substitution is registered, so UseMetricCompatibleFonts()
    // has to run before this can give the twin.
    return QFont::substitute(designFamily);
}
