// SPDX-License-Identifier: GPL-3.0-or-later
#include "officecalendar.h"

#include "icalendarfile.h"
#include "sysutils.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <deque>
#include <libical/ical.h>
#include <limits>
#include <vector>

using namespace Ics;

namespace {

// Seconds since 1970-01-01 0:00 on some wall clock, counted as if it were UTC: on the local wall
// clock every day is 86,400 of them, whatever the daylight-saving changes, so days are cut by
// plain arithmetic.
using Wall = qint64;
constexpr Wall Day = 86400;
constexpr Wall Unbounded = std::numeric_limits<Wall>::max() / 4;

// A recurrence stops stepping here for one week; and a COUNT is followed this far when read.
constexpr int MaxStepsPerWeek = 20000;
constexpr int MaxCountSteps = 100000;
// A rule with a COUNT up to this is stepped through once, when read, and its instances kept:
// each week then picks its own without a libical iterator of its own.
constexpr int MaxKeptInstances = 1000;

Wall wallOf(int y, int m, int d, int h, int mi, int s)
{
    using namespace std::chrono;
    const sys_days days { year(y) / month(unsigned(std::clamp(m, 1, 12)))
        / day(unsigned(std::clamp(d, 1, 31))) };
    return Wall(days.time_since_epoch().count()) * Day + h * 3600 + mi * 60 + s;
}

Wall wallOf(const icaltimetype &t)
{
    return t.is_date ? wallOf(t.year, t.month, t.day, 0, 0, 0)
                     : wallOf(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

Wall dayOf(Wall wall)
{
    return (wall >= 0 ? wall / Day : (wall - Day + 1) / Day) * Day;
}

// The wall time `wall` as a time like `like` (its zone, date or date-time).
icaltimetype timeAt(Wall wall, const icaltimetype &like)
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
// gave that the next week may need again; a week before the last one starts it anew.
struct Expansion {
    std::unique_ptr<icalrecur_iterator, IteratorFree> it;
    Wall from = 0; // the earliest start the instances kept may have
    std::deque<icaltimetype> kept; // from `from` on, in order
    bool ended = false;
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
    // One per rule: every instance in order when the rule's COUNT was short enough to keep
    // them (see MaxKeptInstances); else nothing, and the rule is expanded week by week.
    std::vector<std::optional<std::vector<icaltimetype>>> instances;
    std::vector<Instance> extra; // RDATE
    QSet<qint64> excluded; // instance keys (see key())
    QSet<Wall> excludedDays; // EXDATE given as a date for a timed event
    // Bounds of every instance's start, on the event's own wall clock.
    Wall first = 0;
    Wall last = 0;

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
        return excluded.contains(key) || excludedDays.contains(dayOf(wallOf(t)));
    }
};

QString simplified(const char *text)
{
    return QString::fromUtf8(text ? text : "").simplified();
}

// Letters without case or accents, for comparing words.
QString folded(const QString &text)
{
    return FoldedName(text).trimmed();
}

// The closing rule of the header.
bool closesDays(icalcomponent *event)
{
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_CATEGORIES_PROPERTY)) {
        const QString category = folded(simplified(icalproperty_get_categories(p)));
        if (category == u"ferme" || category == u"fermeture" || category == u"closed")
            return true;
    }
    if (icalcomponent_get_status(event) == ICAL_STATUS_TENTATIVE)
        return false;
    for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(event, ICAL_X_PROPERTY)) {
        if (qstricmp(icalproperty_get_x_name(p), "X-MICROSOFT-CDO-BUSYSTATUS") == 0) {
            const QByteArray status = QByteArray(icalproperty_get_x(p)).trimmed().toUpper();
            if (status == "FREE" || status == "TENTATIVE")
                return false;
        }
    }
    icalproperty *transp = icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY);
    return !transp || icalproperty_get_transp(transp) != ICAL_TRANSP_TRANSPARENT;
}

class EventReader {
public:
    explicit EventReader(icalcomponent *calendar) : calendar(calendar) { }

