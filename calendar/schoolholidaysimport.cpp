// SPDX-License-Identifier: GPL-3.0-or-later
#include "schoolholidaysimport.h"

#include "outsidefile.h"
#include "publicholidays.h"
#include "sysutils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimeZone>

#include <libical/ical.h>

#include <map>
#include <tuple>

namespace {

// The ministry publishes a few years at a time: a file a hundred times bigger is not its.
constexpr qint64 kMaxImportSize = 20 * 1024 * 1024;

// An iCalendar feed nests a few components (a calendar, its events, their alarms): a file
// nesting more is no feed, and libical itself recurses into each level.
constexpr int kMaxNesting = 64;

// One holiday as the ministry writes it, for the zones it names.
struct Record {
    QString where; // how a fault names it: "l'enregistrement n° 3", "l'événement n° 3"
    QStringList zones; // as written: "Zone A", "Corse", "Réunion"
    QString description;
    QString population; // "Élèves", "Enseignants", "-" or empty
    QDate start;
    QDate end;
    QString startText; // as written, for a message; empty when not given
    QString endText;
};

// How a description counts: the name the sheet prints, whether it is the long holiday that ends
// a school year (and so may be published without its end), and whether it only marks that
// holiday's start. Nothing for what is no holiday of the pupils (a start of classes, the
// teachers' days).
struct Kind {
    QString name;
    bool yearEnd = false;
    bool startOnly = false;
};

bool isTeachers(const QString &description, const QString &population)
{
    return FoldedName(population).contains(QLatin1String("enseignant"))
        || FoldedName(description).contains(QLatin1String("enseignant"));
}

std::optional<Kind> kindOf(const QString &description, const QString &population)
{
    const QString text = FoldedName(description);
    if (isTeachers(description, population)
        || !(text.contains(QLatin1String("vacances")) || text.contains(QLatin1String("pont"))))
        return std::nullopt;
    static const QRegularExpression summerWord(QStringLiteral("\\bete\\b"));
    const bool austral = text.contains(QLatin1String("austral"));
    Kind kind;
    kind.startOnly = text.startsWith(QLatin1String("debut des vacances"));
    if (text.contains(QLatin1String("toussaint")))
        kind.name = QStringLiteral("Vacances de la Toussaint");
    else if (text.contains(QLatin1String("noel")))
        kind.name = QStringLiteral("Vacances de Noël");
    else if (text.contains(QLatin1String("hiver")) && austral) {
        // La Réunion's long holiday between two school years.
        kind.name = QStringLiteral("Vacances d'hiver austral");
        kind.yearEnd = true;
    } else if (text.contains(QLatin1String("hiver")))
        kind.name = QStringLiteral("Vacances d'hiver");
    else if (text.contains(QLatin1String("printemps")))
        kind.name = QStringLiteral("Vacances de printemps");
    else if (text.contains(QLatin1String("ascension")))
        kind.name = QStringLiteral("Pont de l'Ascension");
    else if (text.contains(summerWord) && !austral) {
        kind.name = QStringLiteral("Vacances d'été");
        kind.yearEnd = true;
    } else {
        // The overseas académies' own names ("Vacances de Carnaval", "Vacances d'été austral").
        kind.name = description.simplified();
    }
    // The data file separates fields with commas.
    kind.name.replace(QLatin1Char(','), QLatin1Char(' '));
    return kind;
}

// The public holidays that close the zone's schools besides the national ones.
THolidayZone holidayZoneOf(TSchoolZone zone)
{
    switch (zone) {
    case TSchoolZone::Guadeloupe:
        return THolidayZone::Guadeloupe;
    case TSchoolZone::Guyane:
        return THolidayZone::Guyane;
    case TSchoolZone::Martinique:
        return THolidayZone::Martinique;
    case TSchoolZone::Mayotte:
        return THolidayZone::Mayotte;
    case TSchoolZone::Reunion:
        return THolidayZone::Reunion;
    case TSchoolZone::A:
    case TSchoolZone::B:
    case TSchoolZone::C:
    case TSchoolZone::Corse:
        break;
    }
    return THolidayZone::None;
}

// The ministry dates a holiday from the day its decree names, which is the last day of classes
// when that is a school day ("fin des cours : mardi 4 juillet 2028"): the holiday then begins
// the next day. A Saturday, a Sunday or a public holiday (the Ascension Thursday) is already a
// day without class for most pupils, and stays the first day.
QDate firstDayOff(const QDate &start, TSchoolZone zone)
{
    if (start.dayOfWeek() >= Qt::Saturday || IsPublicHoliday(start, holidayZoneOf(zone)))
        return start;
    return start.addDays(1);
}

// Why a record cannot be read, naming it; empty when it can. Its resume day, invalid for a
// holiday published without its end, goes to `resume`.
QString recordFault(const Record &r, const Kind &kind, QDate *resume)
{
    const QString named = QStringLiteral("%1 (« %2 »)").arg(r.where, r.description.simplified());
    if (r.startText.isEmpty())
        return QStringLiteral("%1 n'a pas de date de début").arg(named);
    if (!r.start.isValid())
        return QStringLiteral("%1 a une date de début impossible (« %2 »)").arg(named, r.startText);
    if (!r.endText.isEmpty() && !r.end.isValid())
        return QStringLiteral("%1 a une date de fin impossible (« %2 »)").arg(named, r.endText);
    for (const QDate &date : { r.start, r.end }) {
        if (date.isValid() && (date.year() < 1990 || date.year() > 2100))
            return QStringLiteral("%1 a une date invraisemblable (le %2)")
                .arg(named, FrenchLongDate(date));
    }
    *resume = QDate();
    if (kind.yearEnd && (kind.startOnly || !r.end.isValid() || r.end <= r.start)) {
        // Published without its end: the next year's first day of classes is not known yet.
        return {};
    }
    if (!r.end.isValid())
        return QStringLiteral("%1 du %2 n'a pas de date de fin")
            .arg(named, FrenchLongDate(r.start));
    if (r.end < r.start)
        return QStringLiteral("%1 finit le %2, avant de commencer le %3")
            .arg(named, FrenchLongDate(r.end), FrenchLongDate(r.start));
    // A one-day bridge is written with its day as both start and end.
    *resume = r.end > r.start ? r.end : r.start.addDays(1);
    return {};
}

// "a", "a et b", "a, b et c".
QString frenchList(const QStringList &items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" et ")
        + items.last();
}

