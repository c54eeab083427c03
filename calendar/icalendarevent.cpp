// SPDX-License-Identifier: GPL-3.0-or-later
#include "icalendarevent.h"

#include "sysutils.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace Ics {
namespace {

QString simplified(const char *text)
{
    return QString::fromUtf8(text ? text : "").simplified();
}

// Letters without case or accents, for comparing words.
QString folded(const QString &text)
{
    return FoldedName(text).trimmed();
}

// The closing rule of officecalendar.h.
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

bool isPrivate(icalcomponent *event)
{
    icalproperty *p = icalcomponent_get_first_property(event, ICAL_CLASS_PROPERTY);
    if (!p)
        return false;
    const icalproperty_class c = icalproperty_get_class(p);
    return c == ICAL_CLASS_PRIVATE || c == ICAL_CLASS_CONFIDENTIAL;
}

// The time zones a calendar's TZID parameters name: its own VTIMEZONE, else one libical knows
// by that name. Each name is looked up once.
class ZoneNames {
public:
    explicit ZoneNames(icalcomponent *calendar) : calendar(calendar) { }

    // None when neither the calendar nor libical knows the name.
    const icaltimezone *named(const char *name)
    {
        const QByteArray key(name);
        if (const auto found = zones.constFind(key); found != zones.constEnd())
            return found.value();
        const icaltimezone *zone = icalcomponent_get_timezone(calendar, name);
        if (!zone && *name)
            zone = icaltimezone_get_builtin_timezone(name);
        if (!zone && *name)
            zone = icaltimezone_get_builtin_timezone_from_tzid(name);
        if (!zone && *name)
            zone = fromWindowsName(QString::fromUtf8(name).simplified());
        zones.insert(key, zone);
        return zone;
    }

private:
    // Exchange and Outlook write Windows' own names without a VTIMEZONE: its identifiers ("W.
    // Europe Standard Time"), or the labels of its settings ("(UTC-05:00) Eastern Time (US &
    // Canada)", "(GMT+10:00) Canberra, Melbourne, Sydney"). An identifier is mapped by the table
    // Qt carries; a label by the identifier its words make, else by a city it names whose zone
    // has the label's offset in winter or in summer.
    static icaltimezone *fromWindowsName(const QString &name)
    {
        const auto builtin = [](const QByteArray &iana) {
            return iana.isEmpty() ? nullptr : icaltimezone_get_builtin_timezone(iana.constData());
        };
        if (icaltimezone *zone = builtin(QTimeZone::windowsIdToDefaultIanaId(name.toUtf8())))
            return zone;
        static const QRegularExpression label(
            QStringLiteral("^\\((?:UTC|GMT)(?:([+-])(\\d{1,2}):(\\d{2}))?\\)\\s*(.+)$"));
        const QRegularExpressionMatch m = label.match(name);
        if (!m.hasMatch())
            return nullptr;
        const QString words = m.captured(4).trimmed();
        // "Eastern Time (US & Canada)" is the label of "Eastern Standard Time".
        static const QRegularExpression aside(QStringLiteral("\\s*\\([^)]*\\)"));
        const QString bare = QString(words).remove(aside);
        for (const QString &id : { bare,
                 QString(bare).replace(QLatin1String(" Time"), QLatin1String(" Standard Time")) }) {
            if (icaltimezone *zone = builtin(QTimeZone::windowsIdToDefaultIanaId(id.toUtf8())))
                return zone;
        }
        const int offset = (m.captured(1) == u'-' ? -1 : 1)
            * (m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60);
        static const QList<QByteArray> ianaIds = QTimeZone::availableTimeZoneIds();
        for (QString city : words.split(QRegularExpression(QStringLiteral("\\s*[,;]\\s*")))) {
            city = city.trimmed().replace(u' ', u'_');
            if (city.isEmpty())
                continue;
            for (const QByteArray &id : ianaIds) {
                if (!id.endsWith('/' + city.toUtf8()))
                    continue;
                const QTimeZone zone(id);
                const QDateTime january(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());
                const QDateTime july(QDate(2026, 7, 15), QTime(12, 0), QTimeZone::utc());
                if (zone.standardTimeOffset(january) == offset
                    || zone.standardTimeOffset(july) == offset)
                    return builtin(id);
            }
        }
        return nullptr;
    }