    // The event that a VEVENT describes, or false and a fault naming its line.
    bool read(icalcomponent *component, int line, Event &event, QString &fault)
    {
        event.line = line;
        event.summary = simplified(icalcomponent_get_summary(component));
        const auto failed = [&](const QString &why) {
            fault = atLine(event.line) + why;
            return false;
        };
        const auto time = [&](icalproperty *p, icaltimetype t) -> std::optional<icaltimetype> {
            if (t.is_date || icaltime_is_utc(t))
                return t;
            icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
            if (!tzid)
                return t;
            const char *name = icalparameter_get_tzid(tzid);
            if (const icaltimezone *zone = zoneNamed(name ? name : "")) {
                t.zone = zone;
                return t;
            }
            failed(QStringLiteral("l'événement %1 se rapporte au fuseau horaire %2, ni décrit "
                                  "dans le fichier (VTIMEZONE) ni connu du système")
                       .arg(quoted(event.summary), quoted(simplified(name))));
            return std::nullopt;
        };

        icalproperty *dtstart = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
        icalproperty *recurrenceId
            = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
        icalproperty *startProperty = dtstart ? dtstart : recurrenceId;
        if (!startProperty)
            return failed(QStringLiteral("l'événement %1 n'a pas de début (DTSTART)")
                              .arg(quoted(event.summary)));
        const auto start = time(startProperty,
            dtstart ? icalproperty_get_dtstart(dtstart)
                    : icalproperty_get_recurrenceid(recurrenceId));
        if (!start)
            return false;
        if (icaltime_is_null_time(*start) || !icaltime_is_valid_time(*start))
            return failed(QStringLiteral("l'événement %1 n'a pas de début lisible (DTSTART)")
                              .arg(quoted(event.summary)));
        event.start = *start;
        event.allDay = start->is_date;

        // The length: DTEND, else DURATION, else a day for a date and nothing for a time.
        if (icalproperty *dtend
            = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY)) {
            const auto end = time(dtend, icalproperty_get_dtend(dtend));
            if (!end)
                return false;
            event.length = lengthBetween(event.start, *end);
        } else if (icalproperty *duration
            = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY)) {
            event.length = icaldurationtype_as_int(icalproperty_get_duration(duration));
        } else {
            event.length = event.allDay ? Day : 0;
        }
        if (event.allDay) {
            // Some programs end a one-day event on its own date.
            event.length = std::max<qint64>(Day, (event.length + Day - 1) / Day * Day);
        } else if (event.length < 0) {
            return failed(QStringLiteral("l'événement %1 finit avant de commencer")
                              .arg(quoted(event.summary)));
        }
        event.maxLength = event.length;
        event.closes = event.allDay && closesDays(component);

        for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY)) {
            icalrecurrencetype rule = icalproperty_get_rrule(p);
            if (rule.freq != ICAL_NO_RECURRENCE)
                event.rules.push_back(rule);
        }
        for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
            Instance instance { value.time, event.length };
            if (icaltime_is_null_time(value.time)) {
                instance.start = value.period.start;
                if (!icaltime_is_null_time(value.period.end))
                    instance.length = -1; // from the end, once the start has its zone
                else
                    instance.length = icaldurationtype_as_int(value.period.duration);
            }
            const auto start = time(p, instance.start);
            if (!start)
                return false;
            if (icaltime_is_null_time(*start) || !icaltime_is_valid_time(*start))
                continue;
            instance.start = *start;
            if (instance.length < 0) {
                icaltimetype end = value.period.end;
                end.zone = start->zone;
                instance.length = std::max<qint64>(0, lengthBetween(instance.start, end));
            }
            event.maxLength = std::max(event.maxLength, instance.length);
            instance.start = event.onOwnClock(instance.start);
            event.extra.push_back(instance);
        }
        for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
            const auto excluded = time(p, icalproperty_get_exdate(p));
            if (!excluded)
                return false;
            event.exclude(*excluded);
        }
        boundCounts(event);
        bound(event);
        return true;
    }

    // The instance that a RECURRENCE-ID event replaces, as its master counts instances.
    std::optional<icaltimetype> replaced(icalcomponent *component, int line, QString &fault)
    {
        icalproperty *p = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
        if (!p)
            return std::nullopt;
        icaltimetype t = icalproperty_get_recurrenceid(p);
        if (icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
            tzid && !t.is_date && !icaltime_is_utc(t)) {
            const char *name = icalparameter_get_tzid(tzid);
            t.zone = zoneNamed(name ? name : "");
            if (!t.zone) {
                fault = atLine(line)
                    + QStringLiteral("le fuseau horaire %1 n'est ni décrit dans le fichier "
                                     "(VTIMEZONE) ni connu du système")
                          .arg(quoted(simplified(name)));
                return std::nullopt;
            }
        }
        return t;
    }