// The records as holidays by zone: pupils' dates, duplicates (one record per académie) and the
// iCalendar feed's pieces joined, the open summer kept open. A zone with a faulty record, or
// whose holidays overlap, is left out with a French note naming its first fault; what the file
// has that the program does not use is named in one more note.
std::optional<TSchoolHolidays> holidaysOf(
    const QList<Record> &records, QString *error, QStringList *notes)
{
    // Per zone, name and first day: each resume day with how many records give it.
    std::map<std::tuple<TSchoolZone, QString, QDate>, QMap<QDate, int>> found;
    std::map<TSchoolZone, QString> faults; // the first of each zone, in the file's order
    QStringList unknownZones;
    QStringList otherRecords;
    bool teachers = false;
    for (const Record &r : records) {
        const auto kind = kindOf(r.description, r.population);
        if (!kind) {
            const QString text = FoldedName(r.description).simplified();
            const QString quoted = QStringLiteral("« %1 »").arg(r.description.simplified());
            if (isTeachers(r.description, r.population))
                teachers = true;
            else if (!text.startsWith(QLatin1String("rentree")) && !text.isEmpty()
                && !otherRecords.contains(quoted))
                otherRecords.append(quoted); // the pupils' return is the holidays' end already
            continue;
        }
        QList<TSchoolZone> zones;
        for (const QString &name : r.zones) {
            if (const auto zone = SchoolZoneFromName(name))
                zones.append(*zone);
            else if (!name.trimmed().isEmpty() && !unknownZones.contains(name.trimmed()))
                unknownZones.append(name.trimmed());
        }
        QDate resume;
        const QString fault = recordFault(r, *kind, &resume);
        for (const TSchoolZone zone : zones) {
            if (!fault.isEmpty())
                faults.try_emplace(zone, fault);
            else
                found[{ zone, kind->name, r.start }][resume] += 1;
        }
    }

    QList<TSchoolHoliday> holidays; // by zone, then first day, as the map orders them
    for (const auto &[key, resumes] : found) {
        TSchoolHoliday h { std::get<0>(key), std::get<1>(key), std::get<2>(key), QDate() };
        // An end wins over no end; among ends, the one most académies give.
        int best = 0;
        for (auto it = resumes.cbegin(); it != resumes.cend(); ++it) {
            if (it.key().isValid() && it.value() > best) {
                best = it.value();
                h.resume = it.key();
            }
        }
        TSchoolHoliday *last = holidays.isEmpty() ? nullptr : &holidays.last();
        if (last && last->zone == h.zone && last->name == h.name && last->resume.isValid()
            && h.first <= last->resume) {
            // A piece of the same holiday, cut where another zone's holiday starts or ends.
            if (!h.resume.isValid() || h.resume > last->resume)
                last->resume = h.resume;
            continue;
        }
        holidays.append(h);
    }
    // The start is read once the pieces are joined: a piece may start on any day. A one-day
    // bridge keeps its day.
    for (TSchoolHoliday &h : holidays) {
        if (h.resume != h.first.addDays(1))
            h.first = firstDayOff(h.first, h.zone);
    }

    QList<TSchoolHoliday> kept;
    for (const TSchoolZone zone : SchoolZones()) {
        QList<TSchoolHoliday> ofZone;
        for (const TSchoolHoliday &h : holidays) {
            if (h.zone == zone)
                ofZone.append(h);
        }
        if (ofZone.isEmpty() || faults.count(zone))
            continue;
        QString why;
        if (TSchoolHolidays::FromHolidays(ofZone, &why))
            kept += ofZone;
        else
            faults.try_emplace(zone, why);
    }

    QStringList faultTexts;
    for (const auto &[zone, fault] : faults)
        faultTexts.append(QStringLiteral("%1 : %2").arg(SchoolZoneTitle(zone), fault));
    if (kept.isEmpty()) {
        if (!faultTexts.isEmpty())
            *error = faultTexts.join(QStringLiteral(" ; "));
        else if (!unknownZones.isEmpty())
            *error = QStringLiteral("il ne contient de vacances scolaires que pour des zones que "
                                    "ce programme ne connaît pas (%1)")
                         .arg(unknownZones.join(QStringLiteral(", ")));
        else
            *error = QStringLiteral("il ne contient aucune période de vacances scolaires");
        return std::nullopt;
    }
    if (notes) {
        for (const auto &[zone, fault] : faults) {
            notes->append(QStringLiteral("Vacances scolaires %1 non importées : %2.")
                              .arg(SchoolZoneOf(zone), fault));
        }
        QStringList unused;
        if (teachers)
            unused.append(QStringLiteral("les dates des enseignants"));
        unused += otherRecords;
        if (!unknownZones.isEmpty()) {
            unused.append((unknownZones.size() == 1 ? QStringLiteral("la zone %1")
                                                    : QStringLiteral("les zones %1"))
                              .arg(frenchList(unknownZones)));
        }
        if (!unused.isEmpty())
            notes->append(
                QStringLiteral("Non repris : %1.").arg(unused.join(QStringLiteral(", "))));
    }
    return TSchoolHolidays::FromHolidays(kept, error);
}