    icalcomponent *calendar;
    QHash<QByteArray, const icaltimezone *> zones;
};

// The VEVENTs of one calendar, as events.
class EventReader {
public:
    // `keptLeft`: how many more instances the file's rules may keep (see MaxKeptInFile).
    EventReader(icalcomponent *calendar, qint64 &keptLeft) : zones(calendar), keptLeft(keptLeft) { }

    // The event that a VEVENT describes, or false and a fault naming its line.
    bool read(icalcomponent *component, int line, Event &event, QString &fault);
    // The instance that a RECURRENCE-ID event replaces, as its master counts instances;
    // `andFuture` set when it replaces every later one too (RANGE=THISANDFUTURE).
    std::optional<icaltimetype> replaced(
        icalcomponent *component, int line, bool &andFuture, QString &fault);

private:
    std::optional<icaltimetype> timeOf(
        icalproperty *p, icaltimetype t, const Event &event, QString &fault);
    bool readStart(icalcomponent *component, Event &event, QString &fault);
    bool readLength(icalcomponent *component, Event &event, QString &fault);
    static void readRules(icalcomponent *component, Event &event);
    bool readDates(icalcomponent *component, Event &event, QString &fault);
    bool readDate(icalproperty *p, Event &event, QString &fault);
    bool readExclusions(icalcomponent *component, Event &event, QString &fault);
    static qint64 lengthBetween(const icaltimetype &from, icaltimetype to);
    void reach(Event &event);
    void count(Event &event, size_t r);
    static void bound(Event &event);

