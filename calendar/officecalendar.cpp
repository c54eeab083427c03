// SPDX-License-Identifier: GPL-3.0-or-later
// The office calendar asked for one week at a time: the file read once (icalendarfile.cpp), its
// events once (icalendarevent.cpp), and each week's instances expanded from them here.
#include "officecalendar.h"

#include "calendarsource.h"
#include "icalendarevent.h"
#include "sysutils.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <chrono>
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
// wall clock, are looked at; from `ruleFrom` for those of its rules, which all last as long as
// the event.
class Placing {
public:
    Placing(const Event &event, Wall weekStart, Wall from, Wall to, OfficeClock &clock,
        TCalendarWeek &week)
        : from(from), ruleFrom(std::max(from, weekStart - 2 * Day - event.length)), to(to),
          event(event), weekStart(weekStart), clock(clock), week(week)
    {
    }

    // The instance starting at `start`, `length` seconds long.
    void place(const icaltimetype &start, qint64 length);
    // An instance of a rule, starting at `wall` on the event's own clock.
    void place(Wall wall) { place(timeAt(wall, event.start), event.length); }

    const Wall from;
    const Wall ruleFrom;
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

// What a rule could not place in the week.
enum class LeftOut {
    Nothing,
    TooMany, // more candidates than MaxCandidatesPerWeek
    Unknown, // instances past a COUNT too long to be counted
};

// The instances of a rule kept when read, picked for the week without an iterator.
void placeKept(const std::vector<Wall> &kept, Placing &placing)
{
    auto instance = std::lower_bound(kept.begin(), kept.end(), placing.ruleFrom);
    for (; instance != kept.end() && *instance <= placing.to; ++instance)
        placing.place(*instance);
}

// The instances of a plain rule, counted from DTSTART without libical.
LeftOut placePlain(const Event &event, const RuleReach &reach, Placing &placing)
{
    const Wall start = wallOf(event.start);
    const Wall low = std::max(placing.ruleFrom, start);
    const Wall high = std::min(placing.to, reach.end);
    if (high < low)
        return LeftOut::Nothing;
    const qint64 first = (low - start + reach.step - 1) / reach.step;
    const qint64 last = (high - start) / reach.step;
    if (last - first + 1 > MaxCandidatesPerWeek)
        return LeftOut::TooMany;
    for (qint64 k = first; k <= last; ++k)
        placing.place(start + k * reach.step);
    return LeftOut::Nothing;
}

// The seconds from one period of the rule to the next, at the least; those of a month and of
// a year taken short.
qint64 periodOf(const icalrecurrencetype &rule)
{
    const qint64 interval = std::max<qint64>(1, rule.interval);
    if (const qint64 seconds = frequencySeconds(rule.freq))
        return seconds * interval;
    return (rule.freq == ICAL_MONTHLY_RECURRENCE ? 28 : 365) * Day * interval;
}

// The rule's iterator made anew, started at `from` when the event begins before it, and given
// nothing past `horizon`; false when libical makes none.
bool restart(Expansion &x, icalrecurrencetype rule, const Event &event, const RuleReach &reach,
    Wall from, Wall horizon)
{
    x = {};
    x.from = from;
    x.horizon = std::min(reach.end, reach.known);
    if (horizon < x.horizon) {
        rule.until = timeAt(horizon, event.start);
        x.horizon = horizon;
    }
    x.it.reset(icalrecur_iterator_new(rule, event.start));
    if (!x.it) {
        // Not asked again for the weeks after: libical may have looked for years to say so.
        x.ended = true;
        return false;
    }
    if (from > wallOf(event.start))
        icalrecur_iterator_set_start(x.it.get(), timeAt(from, event.start));
    return true;
}

// The instances kept made to start from `from` and to reach past `to`: those before are let go,
// and the iterator steps on until the rule ends; false when that makes more than
// MaxCandidatesPerWeek instances from `from` on, whether kept from the week before or not, so
// that a week costs the same asked alone or after another; or when libical gives four times
// as many before `from`.
bool stepTo(Expansion &x, Wall from, Wall to)
{
    x.from = from;
    while (!x.kept.empty() && x.kept.front() < from)
        x.kept.pop_front();
    for (int step = 0; !x.ended && (x.kept.empty() || x.kept.back() <= to); ++step) {
        if (qsizetype(x.kept.size()) > MaxCandidatesPerWeek || step == 4 * MaxCandidatesPerWeek)
            return false;
        const icaltimetype next = icalrecur_iterator_next(x.it.get());
        if (icaltime_is_null_time(next))
            x.ended = true;
        else if (const Wall wall = wallOf(next); wall >= from)
            x.kept.push_back(wall);
    }
    return true;
}

// The instances of a rule only libical can step, through the iterator kept from week to week.
LeftOut placeStepped(Event &event, size_t r, Placing &placing)
{
    const icalrecurrencetype &rule = event.rules[r];
    const RuleReach &reach = event.reaches[r];
    Expansion &x = event.expansions[r];
    const Wall from = placing.ruleFrom;
    const Wall to = placing.to;
    if (reach.end < from) {
        x = {};
        return LeftOut::Nothing;
    }
    if (reach.known < from) {
        x = {};
        return LeftOut::Unknown;
    }
    // libical looks at every period in turn: a rule every second has far too many to look at
    // in a week, whatever its BY parts let through.
    const qint64 period = periodOf(rule);
    if ((to - from) / period > MaxCandidatesPerWeek) {
        x = {};
        return LeftOut::TooMany;
    }
    // An iterator that libical could not make is not asked for again.
    const bool pastHorizon = x.horizon < std::min(reach.end, reach.known) && to > x.horizon;
    if (!x.it ? !x.ended : from < x.from || pastHorizon) {
        // As far past the week as the candidates of a week allow, and a year at most: the
        // weeks after go on with the same iterator.
        const qint64 ahead
            = std::clamp<qint64>(MaxCandidatesPerWeek * period - (to - from), 0, 366 * Day);
        if (!restart(x, rule, event, reach, from, to + ahead))
            return LeftOut::Nothing;
    }
    if (!x.it)
        return LeftOut::Nothing;
    if (!stepTo(x, from, to))
        return LeftOut::TooMany;
    for (const Wall instance : x.kept) {
        if (instance > to)
            break;
        placing.place(instance);
    }
    return to > reach.known ? LeftOut::Unknown : LeftOut::Nothing;
}

// The instances of the event's rule `r` in the week.
LeftOut placeRule(Event &event, size_t r, Placing &placing)
{
    const RuleReach &reach = event.reaches[r];
    if (reach.never)
        return LeftOut::Nothing;
    if (const auto &kept = event.instances[r]) {
        placeKept(*kept, placing);
        return LeftOut::Nothing;
    }
    if (reach.step > 0)
        return placePlain(event, reach, placing);
    return placeStepped(event, r, placing);
}

// Why a rule of `event` is left out of the week, as a notice; the same words every week, so
// that a run of many weeks says it once.
QString leftOutNotice(const Event &event, LeftOut why, const RuleReach &reach)
{
    const QString named = QStringLiteral("L'événement %1, à la ligne %2,")
                              .arg(quoted(event.summary))
                              .arg(event.line);
    if (why == LeftOut::TooMany)
        return FrenchSpacing(named
            + QStringLiteral(" se répète trop souvent pour être imprimé : il manque aux semaines "
                             "où il tombe."));
    using namespace std::chrono;
    const year_month_day known { sys_days { days(dayOf(reach.known) / Day) } };
    const QDate last(int(known.year()), int(unsigned(known.month())), int(unsigned(known.day())));
    return FrenchSpacing(named
        + QStringLiteral(" compte trop d'occurrences (COUNT) pour que la fin de sa série soit "
                         "calculée : ses occurrences d'après le %1 ne sont pas imprimées.")
              .arg(QLocale(QLocale::French).toString(last, QStringLiteral("d MMMM yyyy"))));
}

// The instances of `event` in the seven days from `weekStart`: DTSTART, RDATE, then each rule's;
// why a rule left some out, in `notices`.
void placeEvent(
    Event &event, Wall weekStart, OfficeClock &clock, TCalendarWeek &week, QStringList &notices)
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
    event.reaches.resize(event.rules.size());
    for (size_t r = 0; r < event.rules.size(); ++r) {
        if (const LeftOut why = placeRule(event, r, placing); why != LeftOut::Nothing) {
            const QString notice = leftOutNotice(event, why, event.reaches[r]);
            if (!notices.contains(notice))
                notices << notice;
        }
    }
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
        // A calendar read from a server is named by its address, which is no file.
        const QString sentence = IsCalendarAddress(path)
            ? QStringLiteral("Le calendrier %1 est ignoré : %2.")
            : QStringLiteral("Le fichier d'agenda %1 est ignoré : %2.");
        warning = FrenchSpacing(sentence.arg(
            shown.size() <= PATH_MAX ? QStringLiteral("« %1 »").arg(shown) : QuotedExcerpt(shown),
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
        placeEvent(event, weekStart, d->clock, week, d->notices);
    // A file written to stop the program leaves out a thousand events: the office reads the
    // first few by name, not a thousand messages.
    constexpr qsizetype Named = 5;
    if (d->notices.size() > Named) {
        d->notices.resize(Named);
        d->notices << FrenchSpacing(
            QStringLiteral("D'autres événements de l'agenda sont omis pour les mêmes raisons."));
    }
    sortDays(week);
    return week;
}