// An export date: a Paris midnight written in UTC, or a plain date. The date is taken in Paris
// for every zone, overseas too: in their own time zone the UTC instant falls on the day before.
QDate exportDate(const QString &text)
{
    if (text.size() == 10)
        return QDate::fromString(text, Qt::ISODate);
    const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        return {};
    if (when.timeSpec() == Qt::LocalTime)
        return when.date(); // no offset written: already a Paris wall-clock time
    return when.toTimeZone(QTimeZone("Europe/Paris")).date();
}

// A record of the JSON or CSV export, from its fields' texts.
Record exportRecord(qsizetype index, const QString &description, const QString &population,
    const QString &zones, const QString &start, const QString &end)
{
    Record r;
    r.where = QStringLiteral("l'enregistrement n° %1").arg(index + 1);
    r.description = description;
    r.population = population;
    r.zones = QStringList { zones };
    r.startText = start.trimmed();
    r.endText = end.trimmed();
    r.start = exportDate(r.startText);
    r.end = exportDate(r.endText);
    return r;
}

std::optional<TSchoolHolidays> readExport(
    const QByteArray &content, QString *error, QStringList *notes)
{
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(content, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = QStringLiteral("JSON illisible au caractère %1 (%2)")
                     .arg(parse.offset)
                     .arg(parse.errorString());
        return std::nullopt;
    }
    // The export is an array of records; the records API wraps them in "results", its older
    // version in "records" with their fields under "fields".
    QJsonArray array = document.array();
    if (document.isObject()) {
        const QJsonObject top = document.object();
        array = top.contains(QLatin1String("results"))
            ? top.value(QLatin1String("results")).toArray()
            : top.value(QLatin1String("records")).toArray();
    }
    QList<Record> records;
    for (qsizetype i = 0; i < array.size(); ++i) {
        QJsonObject object = array.at(i).toObject();
        if (object.value(QLatin1String("fields")).isObject())
            object = object.value(QLatin1String("fields")).toObject();
        if (!object.contains(QLatin1String("description"))
            || !object.contains(QLatin1String("start_date"))) {
            *error = QStringLiteral("l'enregistrement n° %1 n'a pas les champs description et "
                                    "start_date de l'export du calendrier scolaire")
                         .arg(i + 1);
            return std::nullopt;
        }
        const auto field
            = [&object](const char *name) { return object.value(QLatin1String(name)).toString(); };
        records.append(exportRecord(i, field("description"), field("population"), field("zones"),
            field("start_date"), field("end_date")));
    }
    if (records.isEmpty()) {
        *error = QStringLiteral("ce JSON ne contient aucun enregistrement du calendrier scolaire");
        return std::nullopt;
    }
    return holidaysOf(records, error, notes);
}

