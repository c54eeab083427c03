#include "regional.h"

namespace {

// Qt's date format letters (d, M, y) to the ones FormatDateTime reads (d, m, y).
QString toFormatLetters(const QString &qtFormat)
{
    QString out;
    for (const QChar c : qtFormat)
        out += c == u'M' ? QChar(u'm') : c;
    return out;
}

TFormatSettings &current()
{
    static TFormatSettings settings = FormatSettingsFromLocale(QLocale::system());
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
    s.ShortDateFormat = toFormatLetters(shortFormat);
    for (const QChar c : shortFormat) {
        if (!c.isLetter() && c != u'\'') {
            s.DateSeparator = c;
            break;
        }
    }
    s.DecimalSeparator = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().at(0);
    return s;
}

const TFormatSettings &FormatSettings()
{
    return current();
}

void SetFormatSettings(const TFormatSettings &settings)
{
    current() = settings;
}
