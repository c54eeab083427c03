// SPDX-License-Identifier: GPL-3.0-or-later
// The office calendar asked for one week at a time: the file read once (icalendarfile.cpp), its
// events once (icalendarevent.cpp), and each week's instances expanded from them here.
#include "officecalendar.h"

#include "icalendarevent.h"
#include "sysutils.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>

using namespace Ics;

namespace {

// The office's wall clock, for the events' times of other zones.
class OfficeClock {
public:
    OfficeClock() = default;
    explicit OfficeClock(const QTimeZone &zone) : zone(zone) { }

    // The local wall times at which the instance starting at `t` begins and ends, `length`
    // seconds later.
    std::pair<Wall, Wall> localSpan(const icaltimetype &t, qint64 length);

private:
    qint64 momentOf(const icaltimetype &t);
    Wall officeWallOf(qint64 moment);

    QTimeZone zone;
    QTimeZone utc = QTimeZone::utc();
    // UTC offsets, in seconds east, shared by a whole day that no change of offset cuts: by
    // zone and wall-clock day for the events' zones, by UTC day for the office's. A day that
    // a change cuts has none, and each time in it is converted by itself.
    QHash<std::pair<const icaltimezone *, Wall>, std::optional<int>> eventZoneDays;
    QHash<Wall, std::optional<int>> officeZoneDays;
};

std::pair<Wall, Wall> OfficeClock::localSpan(const icaltimetype &t, qint64 length)
{
    if (t.is_date || !t.zone)
        return { wallOf(t), wallOf(t) + length };
    const qint64 begin = momentOf(t);
    return { officeWallOf(begin), officeWallOf(begin + length) };
}

// The moment at which the wall time `t` of its zone comes.
qint64 OfficeClock::momentOf(const icaltimetype &t)
{
    const Wall wall = wallOf(t);
    const auto convert = [&t](Wall at) { return momentIn(t.zone, at); };
    const Wall day = dayOf(wall);
    auto found = eventZoneDays.constFind({ t.zone, day });
    if (found == eventZoneDays.constEnd()) {
        const qint64 first = day - convert(day);
        const qint64 last = day + Day - 1 - convert(day + Day - 1);
        found = eventZoneDays.insert(
            { t.zone, day }, first == last ? std::optional<int>(int(first)) : std::nullopt);
    }
    return found.value() ? wall - *found.value() : convert(wall);
}

// The office's wall time at `moment`.
Wall OfficeClock::officeWallOf(qint64 moment)
{
    const auto offset
        = [this](qint64 at) { return zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(at, utc)); };
    const Wall day = dayOf(moment);
    auto found = officeZoneDays.constFind(day);
    if (found == officeZoneDays.constEnd()) {
        const int first = offset(day);
        found = officeZoneDays.insert(
            day, first == offset(day + Day - 1) ? std::optional<int>(first) : std::nullopt);
    }
    return moment + (found.value() ? *found.value() : offset(moment));
}

// One event's instances put in the days of a week: each once, and none that EXDATE or a
// RECURRENCE-ID took away. Only the instances starting from `from` to `to`, on the event's own
// wall clock, are looked at.
class Placing {
public:
    Placing(const Event &event, Wall weekStart, Wall from, Wall to, OfficeClock &clock,
        TCalendarWeek &week)
        : from(from), to(to), event(event), weekStart(weekStart), clock(clock), week(week)
    {
    }

    // The instance starting at `start`, `length` seconds long.
    void place(const icaltimetype &start, qint64 length);

    const Wall from;
    const Wall to;

private:
    void fill(Wall begin, Wall end);

    const Event &event;
    const Wall weekStart;
    OfficeClock &clock;
    TCalendarWeek &week;
    QSet<qint64> seen; // instance keys (see Event::key())
};

void Placing::place(const icaltimetype &start, qint64 length)
{
    const Wall own = wallOf(start);
    if (own < from || own > to)
        return;
    const qint64 key = event.key(start);
    if (event.isExcluded(start, key) || seen.contains(key))
        return;
    seen.insert(key);
    const auto [begin, end]
        = clock.localSpan(event.shift ? timeAt(own + event.shift, start) : start, length);
    fill(begin, end);
}