private:
    const icaltimezone *zoneNamed(const char *name)
    {
        const QByteArray key(name);
        if (const auto found = zones.constFind(key); found != zones.constEnd())
            return found.value();
        const icaltimezone *zone = icalcomponent_get_timezone(calendar, name);
        if (!zone && *name)
            zone = icaltimezone_get_builtin_timezone(name);
        if (!zone && *name)
            zone = icaltimezone_get_builtin_timezone_from_tzid(name);
        zones.insert(key, zone);
        return zone;
    }

    // Seconds from one time to another: elapsed when both have a zone, on the wall clock when
    // both float.
    static qint64 lengthBetween(const icaltimetype &from, icaltimetype to)
    {
        if (from.is_date || to.is_date || !from.zone || !to.zone) {
            if (!to.zone || to.is_date || from.is_date)
                return wallOf(to) - wallOf(from);
            to = icaltime_convert_to_zone(to, const_cast<icaltimezone *>(from.zone));
            return wallOf(to) - wallOf(from);
        }
        return qint64(icaltime_as_timet_with_zone(to, to.zone))
            - qint64(icaltime_as_timet_with_zone(from, from.zone));
    }

    // A rule with COUNT cannot be started in the middle; one with its last instance as UNTIL
    // gives the same instances and can.
    static void boundCounts(Event &event)
    {
        event.instances.resize(event.rules.size());
        for (size_t r = 0; r < event.rules.size(); ++r) {
            icalrecurrencetype &rule = event.rules[r];
            if (rule.count <= 0)
                continue;
            icalrecur_iterator *it = icalrecur_iterator_new(rule, event.start);
            std::optional<std::vector<icaltimetype>> &kept = event.instances[r];
            if (it && rule.count <= MaxKeptInstances)
                kept.emplace().reserve(size_t(rule.count));
            icaltimetype last = icaltime_null_time();
            for (int step = 0; it && step < std::min(rule.count, MaxCountSteps); ++step) {
                const icaltimetype next = icalrecur_iterator_next(it);
                if (icaltime_is_null_time(next))
                    break;
                last = next;
                if (kept)
                    kept->push_back(next);
            }
            if (it)
                icalrecur_iterator_free(it);
            rule.count = 0;
            rule.until = icaltime_is_null_time(last) ? event.start : last;
        }
    }

    static void bound(Event &event)
    {
        event.first = wallOf(event.start);
        event.last = event.first;
        for (const icalrecurrencetype &rule : event.rules) {
            event.last = icaltime_is_null_time(rule.until)
                ? Unbounded
                : std::max(event.last, wallOf(rule.until));
        }
        for (const Instance &instance : event.extra) {
            event.first = std::min(event.first, wallOf(instance.start));
            event.last = std::max(event.last, wallOf(instance.start));
        }
    }

    icalcomponent *calendar;
    QHash<QByteArray, const icaltimezone *> zones;
};

} // namespace

struct TOfficeCalendar::Data {
    QString path;
    QTimeZone zone;
    QTimeZone utc = QTimeZone::utc();
    std::optional<QByteArray> data; // read from memory instead of the file
    bool read = false;
    QString warning;
    std::vector<Calendar> calendars; // the events' time zones live here
    std::vector<Event> events;

    void load();
    QString readEvents();
    std::pair<Wall, Wall> localSpan(const icaltimetype &t, qint64 length);

    // UTC offsets, in seconds east, shared by a whole day that no change of offset cuts: by
    // zone and wall-clock day for the events' zones, by UTC day for the office's. A day that
    // a change cuts has none, and each time in it is converted by itself.
    QHash<std::pair<const icaltimezone *, Wall>, std::optional<int>> eventZoneDays;
    QHash<Wall, std::optional<int>> officeZoneDays;
    qint64 momentOf(const icaltimetype &t);
    Wall officeWallOf(qint64 moment);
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
            fault = readEvents();
    }
    if (!fault.isEmpty()) {
        calendars.clear();
        events.clear();
        warning = FrenchSpacing(QStringLiteral("Le fichier d'agenda « %1 » est ignoré : %2.")
                                    .arg(QDir::toNativeSeparators(path), fault));
    }
}

QString TOfficeCalendar::Data::readEvents()
{
    const QuietErrors quiet;
    struct Replacement {
        QByteArray uid;
        icaltimetype instance;
    };
    std::vector<Replacement> replacements;
    QHash<QByteArray, qsizetype> masters;
    QString fault;
    for (const Calendar &calendar : calendars) {
        icalcomponent *root = calendar.root.get();
        if (icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT)
            continue;
        EventReader reader(root);
        const QByteArray calendarKey = QByteArray::number(quintptr(root)) + ' ';
        size_t index = 0;
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT), ++index) {
            // libical keeps the events in the file's order.
            const int line = index < calendar.eventLines.size() ? calendar.eventLines[index] : 0;
            const QByteArray uid = calendarKey + QByteArray(icalcomponent_get_uid(c));
            const std::optional<icaltimetype> replaced = reader.replaced(c, line, fault);
            if (!fault.isEmpty())
                return fault;
            if (replaced)
                replacements.push_back({ uid, *replaced });
            if (icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED)
                continue;
            Event event;
            if (!reader.read(c, line, event, fault))
                return fault;
            if (!replaced && icalcomponent_get_uid(c))
                masters.insert(uid, qsizetype(events.size()));
            events.push_back(std::move(event));
        }
    }
    for (const Replacement &r : replacements) {
        if (const auto master = masters.constFind(r.uid); master != masters.constEnd())
            events[size_t(master.value())].exclude(r.instance);
    }
    return {};
}