// The rows of a semicolon-separated text: a quoted field may hold semicolons, line breaks and
// doubled quotes. Blank lines are skipped.
QList<QStringList> csvRows(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    const auto endRow = [&] {
        if (fieldStarted || !row.isEmpty() || !field.isEmpty()) {
            row.append(field);
            rows.append(row);
        }
        row.clear();
        field.clear();
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != u'"')
                field.append(c);
            else if (i + 1 < text.size() && text.at(i + 1) == u'"')
                field.append(text.at(++i));
            else
                quoted = false;
        } else if (c == u'"') {
            quoted = true;
            fieldStarted = true;
        } else if (c == u';') {
            row.append(field);
            field.clear();
            fieldStarted = true;
        } else if (c == u'\n') {
            endRow();
        } else if (c != u'\r') {
            field.append(c);
        }
    }
    endRow();
    return rows;
}

// The CSV export, with its column labels ("Date de début") or its field names ("start_date").
std::optional<TSchoolHolidays> readCsvExport(
    const QByteArray &content, QString *error, QStringList *notes)
{
    const QList<QStringList> rows = csvRows(QString::fromUtf8(content));
    QMap<QString, qsizetype> column;
    const QStringList header = rows.isEmpty() ? QStringList() : rows.first();
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString name = FoldedName(header.at(i)).simplified();
        static const std::pair<const char *, const char *> kNames[] = {
            { "description", "description" },
            { "population", "population" },
            { "date de debut", "start" },
            { "start_date", "start" },
            { "date de fin", "end" },
            { "end_date", "end" },
            { "zones", "zones" },
        };
        for (const auto &[written, meaning] : kNames) {
            if (name == QLatin1String(written) && !column.contains(QLatin1String(meaning)))
                column.insert(QLatin1String(meaning), i);
        }
    }
    for (const char *needed : { "description", "start", "end", "zones" }) {
        if (!column.contains(QLatin1String(needed))) {
            *error = QStringLiteral("la première ligne de ce CSV n'a pas les colonnes "
                                    "Description, Date de début, Date de fin et Zones de l'export "
                                    "du calendrier scolaire");
            return std::nullopt;
        }
    }
    QList<Record> records;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList &row = rows.at(i);
        const auto field = [&](const char *meaning) {
            const qsizetype at = column.value(QLatin1String(meaning), -1);
            return at >= 0 && at < row.size() ? row.at(at) : QString();
        };
        records.append(exportRecord(i - 1, field("description"), field("population"),
            field("zones"), field("start"), field("end")));
    }
    if (records.isEmpty()) {
        *error = QStringLiteral("ce CSV ne contient aucun enregistrement du calendrier scolaire");
        return std::nullopt;
    }
    return holidaysOf(records, error, notes);
}