// The instance from `begin` to `end` on the local wall clock, on each day it covers; one
// without length on the day it starts.
void Placing::fill(Wall begin, Wall end)
{
    for (int i = 0; i < 7; ++i) {
        const Wall dayStart = weekStart + i * Day;
        const Wall dayEnd = dayStart + Day;
        const bool covers
            = end > begin ? begin < dayEnd && end > dayStart : begin >= dayStart && begin < dayEnd;
        if (!covers)
            continue;
        if (event.allDay) {
            week[size_t(i)].notes.append({ event.summary, event.closes, begin < dayStart });
        } else {
            const int first = int((std::max(begin, dayStart) - dayStart) / 60);
            const int last = int((std::min(end, dayEnd) - dayStart) / 60);
            week[size_t(i)].blocks.append({ first, std::max(first, last), event.summary });
        }
    }
}

// The instances of a rule kept when read, picked for the week without an iterator.
void placeKept(const std::vector<icaltimetype> &kept, qint64 length, Placing &placing)
{
    auto instance = std::lower_bound(kept.begin(), kept.end(), placing.from,
        [](const icaltimetype &t, Wall wall) { return wallOf(t) < wall; });
    for (; instance != kept.end() && wallOf(*instance) <= placing.to; ++instance)
        placing.place(*instance, length);
}

// The rule's iterator made anew, started at `from` when the event begins before it; false when
// libical makes none.
bool restart(Expansion &x, const icalrecurrencetype &rule, const Event &event, Wall from)
{
    x = {};
    x.it.reset(icalrecur_iterator_new(rule, event.start));
    if (!x.it)
        return false;
    if (from > event.first)
        icalrecur_iterator_set_start(x.it.get(), timeAt(from, event.start));
    return true;
}

// The instances kept made to start from `from` and to reach past `to`: those before are let go,
// and the iterator steps on until the rule ends or MaxStepsPerWeek steps were taken.
void stepTo(Expansion &x, Wall from, Wall to)
{
    x.from = from;
    while (!x.kept.empty() && wallOf(x.kept.front()) < from)
        x.kept.pop_front();
    for (int step = 0;
         !x.ended && step < MaxStepsPerWeek && (x.kept.empty() || wallOf(x.kept.back()) <= to);
         ++step) {
        const icaltimetype next = icalrecur_iterator_next(x.it.get());
        if (icaltime_is_null_time(next))
            x.ended = true;
        else if (wallOf(next) >= from)
            x.kept.push_back(next);
    }
}

// The instances of the event's rule `r` in the week.
void placeRule(Event &event, size_t r, Placing &placing)
{
    if (const auto &kept = event.instances[r]) {
        placeKept(*kept, event.length, placing);
        return;
    }
    const icalrecurrencetype &rule = event.rules[r];
    Expansion &x = event.expansions[r];
    if (!icaltime_is_null_time(rule.until) && wallOf(rule.until) < placing.from - Day) {
        x = {};
        return;
    }
    if ((!x.it || placing.from < x.from) && !restart(x, rule, event, placing.from))
        return;
    stepTo(x, placing.from, placing.to);
    for (const icaltimetype &instance : x.kept) {
        if (wallOf(instance) > placing.to)
            break;
        placing.place(instance, event.length);
    }
}

// The instances of `event` in the seven days from `weekStart`: DTSTART, RDATE, then each rule's.
void placeEvent(Event &event, Wall weekStart, OfficeClock &clock, TCalendarWeek &week)
{
    // Wide enough for any two zones' offsets, the longest instance and the instances a
    // RANGE=THISANDFUTURE moved.
    const Wall moved = std::abs(event.shift);
    const Wall from = weekStart - 2 * Day - event.maxLength - moved;
    const Wall to = weekStart + 7 * Day + 2 * Day + moved;
    if (event.last < from || event.first > to)
        return;

    Placing placing(event, weekStart, from, to, clock, week);
    placing.place(event.start, event.length);
    for (const Instance &instance : event.extra)
        placing.place(instance.start, instance.length);
    event.expansions.resize(event.rules.size());
    event.instances.resize(event.rules.size());
    for (size_t r = 0; r < event.rules.size(); ++r)
        placeRule(event, r, placing);
}

