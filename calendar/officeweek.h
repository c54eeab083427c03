// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

// The office's own week: opening hours, breaks and closed days per weekday, written in one
// notation in the settings file and on the command line:
//   opening  lun-ven=8:00-19:00,sam=9:00-12:00
//   breaks   lun-ven=12:30-14:00,mer=12:00-13:00+16:00-16:30,sam=
//   closed   dim,mer
// Days are French abbreviations (lun mar mer jeu ven sam dim) or ranges of them ("lun-ven");
// times are H, H:MM or HhMM. A weekday that no value names keeps the plain sheet.

// A stretch of a day, in minutes from midnight; from < to, to at most 24:00.
struct TTimeRange {
    int from = 0;
    int to = 0;
    bool operator==(const TTimeRange &) const = default;
};

// What one weekday's column shows.
struct TWeekdayHours {
    // Unset: twelve hour rows from the column's first hour.
    std::optional<TTimeRange> opening;
    // Unset: the 12 h and 13 h rows shaded; empty: no break at all.
    std::optional<QList<TTimeRange>> breaks;
    bool closed = false;
    bool operator==(const TWeekdayHours &) const = default;
};

// Monday first, as ISO 8601 and French calendars count.
using TOfficeWeek = std::array<TWeekdayHours, 7>;

// One value read from its text: what it says of each weekday it names, or why it cannot be read.
template<typename T> struct TWeekdayValues {
    std::array<std::optional<T>, 7> days;
    QString error; // empty when the text was read
};

TWeekdayValues<TTimeRange> ParseOpening(const QString &text);
TWeekdayValues<QList<TTimeRange>> ParseBreaks(const QString &text);
TWeekdayValues<bool> ParseClosed(const QString &text);

// Each weekday takes what the value says of it; a weekday it does not name loses that value.
void SetOpening(TOfficeWeek &week, const TWeekdayValues<TTimeRange> &opening);
void SetBreaks(TOfficeWeek &week, const TWeekdayValues<QList<TTimeRange>> &breaks);
void SetClosed(TOfficeWeek &week, const TWeekdayValues<bool> &closed);

// The three values of the office's week as one source gives them (the settings file, the
// command line); unset: that source does not give it.
struct TOfficeWeekValues {
    std::optional<TWeekdayValues<TTimeRange>> Opening;
    std::optional<TWeekdayValues<QList<TTimeRange>>> Breaks;
    std::optional<TWeekdayValues<bool>> Closed;

    bool Given() const { return Opening || Breaks || Closed; }
};

// A weekday (0 = Monday) whose values contradict each other, and the contradiction as a French
// phrase naming the day (a break outside the opening hours, a closed day given hours).
struct TWeekFault {
    int Day = 0;
    QString Reason;
};
// The first weekday whose values contradict each other; nothing when none does.
std::optional<TWeekFault> FindWeekFault(const TOfficeWeek &week);

// What MergeOfficeWeek made: the week, and each weekday given its plain column back, with why.
struct TMergedWeek {
    TOfficeWeek Week;
    QList<TWeekFault> Reset;
};
// `values` put in place of `week`'s own. Where a weekday's values then contradict each other,
// the values `values` gives win: the day drops its own others; if the given ones still
// contradict each other, the day gets its plain column back and is listed in Reset.
TMergedWeek MergeOfficeWeek(TOfficeWeek week, const TOfficeWeekValues &values);

// The values in the notation that the parsers read back, consecutive equal days joined into a
// range; empty when no weekday sets the value.
QString FormatOpening(const TOfficeWeek &week);
QString FormatBreaks(const TOfficeWeek &week);
QString FormatClosed(const TOfficeWeek &week);
// A time as the notation writes it: "8:00", "12:30".
QString FormatTime(int minutes);

// The weekday's abbreviation in the notation ("lun") and its full French name ("lundi").
QString WeekdayAbbreviation(int weekday);
QString WeekdayFrenchName(int weekday);