QDate icalDate(const icaltimetype &time)
{
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return {};
    if (time.is_date || !time.zone)
        return QDate(time.year, time.month, time.day); // a day, or a floating time
    const time_t when = icaltime_as_timet_with_zone(time, time.zone);
    return QDateTime::fromSecsSinceEpoch(qint64(when), QTimeZone("Europe/Paris")).date();
}

QString icalText(const char *text)
{
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// The property's value as written, or empty when the event has none.
QString icalValue(icalcomponent *event, icalproperty_kind kind)
{
    icalproperty *p = icalcomponent_get_first_property(event, kind);
    return p ? icalText(icalproperty_get_value_as_string(p)) : QString();
}

// How deep the text's components nest, by its BEGIN: and END: lines, counted up to one past
// `limit`: libical's own parsing recurses, and a file nesting far more would crash it.
int nestingDepth(const QByteArray &content, int limit)
{
    int depth = 0;
    qsizetype at = 0;
    while (at < content.size()) {
        qsizetype end = content.indexOf('\n', at);
        if (end < 0)
            end = content.size();
        const QByteArrayView line(content.constData() + at, end - at);
        if (line.size() >= 6 && qstrnicmp(line.data(), "BEGIN:", 6) == 0) {
            if (++depth > limit)
                return depth;
        } else if (line.size() >= 4 && qstrnicmp(line.data(), "END:", 4) == 0 && depth > 0) {
            --depth;
        }
        at = end + 1;
    }
    return depth;
}

// The components under `root`, itself included, in the file's order, walked without recursion.
QList<icalcomponent *> componentsUnder(icalcomponent *root)
{
    QList<icalcomponent *> ordered;
    QList<icalcomponent *> stack { root };
    while (!stack.isEmpty()) {
        icalcomponent *component = stack.takeLast();
        ordered.append(component);
        QList<icalcomponent *> children;
        for (icalcomponent *c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
            children.append(c);
        // Pushed last first, so that the first child is walked next.
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            stack.append(*it);
    }
    return ordered;
}

// The first parse error that libical noted in the component or its children.
QString icalError(icalcomponent *root)
{
    for (icalcomponent *component : componentsUnder(root)) {
        if (icalproperty *p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY))
            return icalText(icalproperty_get_xlicerror(p));
    }
    return {};
}

QList<icalcomponent *> collectEvents(icalcomponent *root)
{
    QList<icalcomponent *> events;
    for (icalcomponent *component : componentsUnder(root)) {
        if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT)
            events.append(component);
    }
    return events;
}