void sortDays(TCalendarWeek &week)
{
    for (TCalendarDay &day : week) {
        std::stable_sort(
            day.notes.begin(), day.notes.end(), [](const TCalendarNote &a, const TCalendarNote &b) {
                return std::pair(!a.continued, a.summary) < std::pair(!b.continued, b.summary);
            });
        std::sort(day.blocks.begin(), day.blocks.end(),
            [](const TCalendarBlock &a, const TCalendarBlock &b) {
                return std::tie(a.start, a.end, a.summary) < std::tie(b.start, b.end, b.summary);
            });
    }
}

} // namespace

struct TOfficeCalendar::Data {
    QString path;
    OfficeClock clock;
    std::optional<QByteArray> data; // read from memory instead of the file
    bool read = false;
    QString warning;
    QStringList notices; // of the last week asked for
    std::vector<Calendar> calendars; // the events' time zones live here
    std::vector<Event> events;

    void load();
};

void TOfficeCalendar::Data::load()
{
    read = true;
    QByteArray bytes;
    QString fault;
    if (data) {
        bytes = *data;
        if (bytes.size() > MaxFileSize)
            fault = QStringLiteral("il pèse plus que les %1 Mio admis pour un agenda")
                        .arg(MaxFileSize / (1024 * 1024));
    } else {
        fault = readCalendarFile(path, bytes);
    }
    if (fault.isEmpty()) {
        calendars = parseCalendars(bytes, fault);
        if (fault.isEmpty())
            fault = readEvents(calendars, events);
    }
    if (!fault.isEmpty()) {
        calendars.clear();
        events.clear();
        // A path is shown whole; a text longer than any path the system takes is no name to
        // look for, and only its start is quoted.
        const QString shown = ShownFileName(QDir::toNativeSeparators(path));
        warning
            = FrenchSpacing(QStringLiteral("Le fichier d'agenda %1 est ignoré : %2.")
                                .arg(shown.size() <= PATH_MAX ? QStringLiteral("« %1 »").arg(shown)
                                                              : QuotedExcerpt(shown),
                                    fault));
    }
}

bool TCalendarDay::Closed() const
{
    return std::any_of(
        notes.begin(), notes.end(), [](const TCalendarNote &note) { return note.closed; });
}

TOfficeCalendar::TOfficeCalendar() : d(std::make_unique<Data>()) { }

TOfficeCalendar::TOfficeCalendar(const QString &path, const QTimeZone &zone) : TOfficeCalendar()
{
    d->path = path;
    d->clock = OfficeClock(zone.isValid() ? zone : QTimeZone::utc());
}

TOfficeCalendar TOfficeCalendar::FromData(
    const QByteArray &data, const QString &name, const QTimeZone &zone)
{
    TOfficeCalendar calendar(name, zone);
    calendar.d->data = data;
    return calendar;
}

TOfficeCalendar::TOfficeCalendar(TOfficeCalendar &&) noexcept = default;
TOfficeCalendar &TOfficeCalendar::operator=(TOfficeCalendar &&) noexcept = default;
TOfficeCalendar::~TOfficeCalendar() = default;

QString TOfficeCalendar::Path() const
{
    return d->path;
}

QStringList TOfficeCalendar::Notices() const
{
    return d->notices;
}

QString TOfficeCalendar::Warning()
{
    if (!d->read)
        d->load();
    return d->warning;
}

TCalendarWeek TOfficeCalendar::Week(QDate first)
{
    if (!d->read)
        d->load();
    TCalendarWeek week;
    d->notices.clear();
    if (!first.isValid())
        return week;
    const Wall weekStart = wallOf(first.year(), first.month(), first.day(), 0, 0, 0);
    const QuietErrors quiet;
    for (Event &event : d->events)
        placeEvent(event, weekStart, d->clock, week);
    sortDays(week);
    return week;
}