    ZoneNames zones;
    qint64 &keptLeft;
};

// libical's own count of seconds is an int: a duration of more than 68 years comes back
// negative, and the event seemed to end before it starts.
qint64 seconds(const icaldurationtype &d)
{
    const qint64 length = qint64(d.weeks) * 7 * Day + qint64(d.days) * Day + qint64(d.hours) * 3600
        + qint64(d.minutes) * 60 + qint64(d.seconds);
    return d.is_neg ? -length : length;
}

// The seconds of one period of a rule's frequency on the wall clock, for the frequencies whose
// periods all last the same; 0 for months and years.
qint64 frequencySeconds(icalrecurrencetype_frequency frequency)
{
    switch (frequency) {
    case ICAL_SECONDLY_RECURRENCE:
        return 1;
    case ICAL_MINUTELY_RECURRENCE:
        return 60;
    case ICAL_HOURLY_RECURRENCE:
        return 3600;
    case ICAL_DAILY_RECURRENCE:
        return Day;
    case ICAL_WEEKLY_RECURRENCE:
        return 7 * Day;
    default:
        return 0;
    }
}

// The seconds between two instances of a rule that only repeats every so many seconds,
// minutes, hours, days or weeks (no BY part): its instances are then counted on the wall clock,
// as libical steps them. 0 for any other rule.
qint64 plainStep(const icalrecurrencetype &rule)
{
    const auto none = [](const short *values) { return values[0] == ICAL_RECURRENCE_ARRAY_MAX; };
    if (!none(rule.by_second) || !none(rule.by_minute) || !none(rule.by_hour) || !none(rule.by_day)
        || !none(rule.by_month_day) || !none(rule.by_year_day) || !none(rule.by_week_no)
        || !none(rule.by_month) || !none(rule.by_set_pos) || rule.interval < 1)
        return 0;
    const qint64 unit = frequencySeconds(rule.freq);
    if (unit == 0)
        return 0;
    return unit * rule.interval;
}

bool has(const short *values)
{
    return values[0] != ICAL_RECURRENCE_ARRAY_MAX;
}

int sizeOf(const short *values)
{
    int n = 0;
    while (n < ICAL_BY_YEARDAY_SIZE && values[n] != ICAL_RECURRENCE_ARRAY_MAX)
        ++n;
    return n;
}

bool holds(const short *values, int wanted, int fromEnd)
{
    for (int i = 0; i < ICAL_BY_YEARDAY_SIZE && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        if (values[i] == wanted || values[i] == fromEnd)
            return true;
    }
    return false;
}

// Whether some day of some year meets the rule's months, days of the month and days of the
// year. libical looks for such a day up to its last year, for minutes when it steps by the
// hour, and finds none for BYMONTH=2;BYMONTHDAY=30.
bool someDayFits(const icalrecurrencetype &rule)
{
    // The parts the format forbids with this frequency, which libical may pass over.
    const bool byMonthDay = has(rule.by_month_day) && rule.freq != ICAL_WEEKLY_RECURRENCE;
    const bool byYearDay = has(rule.by_year_day)
        && (rule.freq == ICAL_YEARLY_RECURRENCE || rule.freq < ICAL_DAILY_RECURRENCE);
    if (!has(rule.by_month) && !byMonthDay && !byYearDay)
        return true;
    // Eight years from 2000 hold every day the calendar has, 29 February twice.
    for (QDate d(2000, 1, 1); d.year() < 2008; d = d.addDays(1)) {
        if ((!has(rule.by_month) || holds(rule.by_month, d.month(), d.month()))
            && (!byMonthDay || holds(rule.by_month_day, d.day(), d.day() - d.daysInMonth() - 1))
            && (!byYearDay
                || holds(rule.by_year_day, d.dayOfYear(), d.dayOfYear() - d.daysInYear() - 1)))
            return true;
    }
    return false;
}

// Whether the instances a rule's period can hold reach one of its BYSETPOS and one of its
// numbered BYDAY (the 6th Monday of a month has no day). libical steps through every period
// up to its last year looking for one, in a single call.
bool periodCanHold(const icalrecurrencetype &rule)
{
    const int weekdays = sizeOf(rule.by_day);
    bool numbered = weekdays > 0;
    bool weekdayFits = weekdays == 0;
    const int months = has(rule.by_month) ? sizeOf(rule.by_month) : 12;
    for (int i = 0; i < weekdays; ++i) {
        const int position = std::abs(icalrecurrencetype_day_position(rule.by_day[i]));
        numbered = numbered && position != 0;
        const int most = rule.freq == ICAL_MONTHLY_RECURRENCE
                || (rule.freq == ICAL_YEARLY_RECURRENCE && has(rule.by_month))
            ? 5
            : 53;
        weekdayFits = weekdayFits || position <= most;
    }
    if (!weekdayFits)
        return false;
    // Only months and years hold sets large enough for libical to look long for a position.
    if (!has(rule.by_set_pos)
        || (rule.freq != ICAL_MONTHLY_RECURRENCE && rule.freq != ICAL_YEARLY_RECURRENCE))
        return true;
    // The most days one period gives, then the most times of each day.
    qint64 days = 1;
    switch (rule.freq) {
    case ICAL_YEARLY_RECURRENCE:
        days = 366;
        if (has(rule.by_year_day))
            days = std::min<qint64>(days, sizeOf(rule.by_year_day));
        if (has(rule.by_month_day))
            days = std::min<qint64>(days, qint64(sizeOf(rule.by_month_day)) * months);
        if (weekdays > 0 && !has(rule.by_year_day) && !has(rule.by_month_day)) {
            const qint64 each = numbered ? 1 : (has(rule.by_month) ? 5 : 53);
            days = std::min<qint64>(
                days, qint64(weekdays) * each * (has(rule.by_month) ? months : 1));
        }
        break;
    case ICAL_MONTHLY_RECURRENCE:
        days = 31;
        if (has(rule.by_month_day))
            days = std::min<qint64>(days, sizeOf(rule.by_month_day));
        if (weekdays > 0)
            days = std::min<qint64>(days, qint64(weekdays) * (numbered ? 1 : 5));
        break;
    default:
        break;
    }
    const auto times = [](const short *values) { return has(values) ? sizeOf(values) : 1; };
    const qint64 most = days * times(rule.by_hour) * times(rule.by_minute) * times(rule.by_second);
    for (int i = 0; i < ICAL_BY_SETPOS_SIZE && rule.by_set_pos[i] != ICAL_RECURRENCE_ARRAY_MAX;
         ++i) {
        if (rule.by_set_pos[i] != 0 && std::abs(rule.by_set_pos[i]) <= most)
            return true;
    }
    return false;
}

// The wall-clock seconds after which a rule's instances come again the same, for a rule that
// repeats every so many seconds, minutes, hours, days or weeks and picks no more than weekdays,
// hours, minutes and seconds; 0 for any other.
qint64 patternPeriod(const icalrecurrencetype &rule)
{
    if (has(rule.by_month) || has(rule.by_month_day) || has(rule.by_year_day)
        || has(rule.by_week_no) || has(rule.by_set_pos) || rule.interval < 1)
        return 0;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
            return 0;
    }
    const qint64 unit = frequencySeconds(rule.freq);
    if (unit == 0)
        return 0;
    const qint64 cycle = has(rule.by_day) ? 7 * Day
        : has(rule.by_hour)               ? Day
        : has(rule.by_minute)             ? 3600
        : has(rule.by_second)             ? 60
                                          : 1;
    return std::lcm(unit * rule.interval, cycle);
}