std::optional<TSchoolHolidays> readICalendar(
    const QByteArray &content, QString *error, QStringList *notes)
{
    if (nestingDepth(content, kMaxNesting) > kMaxNesting) {
        *error = QStringLiteral("calendrier iCalendar trop imbriqué (plus de %1 composants les "
                                "uns dans les autres)")
                     .arg(kMaxNesting);
        return std::nullopt;
    }
    icalerror_set_errors_are_fatal(0);
    icalcomponent *root = icalparser_parse_string(content.constData());
    if (!root) {
        *error = QStringLiteral("calendrier iCalendar illisible");
        return std::nullopt;
    }
    const auto freeRoot = qScopeGuard([root] { icalcomponent_free(root); });
    const QString parseError = icalError(root);
    if (!parseError.isEmpty()) {
        *error = QStringLiteral("calendrier iCalendar mal formé (%1)").arg(parseError);
        return std::nullopt;
    }
    const QList<icalcomponent *> events = collectEvents(root);
    if (events.isEmpty()) {
        *error = QStringLiteral("ce calendrier iCalendar ne contient aucun événement");
        return std::nullopt;
    }
    static const QRegularExpression zoneSeparator(QStringLiteral("\\s+-\\s+|/"));
    static const QRegularExpression zoneWord(
        QStringLiteral("\\bzones?\\s+"), QRegularExpression::CaseInsensitiveOption);
    QList<Record> records;
    for (qsizetype i = 0; i < events.size(); ++i) {
        icalcomponent *event = events.at(i);
        Record r;
        r.where = QStringLiteral("l'événement n° %1").arg(i + 1);
        QString summary = icalText(icalcomponent_get_summary(event));
        QString location = icalText(icalcomponent_get_location(event));
        // The feeds end each summary with the zones it is for: "Vacances d'Hiver - Zones A/B".
        const qsizetype dash = summary.indexOf(QLatin1String(" - "));
        if (location.isEmpty() && dash > 0)
            location = summary.mid(dash + 3);
        r.description = dash > 0 ? summary.left(dash) : summary;
        r.zones = QString(location).remove(zoneWord).split(zoneSeparator, Qt::SkipEmptyParts);
        r.startText = icalValue(event, ICAL_DTSTART_PROPERTY);
        r.endText = icalValue(event, ICAL_DTEND_PROPERTY);
        r.start = icalDate(icalcomponent_get_dtstart(event));
        if (!r.endText.isEmpty())
            r.end = icalDate(icalcomponent_get_dtend(event));
        records.append(r);
    }
    return holidaysOf(records, error, notes);
}

} // namespace

std::optional<TSchoolHolidays> ReadMinistryCalendar(
    const QByteArray &content, QString *error, QStringList *notes)
{
    QByteArray text = content;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    const QByteArray start = text.left(64).trimmed();
    if (start.startsWith("BEGIN:VCALENDAR"))
        return readICalendar(text, error, notes);
    if (start.startsWith('[') || start.startsWith('{'))
        return readExport(text, error, notes);
    const QByteArray firstLine = text.left(text.indexOf('\n'));
    if (firstLine.contains(';') && firstLine.toLower().contains("description"))
        return readCsvExport(text, error, notes);
    *error = QStringLiteral("ce n'est ni un calendrier iCalendar ni un export JSON ou CSV du "
                            "calendrier scolaire");
    return std::nullopt;
}

TSchoolHolidaysImport ImportSchoolHolidays(const QString &path, const QString &target)
{
    TSchoolHolidaysImport result;
    const QString shown = QDir::toNativeSeparators(path);
    const auto fail = [&](const QString &why) {
        result.error = FrenchSpacing(why);
        return result;
    };
    using Fault = TOutsideFile::Fault;
    const TOutsideFile file = ReadOutsideFile(path, kMaxImportSize);
    switch (file.fault) {
    case Fault::None:
        break;
    case Fault::Missing:
        return fail(QStringLiteral("Le fichier « %1 » n'existe pas.").arg(shown));
    case Fault::Folder:
    case Fault::NotRegular:
        return fail(QStringLiteral("« %1 » n'est pas un fichier.").arg(shown));
    case Fault::TooLarge:
        return fail(QStringLiteral("Le fichier « %1 » est trop gros pour un calendrier scolaire "
                                   "(%2 Mo).")
                        .arg(shown)
                        .arg(file.size / (1024 * 1024)));
    case Fault::CannotOpen:
    case Fault::CannotRead:
        return fail(
            QStringLiteral("Le fichier « %1 » ne peut pas être lu : %2.").arg(shown, file.reason));
    }
    QString why;
    QStringList notes;
    const auto imported = ReadMinistryCalendar(file.bytes, &why, &notes);
    if (!imported) {
        return fail(
            QStringLiteral("Le fichier « %1 » n'est pas un calendrier scolaire utilisable : "
                           "%2.")
                .arg(shown, why));
    }

    result.imported = *imported;
    for (const QString &note : std::as_const(notes))
        result.notes << FrenchSpacing(note);
    StoreSchoolHolidays(shown, target, &result);
    return result;
}
