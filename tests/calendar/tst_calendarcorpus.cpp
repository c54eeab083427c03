// SPDX-License-Identifier: GPL-3.0-or-later
// Calendars written by other programs (tests/data/calendars, see its README.md), each week of
// them as the office calendar places it, against libical's own expansion of the same file.
#include "officecalendar.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTest>
#include <QTimeZone>
#include <deque>
#include <libical/ical.h>
#include <memory>
#include <optional>

namespace {

constexpr qint64 Day = 86400;

QString corpusFile(const QString &name)
{
    return QStringLiteral(CALENDAR_CORPUS "/") + name;
}

QString clock(qint64 minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// A day's notes and blocks as text, sorted: two days compare whatever order each side found
// them in. Whether a note closes the day is a matter of the event, not of its expansion.
using Shown = QList<QStringList>;

QStringList sortedDay(QStringList items)
{
    items.sort();
    return items;
}

Shown shownWeek(const TCalendarWeek &week)
{
    Shown days;
    for (const TCalendarDay &day : week) {
        QStringList items;
        for (const TCalendarNote &note : day.notes)
            items << QStringLiteral("%1[%2]").arg(note.continued ? "…" : "", note.summary);
        for (const TCalendarBlock &block : day.blocks)
            items << QStringLiteral("%1-%2 %3")
                         .arg(clock(block.start), clock(block.end), block.summary);
        days << sortedDay(items);
    }
    return days;
}

struct ComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};

// The reference: libical's parser and icalcomponent_foreach_recurrence over each series, with
// what that function leaves to its caller, or does otherwise than RFC 5545, done here:
// - the instances that RECURRENCE-ID events replace: that one, or with RANGE=THISANDFUTURE
//   that one and every later one, shifted as the replacing event is shifted and given its
//   length and summary (3.8.4.4);
// - RDATE: libical takes an RDATE's time without its TZID, and skips periods;
// - a DATE DTEND: libical's span ends at the end of that day, where DTEND is the day after the
//   event's last one (3.6.1);
// - an EXDATE given as a date-time for a series of dates, as Exchange writes them: libical
//   compares it with the dates and excludes nothing; the day it names is excluded here.
class Reference {
public:
    Reference(const QByteArray &bytes, const QTimeZone &zone) : zone(zone)
    {
        // libical's own parser knows neither a byte order mark nor a lone CR: the file is
        // given to it as it would read it, the same lines in the same order.
        QByteArray text = bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes;
        text.replace("\r\n", "\n").replace('\r', '\n');
        root.reset(icalparser_parse_string(text.constData()));
        if (!root)
            return;
        std::vector<icalcomponent *> events;
        for (icalcomponent *c
             = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT);
             c; c = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT))
            events.push_back(c);
        for (icalcomponent *c : events)
            series.push_back(read(c));
        for (const Series &s : series) {
            if (!s.replaces)
                continue;
            auto &list = overrides[s.uid];
            // A moved instance moved again: only its latest version.
            auto same = std::find_if(list.begin(), list.end(),
                [&s](const Series *e) { return e->replaces->instance == s.replaces->instance; });
            if (same == list.end())
                list.push_back(&s);
            else if ((*same)->sequence <= s.sequence)
                *same = &s;
        }
    }

    bool valid() const { return bool(root); }

    Shown week(QDate firstDay)
    {
        weekStart = QDateTime(firstDay, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
        days = QList<QStringList>(7);
        icaltimezone *utc = icaltimezone_get_utc_timezone();
        // Wide enough for any zone's offset and for the longest instance of the corpus.
        const icaltimetype from = icaltime_from_timet_with_zone(weekStart - 10 * Day, 0, utc);
        const icaltimetype to = icaltime_from_timet_with_zone(weekStart + 17 * Day, 0, utc);
        for (const Series &s : series) {
            if (s.cancelled)
                continue;
            current = &s;
            placedStarts.clear();
            icalcomponent_foreach_recurrence(s.event, from, to, &Reference::instanceFound, this);
            for (const auto &[begin, end] : s.dates) {
                if (!s.excluded.contains(begin))
                    place(begin, end);
            }
        }
        Shown sorted;
        for (const QStringList &day : days)
            sorted << sortedDay(day);
        return sorted;
    }

private:
    struct Replaced {
        qint64 instance; // RECURRENCE-ID, as moment() gives it
        bool andFuture;
    };
    // A VEVENT with what the callback needs of it read before: libical's getters restart the
    // one walk over a component's properties that its own expansion is going through.
    struct Series {
        icalcomponent *event = nullptr;
        QByteArray uid;
        QString summary;
        bool allDay = false;
        bool onWallClock = false; // a date or a floating time
        qint64 start = 0; // moment()
        qint64 length = 0;
        int sequence = 0;
        bool cancelled = false;
        std::optional<Replaced> replaces;
        std::vector<std::pair<qint64, qint64>> dates; // RDATE, from and to
        QSet<qint64> excluded; // EXDATE, for RDATE
        QSet<qint64> excludedDays; // EXDATE as a date-time for a series of dates
    };

    // `t` of property `p` in the zone its TZID names: libical's getters of RECURRENCE-ID,
    // RDATE and EXDATE leave the zone out.
    icaltimetype zoned(icalproperty *p, icaltimetype t) const
    {
        icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
        if (!tzid || t.is_date || icaltime_is_utc(t))
            return t;
        const char *name = icalparameter_get_tzid(tzid);
        const icaltimezone *zone = icalcomponent_get_timezone(root.get(), name);
        t.zone = zone ? zone : icaltimezone_get_builtin_timezone(name);
        return t;
    }

    static std::vector<icalproperty *> properties(icalcomponent *c, icalproperty_kind kind)
    {
        std::vector<icalproperty *> found;
        for (icalproperty *p = icalcomponent_get_first_property(c, kind); p;
             p = icalcomponent_get_next_property(c, kind))
            found.push_back(p);
        return found;
    }

    Series read(icalcomponent *c)
    {
        Series s;
        s.event = c;
        s.uid = icalcomponent_get_uid(c);
        s.summary = QString::fromUtf8(icalcomponent_get_summary(c)).simplified();
        s.sequence = icalcomponent_get_sequence(c);
        s.cancelled = icalcomponent_get_status(c) == ICAL_STATUS_CANCELLED;
        const icaltimetype start = icalcomponent_get_dtstart(c);
        const icaltimetype end = icalcomponent_get_dtend(c);
        s.allDay = start.is_date;
        s.onWallClock = start.is_date || (!start.zone && !icaltime_is_utc(start));
        s.start = moment(start);
        s.length = icaltime_is_null_time(end) ? (s.allDay ? Day : 0) : moment(end) - s.start;
        if (s.allDay)
            s.length = std::max(Day, s.length);
        if (icalproperty *rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
            icalparameter *range = icalproperty_get_first_parameter(rid, ICAL_RANGE_PARAMETER);
            s.replaces = Replaced { moment(zoned(rid, icalproperty_get_recurrenceid(rid))),
                range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE };
        }
        for (icalproperty *p : properties(c, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype t = zoned(p, icalproperty_get_exdate(p));
            s.excluded.insert(moment(t));
            if (s.allDay && !t.is_date) {
                icaltimetype day = t;
                day.is_date = 1;
                day.zone = nullptr;
                s.excludedDays.insert(moment(day));
            }
        }
        for (icalproperty *p : properties(c, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
            if (!icaltime_is_null_time(value.time)) {
                const qint64 begin = moment(zoned(p, value.time));
                s.dates.emplace_back(begin, begin + s.length);
            } else {
                const icaltimetype from = zoned(p, value.period.start);
                icaltimetype until = value.period.end;
                until.zone = from.zone;
                const qint64 begin = moment(from);
                s.dates.emplace_back(begin,
                    icaltime_is_null_time(until)
                        ? begin + icaldurationtype_as_int(value.period.duration)
                        : moment(until));
            }
            icalcomponent_remove_property(c, p);
            icalproperty_free(p);
        }
        return s;
    }

    // A time as seconds: a zoned or UTC time as its moment, a date or a floating time as its
    // wall time counted as UTC, the way libical's spans count them.
    static qint64 moment(const icaltimetype &t)
    {
        if (t.is_date || !t.zone)
            return qint64(icaltime_as_timet(t));
        return qint64(icaltime_as_timet_with_zone(t, t.zone));
    }

    // The office's wall clock, seconds counted as UTC.
    qint64 wall(qint64 seconds) const
    {
        if (current->onWallClock)
            return seconds;
        return seconds + QDateTime::fromSecsSinceEpoch(seconds, zone).offsetFromUtc();
    }

    static void instanceFound(icalcomponent *, icaltime_span *span, void *data)
    {
        auto *self = static_cast<Reference *>(data);
        const Series &s = *self->current;
        if (s.allDay && s.excludedDays.contains(span->start))
            return;
        self->place(span->start, s.allDay ? span->start + s.length : span->end);
    }

    void place(qint64 begin, qint64 end)
    {
        // An RDATE on an instance of the rule, or on DTSTART, is the same instance.
        if (placedStarts.contains(begin))
            return;
        placedStarts.insert(begin);
        QString summary = current->summary;
        const Series *shape = nullptr; // the replacing event whose times this one takes
        if (!current->replaces) {
            for (const Series *o : overrides.value(current->uid)) {
                if (o->replaces->instance == begin)
                    return; // drawn by the replacing event itself
                if (o->replaces->andFuture && o->replaces->instance < begin
                    && (!shape || shape->replaces->instance < o->replaces->instance))
                    shape = o;
            }
        }
        if (shape) {
            begin += shape->start - shape->replaces->instance;
            end = begin + shape->length;
            summary = shape->summary;
        }
        fill(wall(begin), wall(end), summary);
    }

    void fill(qint64 begin, qint64 end, const QString &summary)
    {
        for (int i = 0; i < 7; ++i) {
            const qint64 dayStart = weekStart + i * Day;
            const qint64 dayEnd = dayStart + Day;
            const bool covers = end > begin ? begin < dayEnd && end > dayStart
                                            : begin >= dayStart && begin < dayEnd;
            if (!covers)
                continue;
            if (current->allDay) {
                days[i] << QStringLiteral("%1[%2]").arg(begin < dayStart ? "…" : "", summary);
            } else {
                const qint64 first = (std::max(begin, dayStart) - dayStart) / 60;
                const qint64 last = (std::min(end, dayEnd) - dayStart) / 60;
                days[i] << QStringLiteral("%1-%2 %3")
                               .arg(clock(first), clock(std::max(first, last)), summary);
            }
        }
    }

    QTimeZone zone;
    std::unique_ptr<icalcomponent, ComponentFree> root;
    std::deque<Series> series; // kept in place: overrides point into it
    QHash<QByteArray, std::vector<const Series *>> overrides; // by UID
    qint64 weekStart = 0;
    QList<QStringList> days;
    const Series *current = nullptr;
    QSet<qint64> placedStarts; // of the series being placed
};

} // namespace

class TestCalendarCorpus : public QObject {
    Q_OBJECT

private slots:
    void sameAsLibical_data();
    void sameAsLibical();
};

// Each file over weeks that hold its events and Paris's changes of offset near them.
void TestCalendarCorpus::sameAsLibical_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QDate>("from"); // a Monday
    QTest::addColumn<int>("weeks");

    QTest::newRow("Exchange: Windows zone, all-day series, EXDATE")
        << "outlook-exchange.ics" << QDate(2024, 6, 24) << 22;
    QTest::newRow("Zimbra: RDATE, EXDATE, moved instances")
        << "zimbra.ics" << QDate(2012, 9, 24) << 40;
    QTest::newRow("khal: Windows name of its own VTIMEZONE")
        << "khal-windows-zone-name.ics" << QDate(2019, 11, 11) << 4;
    QTest::newRow("Nextcloud: COUNT, a moved instance")
        << "nextcloud.ics" << QDate(2020, 10, 19) << 4;
    QTest::newRow("Lotus Notes: RDATE periods")
        << "lotus-notes-rdate-period.ics" << QDate(2021, 6, 28) << 27;
    QTest::newRow("Apple: EXDATE lists in UTC")
        << "apple-exdate-lists.ics" << QDate(2014, 12, 8) << 21;
    QTest::newRow("Google: every instance excluded")
        << "google-all-excluded.ics" << QDate(2013, 3, 18) << 6;
    QTest::newRow("Thunderbird: Europe/London") << "thunderbird.ics" << QDate(2024, 9, 30) << 6;
    QTest::newRow("Google: X-WR-TIMEZONE, a moved instance, a yearly closure")
        << "google-x-wr-timezone.ics" << QDate(2026, 2, 23) << 62;
    QTest::newRow("Apple: RANGE=THISANDFUTURE")
        << "apple-thisandfuture.ics" << QDate(2026, 2, 23) << 12;
    QTest::newRow("lone CR line endings and a byte order mark")
        << "lone-cr-bom.ics" << QDate(2026, 3, 16) << 4;
    QTest::newRow("RDATE periods over both changes of offset")
        << "rdate-period.ics" << QDate(2026, 3, 16) << 33;
}

void TestCalendarCorpus::sameAsLibical()
{
    QFETCH(QString, file);
    QFETCH(QDate, from);
    QFETCH(int, weeks);

    const QTimeZone paris("Europe/Paris");
    QFile in(corpusFile(file));
    QVERIFY(in.open(QIODevice::ReadOnly));
    Reference reference(in.readAll(), paris);
    QVERIFY(reference.valid());
    TOfficeCalendar calendar(corpusFile(file), paris);
    bool anything = false;
    for (int w = 0; w < weeks; ++w) {
        const QDate first = from.addDays(7 * w);
        const Shown placed = shownWeek(calendar.Week(first));
        QCOMPARE(calendar.Warning(), QString());
        const Shown expected = reference.week(first);
        if (placed != expected)
            qWarning("week of %s", qPrintable(first.toString(Qt::ISODate)));
        QCOMPARE(placed, expected);
        for (const QStringList &day : placed)
            anything = anything || !day.isEmpty();
    }
    // A file whose weeks are all empty would compare equal whatever either side does.
    if (file != u"google-all-excluded.ics")
        QVERIFY(anything);
}

QTEST_GUILESS_MAIN(TestCalendarCorpus)
#include "tst_calendarcorpus.moc"