// The last start the years libical steps through allow: a count further is cut there, as
// the same series written with UNTIL stops there.
const Wall LastStart = wallOf(2500, 12, 31, 23, 59, 59);

// No office's event lasts longer; past it an event is a mistake of its program's.
constexpr qint64 MaxLength = qint64(100) * 366 * Day;

// `fault` set to `why` at the event's line; always false.
bool refused(const Event &event, const QString &why, QString &fault)
{
    fault = atLine(event.line) + why;
    return false;
}

bool EventReader::read(icalcomponent *component, int line, Event &event, QString &fault)
{
    event.line = line;
    event.summary = simplified(icalcomponent_get_summary(component));
    if (!readStart(component, event, fault) || !readLength(component, event, fault))
        return false;
    event.maxLength = event.length;
    event.closes = event.allDay && closesDays(component);
    readRules(component, event);
    if (!readDates(component, event, fault) || !readExclusions(component, event, fault))
        return false;
    reach(event);
    bound(event);
    // A sheet on the waiting room's wall must not name a patient: an event its calendar program
    // marks private shows only that the time is taken. Its summary stays in the messages above,
    // which only the office reads.
    if (isPrivate(component))
        event.summary = event.closes ? QStringLiteral("Fermé") : QStringLiteral("Occupé");
    return true;
}

// The time `t` of property `p`, in the zone its TZID names; or none, and a fault, when no zone
// has that name.
std::optional<icaltimetype> EventReader::timeOf(
    icalproperty *p, icaltimetype t, const Event &event, QString &fault)
{
    if (t.is_date || icaltime_is_utc(t))
        return t;
    icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    if (!tzid)
        return t;
    const char *name = icalparameter_get_tzid(tzid);
    if (const icaltimezone *zone = zones.named(name ? name : "")) {
        t.zone = zone;
        return t;
    }
    refused(event,
        QStringLiteral("l'événement %1 se rapporte au fuseau horaire %2, ni décrit "
                       "dans le fichier (VTIMEZONE) ni connu du système")
            .arg(quoted(event.summary), quoted(simplified(name))),
        fault);
    return std::nullopt;
}

bool EventReader::readStart(icalcomponent *component, Event &event, QString &fault)
{
    icalproperty *dtstart = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    icalproperty *recurrenceId
        = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
    icalproperty *startProperty = dtstart ? dtstart : recurrenceId;
    if (!startProperty)
        return refused(event,
            QStringLiteral("l'événement %1 n'a pas de début (DTSTART)").arg(quoted(event.summary)),
            fault);
    const auto start = timeOf(startProperty,
        dtstart ? icalproperty_get_dtstart(dtstart) : icalproperty_get_recurrenceid(recurrenceId),
        event, fault);
    if (!start)
        return false;
    if (icaltime_is_null_time(*start) || !icaltime_is_valid_time(*start))
        return refused(event,
            QStringLiteral("l'événement %1 n'a pas de début lisible (DTSTART)")
                .arg(quoted(event.summary)),
            fault);
    event.start = *start;
    event.allDay = start->is_date;
    return true;
}

