// SPDX-License-Identifier: GPL-3.0-or-later
#include "datetime.h"

#include "exceptions.h"
#include "regional.h"

#include <QDate>
#include <chrono>

namespace {

using namespace std::chrono;

constexpr sys_days kEpoch = sys_days { year { 1899 } / December / 30 };

TDateTime (*g_dateSource)() = nullptr;

year_month_day toYmd(TDateTime value)
{
    const auto days = static_cast<std::int64_t>(value); // truncation: the calendar day
    return year_month_day { kEpoch + std::chrono::days { days } };
}

QString twoDigits(unsigned v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0'));
}

} // namespace

TDateTime EncodeDate(Word y, Word m, Word d)
{
    const year_month_day ymd { year { y }, month { m }, day { d } };
    if (y < 1 || y > 9999 || !ymd.ok())
        throw EConvertError(QStringLiteral("Argument incorrect pour date encode"));
    return static_cast<double>((sys_days { ymd } - kEpoch).count());
}

void DecodeDate(TDateTime date, Word &y, Word &m, Word &d)
{
    const year_month_day ymd = toYmd(date);
    y = static_cast<Word>(static_cast<int>(ymd.year()));
    m = static_cast<Word>(static_cast<unsigned>(ymd.month()));
    d = static_cast<Word>(static_cast<unsigned>(ymd.day()));
}

int DayOfWeek(TDateTime date)
{
    const auto days = static_cast<std::int64_t>(date);
    return static_cast<int>(weekday { kEpoch + std::chrono::days { days } }.c_encoding()) + 1;
}

bool IsLeapYear(Word y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

TDateTime Date()
{
    if (g_dateSource)
        return g_dateSource();
    const QDate today = QDate::currentDate();
    return EncodeDate(static_cast<Word>(today.year()), static_cast<Word>(today.month()),
        static_cast<Word>(today.day()));
}

void SetDateSourceForTesting(TDateTime (*source)())
{
    g_dateSource = source;
}

QString FormatDateTime(const QString &pattern, TDateTime value)
{
    const TFormatSettings &fs = FormatSettings();
    Word y, m, d;
    DecodeDate(value, y, m, d);
    const int dow = DayOfWeek(value) - 1;
    QString out;
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    while (i < n) {
        const QChar c = pattern.at(i);
        const QChar lower = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == u'/') {
            out += fs.DateSeparator;
            ++i;
            continue;
        }
        if (lower != u'd' && lower != u'm' && lower != u'y') {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run).toLower() == lower)
            ++run;
        i += run;
        if (lower == u'd') {
            switch (run) {
            case 1:
                out += QString::number(d);
                break;
            case 2:
                out += twoDigits(d);
                break;
            case 3:
                out += fs.ShortDayNames[dow];
                break;
            default:
                out += fs.LongDayNames[dow];
                break;
            }
        } else if (lower == u'm') {
            switch (run) {
            case 1:
                out += QString::number(m);
                break;
            case 2:
                out += twoDigits(m);
                break;
            case 3:
                out += fs.ShortMonthNames[m - 1];
                break;
            default:
                out += fs.LongMonthNames[m - 1];
                break;
            }
        } else {
            out += run <= 2 ? twoDigits(y % 100) : QStringLiteral("%1").arg(y, 4, 10, QChar(u'0'));
        }
    }
    return out;
}
