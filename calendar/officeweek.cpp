// SPDX-License-Identifier: GPL-3.0-or-later
#include "officeweek.h"

#include "sysutils.h"

#include <QStringList>
#include <algorithm>

namespace {

// Reads and writes the three notations of a working week, and settles what happens when two
// sources disagree. The parsers share parseEntries, which splits the text at commas, reads the
// days and hands the value to a reader; the first problem stops it with a French message. The
// setters then copy a parsed value over a week, and MergeOfficeWeek uses them to lay one source
// over another before checking each day with dayFault. The formatters go back the other way
// through formatEntries. Days are indexes from 0 for Monday throughout, and both name tables are
// read by that index.
const char *const Abbreviations[7] = { "lun", "mar", "mer", "jeu", "ven", "sam", "dim" };
const char *const Names[7]
    = { "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche" };

// A whole value or a part of one: a value of a megabyte must not make a message of a megabyte.
QString quoted(const QString &text)
{
    return QuotedExcerpt(text);
}

// The whole text must match an abbreviation, in any letter case: "LUN" gives 0, while "lundi"
// gives nothing. Callers trim first.
std::optional<int> weekday(const QString &text)
{
    for (int day = 0; day < 7; ++day) {
        if (text.compare(QLatin1String(Abbreviations[day]), Qt::CaseInsensitive) == 0)
            return day;
    }
    return std::nullopt;
}

// "lun" or "lun-ven" as a first and last weekday; an error names what is wrong.
std::optional<std::pair<int, int>> weekdays(const QString &text, QString &error)
{
    const QStringList ends = text.split(u'-');
    // Splitting an empty text still gives one empty piece, so the size alone would not catch it.
    if (ends.size() > 2 || text.trimmed().isEmpty()) {
        error = QStringLiteral("%1 n'est pas un jour ni un intervalle de jours (lun, mar, mer, "
                               "jeu, ven, sam, dim ; par exemple lun-ven)")
                    .arg(quoted(text.trimmed()));
        return std::nullopt;
    }
    int bounds[2] = { 0, 0 };
    for (int i = 0; i < int(ends.size()); ++i) {
        const std::optional<int> day = weekday(ends[i].trimmed());
        if (!day) {
            error = QStringLiteral("%1 n'est pas un jour (lun, mar, mer, jeu, ven, sam, dim)")
                        .arg(quoted(ends[i].trimmed()));
            return std::nullopt;
        }
        bounds[i] = *day;
    }
    // A single day becomes a range onto itself, "mer" giving 2 and 2, so callers can loop from
    // first to last without a special case.
    if (ends.size() == 1)
        bounds[1] = bounds[0];
    // The office's week runs Monday to Sunday; "sam-lun" is more likely a slip than a wish.
    if (bounds[1] < bounds[0]) {
        error = QStringLiteral("l'intervalle %1 va à rebours : la semaine va de lun à dim")
                    .arg(quoted(text.trimmed()));
        return std::nullopt;
    }
    return std::pair { bounds[0], bounds[1] };
}

// H, H:MM, HhMM or Hh, from 0:00 to 24:00.
std::optional<int> minutes(const QString &text)
{
    const QString time = text.trimmed();
    // The colon is looked for first, and "h" only when there is none. "12h30" splits into "12" and
    // "30", which makes 750.
    qsizetype separator = time.indexOf(u':');
    if (separator < 0)
        separator = time.indexOf(u'h', 0, Qt::CaseInsensitive);
    const QString hourText = separator < 0 ? time : time.left(separator);
    const QString minuteText = separator < 0 ? QString() : time.mid(separator + 1);
    // Only ASCII digits pass, so signs and inner spaces are refused, and the length bound keeps
    // toInt within range.
    auto digits = [](const QString &part, int maxLength) {
        return !part.isEmpty() && part.size() <= maxLength
            && std::all_of(
                part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (!digits(hourText, 2))
        return std::nullopt;
    // "8h" is written as often as "8h00"; "8:" is not a time.
    const bool hourOnly = minuteText.isEmpty() && (separator < 0 || time[separator] != u':');
    if (!hourOnly && (minuteText.size() != 2 || !digits(minuteText, 2)))
        return std::nullopt;
    const int hour = hourText.toInt();
    const int minute = hourOnly ? 0 : minuteText.toInt();
    // Hour 24 is accepted with minute 0 only, so that a range can end at midnight: 24:00 gives
    // 1440, 24:30 is refused.
    if (hour > 24 || minute > 59 || (hour == 24 && minute != 0))
        return std::nullopt;
    return hour * 60 + minute;
}

std::optional<TTimeRange> timeRange(const QString &text, QString &error)
{
    const QStringList ends = text.split(u'-');
    if (ends.size() != 2) {
        error = QStringLiteral("%1 n'est pas une plage horaire (par exemple 8:00-12:30)")
                    .arg(quoted(text.trimmed()));
        return std::nullopt;
    }
    TTimeRange range;
    for (int i = 0; i < 2; ++i) {
        const std::optional<int> time = minutes(ends[i]);
        if (!time) {
            error = QStringLiteral("%1 n'est pas une heure (H, H:MM ou HhMM, de 0:00 à 24:00)")
                        .arg(quoted(ends[i].trimmed()));
            return std::nullopt;
        }
        (i == 0 ? range.from : range.to) = *time;
    }
    // Equal ends are refused too, and a range cannot run past midnight: 22:00-2:00 would be 1320
    // to 120.
    if (range.to <= range.from) {
        error = QStringLiteral("la plage %1 finit avant de commencer").arg(quoted(text.trimmed()));
        return std::nullopt;
    }
    return range;
}

QString rangeText(const TTimeRange &range)
{
    return FormatTime(range.from) + u'-' + FormatTime(range.to);
}

// "du lundi", "du mercredi": the day's name as a French sentence places it.
QString ofDay(int day)
{
    return QStringLiteral("du ") + QLatin1String(Names[day]);
}

// Reads "DAYS=VALUE,DAYS=VALUE..." (or "DAYS,DAYS..." without values), each weekday named once.
template<typename T, typename ReadValue>
TWeekdayValues<T> parseEntries(const QString &text, bool withValues, ReadValue readValue)
{
    // The days start unset and the error null. When an entry fails, the days of earlier entries
    // stay filled in, so the error has to be looked at before the days.
    TWeekdayValues<T> result;
    // A blank text is a valid value that names no weekday, not an error.
    if (text.trimmed().isEmpty())
        return result;
    for (const QString &entry : text.split(u',')) {
        if (entry.trimmed().isEmpty()) {
            result.error = QStringLiteral("%1 a une entrée vide (deux virgules de suite, ou une "
                                          "virgule au bout)")
                               .arg(quoted(text.trimmed()));
            return result;
        }
        // The first sign splits the entry; a second one stays in the value, where the time reader
        // refuses it.
        const qsizetype equals = entry.indexOf(u'=');
        if (withValues && equals < 0) {
            result.error = QStringLiteral("%1 : il manque « = » entre les jours et les heures "
                                          "(par exemple lun-ven=8:00-19:00)")
                               .arg(quoted(entry.trimmed()));
            return result;
        }
        if (!withValues && equals >= 0) {
            result.error = QStringLiteral("%1 : seuls des jours sont attendus ici (par exemple "
                                          "dim,mer)")
                               .arg(quoted(entry.trimmed()));
            return result;
        }
        const auto days = weekdays(withValues ? entry.left(equals) : entry, result.error);
        if (!days)
            return result;
        // The value is read once for the whole range of days. The reader receives that range as
        // well, so that its message can name a day.
        const std::optional<T> value
            = readValue(withValues ? entry.mid(equals + 1) : QString(), *days, result.error);
        if (!value)
            return result;
        for (int day = days->first; day <= days->second; ++day) {
            // What counts is whether the day is set, not what it holds: a day given an empty list
            // of breaks has been named too.
            if (result.days[size_t(day)]) {
                result.error
                    = QStringLiteral("le %1 est nommé deux fois").arg(QLatin1String(Names[day]));
                return result;
            }
            result.days[size_t(day)] = *value;
        }
    }
    return result;
}

// Joins consecutive weekdays whose values write alike: "lun-ven=8:00-19:00".
template<typename Write> QString formatEntries(bool withValues, Write write)
{
    QStringList entries;
    for (int day = 0; day < 7;) {
        const std::optional<QString> value = write(day);
        int last = day;
        // A day without a value ends the run, and an unset day starts none. The run stops at
        // Sunday, so equal values on Sunday and Monday stay two entries, which suits a parser that
        // refuses "dim-lun".
        while (last + 1 < 7 && value && write(last + 1) == value)
            ++last;
        if (value) {
            QString days = QLatin1String(Abbreviations[day]);
            if (last > day)
                days += u'-' + QLatin1String(Abbreviations[last]);
            entries << (withValues ? days + u'=' + *value : days);
        }
        // The loop header has no step: this jumps past the whole run. With lun to ven alike, last
        // is 4 and the next day looked at is 5.
        day = last + 1;
    }
    return entries.join(u',');
}

} // namespace

TWeekdayValues<TTimeRange> ParseOpening(const QString &text)
{
    return parseEntries<TTimeRange>(text, true,
        [](const QString &value, std::pair<int, int>, QString &error) -> std::optional<TTimeRange> {
            // When this comes back empty, timeRange has already put its reason in error.
            std::optional<TTimeRange> range = timeRange(value, error);
            // A column's rows are whole and half hours.
            if (range && (range->from % 30 || range->to % 30)) {
                error = QStringLiteral("%1 : l'ouverture et la fermeture se donnent à l'heure ou "
                                       "à la demi-heure (8:00, 8:30)")
                            .arg(quoted(value.trimmed()));
                return std::nullopt;
            }
            return range;
        });
}

TWeekdayValues<QList<TTimeRange>> ParseBreaks(const QString &text)
{
    return parseEntries<QList<TTimeRange>>(text, true,
        [](const QString &value, std::pair<int, int> days,
            QString &error) -> std::optional<QList<TTimeRange>> {
            QList<TTimeRange> breaks;
            // "sam=" gives a list that is set but empty, meaning no break at all, which differs
            // from a day left unset.
            if (value.trimmed().isEmpty())
                return breaks;
            for (const QString &part : value.split(u'+')) {
                const std::optional<TTimeRange> range = timeRange(part, error);
                if (!range)
                    return std::nullopt;
                breaks << *range;
            }
            // Once sorted by start, comparing neighbours is enough to find an overlap, and the
            // same breaks typed in another order give equal lists.
            std::sort(breaks.begin(), breaks.end(),
                [](const TTimeRange &a, const TTimeRange &b) { return a.from < b.from; });
            for (qsizetype i = 1; i < breaks.size(); ++i) {
                // Breaks that only touch are accepted: 12:00-13:00 and 13:00-13:30 meet at 780.
                if (breaks[i].from < breaks[i - 1].to) {
                    error = QStringLiteral("les pauses %1 et %2 %3 se chevauchent")
                                .arg(rangeText(breaks[i - 1]), rangeText(breaks[i]),
                                    ofDay(days.first));
                    return std::nullopt;
                }
            }
            return breaks;
        });
}

TWeekdayValues<bool> ParseClosed(const QString &text)
{
    // Being named is the whole information, so each named day gets true and the others stay unset.
    return parseEntries<bool>(
        text, false, [](const QString &, std::pair<int, int>, QString &) { return true; });
}

void SetOpening(TOfficeWeek &week, const TWeekdayValues<TTimeRange> &opening)
{
    // Only the days are copied. The error is not consulted here, so a value that failed to parse
    // must be turned away beforehand.
    for (size_t day = 0; day < 7; ++day)
        week[day].opening = opening.days[day];
}

void SetBreaks(TOfficeWeek &week, const TWeekdayValues<QList<TTimeRange>> &breaks)
{
    for (size_t day = 0; day < 7; ++day)
        week[day].breaks = breaks.days[day];
}

void SetClosed(TOfficeWeek &week, const TWeekdayValues<bool> &closed)
{
    // This field is a plain bool, so a day that is not named becomes open rather than unset.
    for (size_t day = 0; day < 7; ++day)
        week[day].closed = closed.days[day].value_or(false);
}

namespace {

// Why the day's values contradict each other; nothing when they hold together.
std::optional<QString> dayFault(const TWeekdayHours &hours, int day)
{
    const QString name = QLatin1String(Names[day]);
    if (hours.closed && hours.opening)
        return QStringLiteral("le %1 est fermé mais a des heures d'ouverture (%2)")
            .arg(name, rangeText(*hours.opening));
    // Breaks are checked only against hours that are set, and may touch either end of them. Breaks
    // on a closed day without hours are no contradiction.
    if (hours.opening && hours.breaks) {
        for (const TTimeRange &pause : *hours.breaks) {
            if (pause.from < hours.opening->from || pause.to > hours.opening->to)
                return QStringLiteral("la pause %1 %2 sort des heures d'ouverture (%3)")
                    .arg(rangeText(pause), ofDay(day), rangeText(*hours.opening));
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<TWeekFault> FindWeekFault(const TOfficeWeek &week)
{
    for (int day = 0; day < 7; ++day) {
        if (auto reason = dayFault(week[size_t(day)], day))
            return TWeekFault { day, std::move(*reason) };
    }
    return std::nullopt;
}

TMergedWeek MergeOfficeWeek(TOfficeWeek week, const TOfficeWeekValues &values)
{
    // A value that is not given leaves the week's own in place, while one that is given replaces
    // all seven days, clearing those it does not name.
    if (values.Opening)
        SetOpening(week, *values.Opening);
    if (values.Breaks)
        SetBreaks(week, *values.Breaks);
    if (values.Closed)
        SetClosed(week, *values.Closed);
    TMergedWeek merged;
    for (int day = 0; day < 7; ++day) {
        TWeekdayHours &hours = week[size_t(day)];
        // A day that holds together keeps its mix of old and given values.
        if (!dayFault(hours, day))
            continue;
        // Every value not given is dropped, even one that took no part in the contradiction. If
        // the week has sam=9:00-12:00 and only a closed "sam" is given, Saturday loses its hours
        // and any breaks, and stays closed.
        if (!values.Opening)
            hours.opening.reset();
        if (!values.Breaks)
            hours.breaks.reset();
        if (!values.Closed)
            hours.closed = false;
        // Only given values are left by now, so a fault here lies between them, such as a Sunday
        // given both hours and closure.
        if (auto reason = dayFault(hours, day)) {
            merged.Reset << TWeekFault { day, std::move(*reason) };
            hours = {};
        }
    }
    merged.Week = week;
    return merged;
}

QString FormatOpening(const TOfficeWeek &week)
{
    return formatEntries(true, [&week](int day) -> std::optional<QString> {
        const auto &opening = week[size_t(day)].opening;
        return opening ? std::optional(rangeText(*opening)) : std::nullopt;
    });
}

QString FormatBreaks(const TOfficeWeek &week)
{
    return formatEntries(true, [&week](int day) -> std::optional<QString> {
        const auto &breaks = week[size_t(day)].breaks;
        // An unset day is left out of the text, but an empty list joins to an empty string and is
        // written "sam=", so the difference survives reading back.
        if (!breaks)
            return std::nullopt;
        QStringList parts;
        for (const TTimeRange &pause : *breaks)
            parts << rangeText(pause);
        return parts.join(u'+');
    });
}

QString FormatClosed(const TOfficeWeek &week)
{
    return formatEntries(false, [&week](int day) -> std::optional<QString> {
        // Closed days all write the same empty text, so neighbours join: Saturday and Sunday give
        // "sam-dim".
        return week[size_t(day)].closed ? std::optional(QString()) : std::nullopt;
    });
}

QString FormatTime(int minutes)
{
    // The hour is not padded but the minute is: 485 gives "8:05". 1440 gives "24:00", which the
    // time reader accepts.
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString WeekdayAbbreviation(int weekday)
{
    // The index is not checked: it must be from 0 to 6.
    return QLatin1String(Abbreviations[weekday]);
}

QString WeekdayFrenchName(int weekday)
{
    return QLatin1String(Names[weekday]);
}
