// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An event of the office calendar as read from its file, on its own wall clock: what the reader
// of the events makes and the weeks expand. Shared by the office calendar's own sources only.

#include "icalendarfile.h"

#include <QSet>
#include <QString>
#include <algorithm>
#include <chrono>
#include <deque>
#include <libical/ical.h>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace Ics {

// Seconds since 1970-01-01 0:00 on some wall clock, counted as if it were UTC: on the local wall
// clock every day is 86,400 of them, whatever the daylight-saving changes, so days are cut by
// plain arithmetic.
using Wall = qint64;
constexpr Wall Day = 86400;
constexpr Wall Unbounded = std::numeric_limits<Wall>::max() / 4;

// What one event may cost a week: a rule examines at most this many candidate instances to
// fill it (a rule every five minutes over the days a week looks at is some 3,200), else it is
// left out of the week with a notice. An office's rule never comes near.
constexpr int MaxCandidatesPerWeek = 4000;
// A COUNT with BY parts is stepped through this far when read; past it, a rule whose pattern
// repeats is counted to its end, any other ends unknown there.
constexpr int MaxCountSteps = 20000;
// A rule with a COUNT up to this is stepped through once, when read, and its instances kept:
// each week then picks its own without a libical iterator of its own...
constexpr int MaxKeptInstances = 1000;
// ...as long as the whole file keeps no more than this many.
constexpr qint64 MaxKeptInFile = 200000;
// More events than any office's years of calendar: past it, the file is refused.
constexpr qsizetype MaxEvents = 100000;

inline Wall wallOf(int y, int m, int d, int h, int mi, int s)
{
    using namespace std::chrono;
    const sys_days days { year(y) / month(unsigned(std::clamp(m, 1, 12)))
        / day(unsigned(std::clamp(d, 1, 31))) };
    return Wall(days.time_since_epoch().count()) * Day + h * 3600 + mi * 60 + s;
}

inline Wall wallOf(const icaltimetype &t)
{
    return t.is_date ? wallOf(t.year, t.month, t.day, 0, 0, 0)
                     : wallOf(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

inline Wall dayOf(Wall wall)
{
    return (wall >= 0 ? wall / Day : (wall - Day + 1) / Day) * Day;
}

// The wall time `wall` as a time like `like` (its zone, date or date-time).
inline icaltimetype timeAt(Wall wall, const icaltimetype &like)
{
    using namespace std::chrono;
    const sys_days days { std::chrono::days(dayOf(wall) / Day) };
    const year_month_day date(days);
    const Wall rest = wall - dayOf(wall);
    icaltimetype t = like;
    t.year = int(date.year());
    t.month = int(unsigned(date.month()));
    t.day = int(unsigned(date.day()));
    t.hour = t.is_date ? 0 : int(rest / 3600);
    t.minute = t.is_date ? 0 : int(rest / 60 % 60);
    t.second = t.is_date ? 0 : int(rest % 60);
    return t;
}

struct Instance {
    icaltimetype start;
    qint64 length; // seconds; whole days for an all-day event
};

struct IteratorFree {
    void operator()(icalrecur_iterator *it) const { icalrecur_iterator_free(it); }
};

// One rule's instances as the weeks asked for go forward. libical's iterator is costly to make
// (a calendar object per rule), so it is kept from one week to the next, with the instances it
// gave that the next week may need again; a week before the last one starts it anew. It is
// made with an UNTIL no later than `horizon`: libical looks for a rule's next instance as far
// as it must, years of seconds for a rule that matches rarely, and stops only at UNTIL.
struct Expansion {
    std::unique_ptr<icalrecur_iterator, IteratorFree> it;
    Wall from = 0; // the earliest start the instances kept may have
    Wall horizon = 0; // the iterator gives nothing later
    std::deque<Wall> kept; // from `from` on, in order
    bool ended = false;
};

// What is known of a rule's reach when read.
struct RuleReach {
    // The seconds between two instances of a rule without BY parts, counted on the wall clock
    // as libical steps them; 0 for any other rule, which only libical can step.
    qint64 step = 0;
    // The start of its last instance, on the event's own clock; Unbounded without an end or
    // with one not counted.
    Wall end = Unbounded;
    // Where a COUNT too long to be counted was left: its instances later than this are unknown.
    Wall known = Unbounded;
    // It can give no instance: a BYSETPOS beyond what its period holds, a day no year has.
    bool never = false;
};

struct Event {
    QString summary;
    int line = 0;
    bool allDay = false;
    bool closes = false;
    icaltimetype start {}; // zone: its own; none for a date or a floating time
    qint64 length = 0;
    qint64 maxLength = 0; // of every instance, RDATE periods included
    std::vector<icalrecurrencetype> rules;
    std::vector<Expansion> expansions; // one per rule
    std::vector<RuleReach> reaches; // one per rule
    // One per rule: the start of every instance in order when the rule's COUNT was short enough
    // to keep them (see MaxKeptInstances); else nothing, and the rule is expanded week by week.
    // Kept as wall times: an instance is its start's zone and kind at that time.
    std::vector<std::optional<std::vector<Wall>>> instances;
    std::vector<Instance> extra; // RDATE
    QSet<qint64> excluded; // instance keys (see key())
    QSet<Wall> excludedDays; // EXDATE given as a date for a timed event
    // Bounds of every instance's start, on the event's own wall clock.
    Wall first = 0;
    Wall last = 0;
    // A RECURRENCE-ID with RANGE=THISANDFUTURE hands the instances from there on to another
    // event: this one keeps those before `until`; the other one, a copy of the series, those
    // from `first` on, each moved by `shift` seconds on the wall clock as its first was moved.
    Wall until = Unbounded;
    qint64 shift = 0;

    // `t` on the event's own clock: a time of another zone converted to the event's, a floating
    // time taken as one of it. The rule's instances are on it; RDATE, EXDATE and RECURRENCE-ID
    // are taken to it when read, so that instances compare without a conversion each.
    icaltimetype onOwnClock(icaltimetype t) const
    {
        if (!t.is_date && start.zone && t.zone && t.zone != start.zone)
            t = icaltime_convert_to_zone(t, const_cast<icaltimezone *>(start.zone));
        return t;
    }
    // What identifies an instance on the event's own clock, for EXDATE and RECURRENCE-ID: its
    // wall time, or its day when it lasts all day.
    qint64 key(const icaltimetype &t) const { return allDay ? dayOf(wallOf(t)) : wallOf(t); }
    void exclude(const icaltimetype &t)
    {
        if (t.is_date && !allDay)
            excludedDays.insert(wallOf(t));
        else
            excluded.insert(key(onOwnClock(t)));
    }
    // `key` is key(t).
    bool isExcluded(const icaltimetype &t, qint64 key) const
    {
        return excluded.contains(key) || excludedDays.contains(dayOf(wallOf(t)))
            || wallOf(t) < first || wallOf(t) >= until;
    }
};

// The events of the calendars into `events`, in the file's order, the cancelled ones left out
// and the instances that RECURRENCE-ID events replace excluded from their series; or why the
// file is refused, empty when it was read.
QString readEvents(const std::vector<Calendar> &calendars, std::vector<Event> &events);

// The moment at which the wall time `wall` comes in `zone`. A time that a change of offset
// skips is read with the offset before the gap, a time it repeats at its first coming (RFC 5545,
// 3.3.5).
qint64 momentIn(const icaltimezone *zone, Wall wall);

// The seconds of one period of a rule's frequency on the wall clock, for the frequencies whose
// periods all last the same; 0 for months and years.
qint64 frequencySeconds(icalrecurrencetype_frequency frequency);

} // namespace Ics