// The length: DTEND, else DURATION, else a day for a date and nothing for a time.
bool EventReader::readLength(icalcomponent *component, Event &event, QString &fault)
{
    if (icalproperty *dtend = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY)) {
        const auto end = timeOf(dtend, icalproperty_get_dtend(dtend), event, fault);
        if (!end)
            return false;
        event.length = lengthBetween(event.start, *end);
    } else if (icalproperty *duration
        = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY)) {
        event.length = seconds(icalproperty_get_duration(duration));
        if (std::abs(event.length) > MaxLength)
            return refused(event,
                QStringLiteral("l'événement %1 dure plus de cent ans (DURATION)")
                    .arg(quoted(event.summary)),
                fault);
    } else {
        event.length = event.allDay ? Day : 0;
    }
    if (event.allDay) {
        // Some programs end a one-day event on its own date.
        event.length = std::max<qint64>(Day, (event.length + Day - 1) / Day * Day);
    } else if (event.length < 0) {
        return refused(event,
            QStringLiteral("l'événement %1 finit avant de commencer").arg(quoted(event.summary)),
            fault);
    }
    return true;
}

void EventReader::readRules(icalcomponent *component, Event &event)
{
    for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(p);
        if (rule.freq != ICAL_NO_RECURRENCE)
            event.rules.push_back(rule);
    }
}

bool EventReader::readDates(icalcomponent *component, Event &event, QString &fault)
{
    for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_RDATE_PROPERTY)) {
        if (!readDate(p, event, fault))
            return false;
    }
    return true;
}

// One RDATE: a start with the event's length, or a period. One that cannot be read is left
// out, unless its zone is named nowhere.
bool EventReader::readDate(icalproperty *p, Event &event, QString &fault)
{
    const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
    Instance instance { value.time, event.length };
    if (icaltime_is_null_time(value.time)) {
        instance.start = value.period.start;
        if (!icaltime_is_null_time(value.period.end))
            instance.length = -1; // from the end, once the start has its zone
        else
            instance.length = std::min(seconds(value.period.duration), MaxLength);
    }
    const auto start = timeOf(p, instance.start, event, fault);
    if (!start)
        return false;
    if (icaltime_is_null_time(*start) || !icaltime_is_valid_time(*start))
        return true;
    instance.start = *start;
    if (instance.length < 0) {
        icaltimetype end = value.period.end;
        end.zone = start->zone;
        instance.length = std::max<qint64>(0, lengthBetween(instance.start, end));
    }
    event.maxLength = std::max(event.maxLength, instance.length);
    instance.start = event.onOwnClock(instance.start);
    event.extra.push_back(instance);
    return true;
}

bool EventReader::readExclusions(icalcomponent *component, Event &event, QString &fault)
{
    for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_EXDATE_PROPERTY)) {
        const auto excluded = timeOf(p, icalproperty_get_exdate(p), event, fault);
        if (!excluded)
            return false;
        event.exclude(*excluded);
    }
    return true;
}

