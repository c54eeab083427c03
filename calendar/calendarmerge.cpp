// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendarmerge.h"

#include <algorithm>
#include <tuple>
#include <utility>

TCalendarWeek MergeCalendarWeeks(const QList<TCalendarWeek> &weeks)
{
    TCalendarWeek merged;
    for (const TCalendarWeek &week : weeks) {
        for (size_t day = 0; day < merged.size(); ++day) {
            merged[day].notes << week[day].notes;
            merged[day].blocks << week[day].blocks;
        }
    }
    // Stable: equal notes keep the order of the calendars given, as a file keeps its own.
    for (TCalendarDay &day : merged) {
        std::stable_sort(
            day.notes.begin(), day.notes.end(), [](const TCalendarNote &a, const TCalendarNote &b) {
                return std::pair(!a.continued, a.summary) < std::pair(!b.continued, b.summary);
            });
        std::stable_sort(day.blocks.begin(), day.blocks.end(),
            [](const TCalendarBlock &a, const TCalendarBlock &b) {
                return std::tie(a.start, a.end, a.summary) < std::tie(b.start, b.end, b.summary);
            });
    }
    return merged;
}