// The local wall times at which the instance starting at `t` begins and ends, `length` seconds
// later.
std::pair<Wall, Wall> TOfficeCalendar::Data::localSpan(const icaltimetype &t, qint64 length)
{
    if (t.is_date || !t.zone)
        return { wallOf(t), wallOf(t) + length };
    const qint64 begin = momentOf(t);
    return { officeWallOf(begin), officeWallOf(begin + length) };
}

// The moment at which the wall time `t` of its zone comes.
qint64 TOfficeCalendar::Data::momentOf(const icaltimetype &t)
{
    const Wall wall = wallOf(t);
    const auto convert
        = [&t](Wall at) { return qint64(icaltime_as_timet_with_zone(timeAt(at, t), t.zone)); };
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
Wall TOfficeCalendar::Data::officeWallOf(qint64 moment)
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

bool TCalendarDay::Closed() const
{
    return std::any_of(
        notes.begin(), notes.end(), [](const TCalendarNote &note) { return note.closed; });
}

TOfficeCalendar::TOfficeCalendar() : d(std::make_unique<Data>()) { }

TOfficeCalendar::TOfficeCalendar(const QString &path, const QTimeZone &zone) : TOfficeCalendar()
{
    d->path = path;
    d->zone = zone.isValid() ? zone : QTimeZone::utc();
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
    if (!first.isValid())
        return week;
    const Wall weekStart = wallOf(first.year(), first.month(), first.day(), 0, 0, 0);
    const Wall weekEnd = weekStart + 7 * Day;

    const QuietErrors quiet;
    for (Event &event : d->events) {
        // Wide enough for any two zones' offsets and the longest instance.
        const Wall from = weekStart - 2 * Day - event.maxLength;
        const Wall to = weekEnd + 2 * Day;
        if (event.last < from || event.first > to)
            continue;

        QSet<qint64> seen;
        const auto place = [&](const icaltimetype &start, qint64 length) {
            const Wall own = wallOf(start);
            if (own < from || own > to)
                return;
            const qint64 key = event.key(start);
            if (event.isExcluded(start, key) || seen.contains(key))
                return;
            seen.insert(key);
            const auto [begin, end] = d->localSpan(start, length);
            for (int i = 0; i < 7; ++i) {
                const Wall dayStart = weekStart + i * Day;
                const Wall dayEnd = dayStart + Day;
                const bool covers = end > begin ? begin < dayEnd && end > dayStart
                                                : begin >= dayStart && begin < dayEnd;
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
        };

        place(event.start, event.length);
        for (const Instance &instance : event.extra)
            place(instance.start, instance.length);
        event.expansions.resize(event.rules.size());
        event.instances.resize(event.rules.size());
        for (size_t r = 0; r < event.rules.size(); ++r) {
            const icalrecurrencetype &rule = event.rules[r];
            if (const auto &kept = event.instances[r]) {
                auto instance = std::lower_bound(kept->begin(), kept->end(), from,
                    [](const icaltimetype &t, Wall wall) { return wallOf(t) < wall; });
                for (; instance != kept->end() && wallOf(*instance) <= to; ++instance)
                    place(*instance, event.length);
                continue;
            }
            Expansion &x = event.expansions[r];
            if (!icaltime_is_null_time(rule.until) && wallOf(rule.until) < from - Day) {
                x = {};
                continue;
            }
            if (!x.it || from < x.from) {
                x = {};
                x.it.reset(icalrecur_iterator_new(rule, event.start));
                if (!x.it)
                    continue;
                if (from > event.first)
                    icalrecur_iterator_set_start(x.it.get(), timeAt(from, event.start));
            }
            x.from = from;
            while (!x.kept.empty() && wallOf(x.kept.front()) < from)
                x.kept.pop_front();
            for (int step = 0; !x.ended && step < MaxStepsPerWeek
                 && (x.kept.empty() || wallOf(x.kept.back()) <= to);
                 ++step) {
                const icaltimetype next = icalrecur_iterator_next(x.it.get());
                if (icaltime_is_null_time(next))
                    x.ended = true;
                else if (wallOf(next) >= from)
                    x.kept.push_back(next);
            }
            for (const icaltimetype &instance : x.kept) {
                if (wallOf(instance) > to)
                    break;
                place(instance, event.length);
            }
        }
    }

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
    return week;
}