std::optional<icaltimetype> EventReader::replaced(
    icalcomponent *component, int line, bool &andFuture, QString &fault)
{
    icalproperty *p = icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY);
    if (!p)
        return std::nullopt;
    icalparameter *range = icalproperty_get_first_parameter(p, ICAL_RANGE_PARAMETER);
    andFuture = range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
    icaltimetype t = icalproperty_get_recurrenceid(p);
    if (icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
        tzid && !t.is_date && !icaltime_is_utc(t)) {
        const char *name = icalparameter_get_tzid(tzid);
        t.zone = zones.named(name ? name : "");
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

// Seconds from one time to another: elapsed when both have a zone, on the wall clock when
// both float.
qint64 EventReader::lengthBetween(const icaltimetype &from, icaltimetype to)
{
    if (from.is_date || to.is_date || !from.zone || !to.zone) {
        if (!to.zone || to.is_date || from.is_date)
            return wallOf(to) - wallOf(from);
        to = icaltime_convert_to_zone(to, const_cast<icaltimezone *>(from.zone));
        return wallOf(to) - wallOf(from);
    }
    return momentIn(to.zone, wallOf(to)) - momentIn(from.zone, wallOf(from));
}

// What each rule reaches. A rule with COUNT cannot be started in the middle; one with its
// last instance as UNTIL gives the same instances and can.
void EventReader::reach(Event &event)
{
    event.instances.resize(event.rules.size());
    event.reaches.resize(event.rules.size());
    for (size_t r = 0; r < event.rules.size(); ++r) {
        icalrecurrencetype &rule = event.rules[r];
        RuleReach &reach = event.reaches[r];
        if (!someDayFits(rule) || !periodCanHold(rule)) {
            reach.never = true;
            reach.end = wallOf(event.start);
            rule.count = 0;
            rule.until = event.start;
            continue;
        }
        reach.step = plainStep(rule);
        // An all-day event stepped by the hour is libical's to make sense of; and an UNTIL of
        // another kind than the start is compared as libical compares them.
        if ((event.allDay && reach.step % Day != 0)
            || (!icaltime_is_null_time(rule.until) && rule.until.is_date != event.start.is_date))
            reach.step = 0;
        if (rule.count > 0) {
            count(event, r);
        } else if (!icaltime_is_null_time(rule.until)) {
            reach.end = rule.until.is_date && !event.allDay ? wallOf(rule.until) + Day
                                                            : wallOf(event.onOwnClock(rule.until));
        }
    }
}

// The end of the rule `r` with a COUNT: counted for a plain rule or one whose pattern repeats,
// else stepped through as far as MaxCountSteps.
void EventReader::count(Event &event, size_t r)
{
    icalrecurrencetype &rule = event.rules[r];
    RuleReach &reach = event.reaches[r];
    const qint64 count = rule.count;
    const Wall start = wallOf(event.start);
    rule.count = 0;
    const auto nth = [&](Wall first, qint64 index, qint64 step) {
        // The instance `index` steps of `step` after `first`, the last before LastStart past it.
        return index <= (std::max(LastStart, first) - first) / step
            ? first + index * step
            : first + (std::max(LastStart, first) - first) / step * step;
    };
    if (reach.step > 0) {
        reach.end = nth(start, count - 1, reach.step);
        rule.until = timeAt(reach.end, event.start);
        return;
    }
    icalrecurrencetype counted = rule;
    counted.count = int(count);
    std::unique_ptr<icalrecur_iterator, IteratorFree> it(
        icalrecur_iterator_new(counted, event.start));
    std::optional<std::vector<Wall>> &kept = event.instances[r];
    if (it && count <= MaxKeptInstances && count <= keptLeft) {
        kept.emplace().reserve(size_t(count));
        keptLeft -= count;
    }
    qint64 period = patternPeriod(rule);
    if (event.allDay && period % Day != 0)
        period = 0;
    // The instances of the second period of the pattern: the first may lack those before
    // DTSTART.
    std::vector<Wall> second;
    Wall last = start;
    qint64 steps = 0;
    bool ended = !it;
    for (; !ended && steps < std::min<qint64>(count, MaxCountSteps); ++steps) {
        const icaltimetype next = icalrecur_iterator_next(it.get());
        if (icaltime_is_null_time(next)) {
            ended = true;
            break;
        }
        const Wall wall = wallOf(next);
        if (period > 0 && !kept && wall >= start + 2 * period)
            break;
        last = wall;
        if (kept)
            kept->push_back(wall);
        if (period > 0 && wall >= start + period)
            second.push_back(wall);
    }
    if (ended || steps == count) {
        reach.end = last;
    } else if (period > 0 && !second.empty() && steps < MaxCountSteps) {
        // Every period from the second on gives the same instances, moved by the period.
        const qint64 rest = count - steps - 1; // after the `steps` first, from 0
        const qint64 k = qsizetype(second.size());
        const qint64 periods = 1 + rest / k;
        reach.end = nth(second[size_t(rest % k)], periods, period);
    } else {
        // Nothing sure past what was stepped through: the weeks after say so.
        reach.known = last;
    }
    rule.until = timeAt(std::min(reach.end, reach.known), event.start);
}

void EventReader::bound(Event &event)
{
    event.first = wallOf(event.start);
    event.last = event.first;
    for (const RuleReach &reach : event.reaches)
        event.last = std::max(event.last, reach.end);
    for (const Instance &instance : event.extra) {
        event.first = std::min(event.first, wallOf(instance.start));
        event.last = std::max(event.last, wallOf(instance.start));
    }
}

// A RECURRENCE-ID event, by the series it belongs to.
struct Replacement {
    QByteArray uid;
    icaltimetype instance;
    bool andFuture;
    qsizetype event; // the replacing one in the events read; -1 when it cancels
};

// The series from the instance that a RECURRENCE-ID with RANGE=THISANDFUTURE replaces: the
// replacing event takes it over with its own summary and length, each instance moved on the
// wall clock as that one was moved (RFC 5545, 3.8.4.4); the series, or the part of it that an
// earlier one took over, stops there. A cancelled one ends the series.
void carryOn(std::vector<const Replacement *> futures, const QHash<QByteArray, qsizetype> &masters,
    std::vector<Event> &events)
{
    const auto at = [&](const Replacement *r) {
        const Event &master = events[size_t(masters.value(r->uid))];
        const Wall wall = wallOf(master.onOwnClock(r->instance));
        return master.allDay ? dayOf(wall) : wall;
    };
    std::stable_sort(
        futures.begin(), futures.end(), [&](const Replacement *a, const Replacement *b) {
            return std::pair(a->uid, at(a)) < std::pair(b->uid, at(b));
        });
    QHash<QByteArray, qsizetype> holders; // by series: the event that holds its last part
    for (const Replacement *r : futures) {
        const qsizetype masterIndex = masters.value(r->uid);
        const Event &master = events[size_t(masterIndex)];
        // A series of dates carried on by timed events, or the reverse, is no longer one
        // series: only the instance named is replaced.
        if (r->event >= 0 && events[size_t(r->event)].allDay != master.allDay) {
            events[size_t(masterIndex)].exclude(r->instance);
            continue;
        }
        const Wall from = at(r);
        Event &holder = events[size_t(holders.value(r->uid, masterIndex))];
        holder.until = std::min(holder.until, from);
        if (r->event < 0)
            continue;
        const Event &replacing = events[size_t(r->event)];
        Event part;
        part.summary = replacing.summary;
        part.line = replacing.line;
        part.allDay = master.allDay;
        part.closes = replacing.closes;
        part.start = master.start;
        part.length = replacing.length;
        part.maxLength = std::max(master.maxLength, replacing.length);
        part.rules = master.rules;
        part.instances = master.instances;
        part.extra = master.extra;
        for (Instance &instance : part.extra) {
            if (instance.length == master.length)
                instance.length = replacing.length;
        }
        // The instance named is the replacing event's own, even where the rule has none.
        part.extra.push_back({ master.onOwnClock(r->instance), replacing.length });
        part.excluded = master.excluded;
        part.excludedDays = master.excludedDays;
        part.first = from;
        part.last = std::max(master.last, from);
        part.shift = wallOf(master.onOwnClock(replacing.start)) - wallOf(part.extra.back().start);
        events[size_t(r->event)] = std::move(part);
        holders.insert(r->uid, r->event);
    }
}

} // namespace

QString readEvents(const std::vector<Calendar> &calendars, std::vector<Event> &events)
{
    const QuietErrors quiet;
    std::vector<Replacement> replacements;
    QHash<QByteArray, qsizetype> masters;
    // A moved instance moved again comes as a second RECURRENCE-ID of higher SEQUENCE: only the
    // latest version is drawn. By series and instance: the version's SEQUENCE and its event,
    // -1 for a cancelled one.
    struct Version {
        int sequence;
        qsizetype event;
    };
    QHash<QByteArray, Version> versions;
    std::vector<bool> superseded(events.size(), false);
    QString fault;
    qsizetype eventCount = 0;
    for (const Calendar &calendar : calendars)
        eventCount += qsizetype(calendar.eventLines.size());
    static_assert(MaxEvents == 100000, "the refusal below names the limit");
    if (eventCount > MaxEvents)
        return QStringLiteral("il compte plus de %1 événements, bien plus qu'un agenda n'en a")
            .arg(QStringLiteral("100\u00A0000"));
    qint64 keptLeft = MaxKeptInFile;
    for (const Calendar &calendar : calendars) {
        icalcomponent *root = calendar.root.get();
        if (icalcomponent_isa(root) != ICAL_VCALENDAR_COMPONENT)
            continue;
        EventReader reader(root, keptLeft);
        const QByteArray calendarKey = QByteArray::number(quintptr(root)) + ' ';
        size_t index = 0;
        for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT), ++index) {
            // libical keeps the events in the file's order.
            const int line = index < calendar.eventLines.size() ? calendar.eventLines[index] : 0;
            const QByteArray uid = calendarKey + QByteArray(icalcomponent_get_uid(c));
            bool andFuture = false;
            const std::optional<icaltimetype> replaced = reader.replaced(c, line, andFuture, fault);
            if (!fault.isEmpty())
                return fault;
            const bool cancelled = icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
            if (replaced) {
                const Wall at = replaced->zone ? momentIn(replaced->zone, wallOf(*replaced))
                                               : wallOf(*replaced);
                const QByteArray key = uid + ' ' + QByteArray::number(at);
                const int sequence = icalcomponent_get_sequence(c);
                if (const auto earlier = versions.constFind(key); earlier != versions.constEnd()) {
                    if (sequence < earlier->sequence)
                        continue; // an older version read after the newer one
                    if (earlier->event >= 0)
                        superseded[size_t(earlier->event)] = true;
                }
                versions.insert(key, { sequence, cancelled ? -1 : qsizetype(events.size()) });
                replacements.push_back(
                    { uid, *replaced, andFuture, cancelled ? -1 : qsizetype(events.size()) });
            }
            if (cancelled)
                continue;
            Event event;
            if (!reader.read(c, line, event, fault))
                return fault;
            if (!replaced && icalcomponent_get_uid(c))
                masters.insert(uid, qsizetype(events.size()));
            events.push_back(std::move(event));
            superseded.push_back(false);
        }
    }
    // Single instances first: a series that a later RECURRENCE-ID with RANGE=THISANDFUTURE
    // carries on keeps their exclusions, which name the instances by their first times.
    std::vector<const Replacement *> futures;
    for (const Replacement &r : replacements) {
        const bool dropped = r.event >= 0 && superseded[size_t(r.event)];
        if (dropped || !masters.contains(r.uid))
            continue;
        if (r.andFuture)
            futures.push_back(&r);
        else
            events[size_t(masters.value(r.uid))].exclude(r.instance);
    }
    carryOn(futures, masters, events);
    if (std::find(superseded.begin(), superseded.end(), true) != superseded.end()) {
        std::vector<Event> kept;
        kept.reserve(events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            if (!superseded[i])
                kept.push_back(std::move(events[i]));
        }
        events = std::move(kept);
    }
    return {};
}

// libical takes the offset after the change both in a gap and in a repeated hour: an hour off
// either way.
qint64 momentIn(const icaltimezone *zone, Wall wall)
{
    icaltimezone *utc = icaltimezone_get_utc_timezone();
    const auto offsetAt = [zone, utc](qint64 moment) {
        icaltimetype at = icaltime_from_timet_with_zone(time_t(moment), 0, utc);
        return qint64(icaltimezone_get_utc_offset_of_utc_time(
            const_cast<icaltimezone *>(zone), &at, nullptr));
    };
    // The moment of a wall time is within 14 hours of it taken as UTC: offsets a day and more
    // away are those before and after any change that could touch it.
    constexpr qint64 Around = 30 * 3600;
    const qint64 before = offsetAt(wall - Around);
    const qint64 after = offsetAt(wall + Around);
    if (before == after && offsetAt(wall - before) == before)
        return wall - before;
    const bool beforeHolds = offsetAt(wall - before) == before;
    const bool afterHolds = offsetAt(wall - after) == after;
    if (beforeHolds && afterHolds)
        return std::min(wall - before, wall - after);
    if (afterHolds)
        return wall - after;
    return wall - before; // in the gap, or before it
}

} // namespace Ics
