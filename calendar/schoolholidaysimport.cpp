// SPDX-License-Identifier: GPL-3.0-or-later
#include "schoolholidaysimport.h"

#include "outsidefile.h"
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

// One holiday as the ministry writes it, for the zones it names.
struct Record {
    QStringList zones; // as written: "Zone A", "Corse", "Réunion"
    QString description;
    QString population; // "Élèves", "Enseignants", "-" or empty
    QDate start;
    QDate end; // invalid when not given
};

// How a description counts: the name the sheet prints, whether it is the summer, and whether
// it only marks the summer's start. Nothing for what is no holiday of the pupils (a start of
// classes, the teachers' days).
struct Kind {
    QString name;
    bool summer = false;
    bool startOnly = false;
};

std::optional<Kind> kindOf(const QString &description, const QString &population)
{
    const QString text = FoldedName(description);
    if (FoldedName(population).contains(QLatin1String("enseignant"))
        || text.contains(QLatin1String("enseignant"))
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
    else if (text.contains(QLatin1String("hiver")) && !austral)
        kind.name = QStringLiteral("Vacances d'hiver");
    else if (text.contains(QLatin1String("printemps")))
        kind.name = QStringLiteral("Vacances de printemps");
    else if (text.contains(QLatin1String("ascension")))
        kind.name = QStringLiteral("Pont de l'Ascension");
    else if (text.contains(summerWord) && !austral) {
        kind.name = QStringLiteral("Vacances d'été");
        kind.summer = true;
    } else {
        // The overseas académies' own names ("Vacances de Carnaval", "Vacances d'été austral").
        kind.name = description.simplified();
    }
    // The data file separates fields with commas.
    kind.name.replace(QLatin1Char(','), QLatin1Char(' '));
    return kind;
}

// The records as holidays by zone: pupils' dates, duplicates (one record per académie) and the
// iCalendar feed's pieces joined, the open summer kept open.
std::optional<TSchoolHolidays> holidaysOf(const QList<Record> &records, QString *error)
{
    // Per zone, name and first day: each resume day with how many records give it.
    std::map<std::tuple<TSchoolZone, QString, QDate>, QMap<QDate, int>> found;
    QStringList unknownZones;
    for (const Record &r : records) {
        const auto kind = kindOf(r.description, r.population);
        if (!kind)
            continue;
        if (!r.start.isValid()) {
            *error = QStringLiteral("les « %1 » n'ont pas de date de début lisible")
                         .arg(r.description);
            return std::nullopt;
        }
        if (r.start.year() < 1990 || r.start.year() > 2100
            || (r.end.isValid() && (r.end.year() < 1990 || r.end.year() > 2100))) {
            *error = QStringLiteral("les « %1 » ont une date invraisemblable").arg(r.description);
            return std::nullopt;
        }
        QDate resume;
        if (kind->summer && (kind->startOnly || !r.end.isValid() || r.end <= r.start)) {
            // Published without its end: the next year's first day of classes is not known yet.
        } else if (!r.end.isValid()) {
            *error = QStringLiteral("les « %1 » du %2 n'ont pas de date de fin")
                         .arg(r.description, FrenchLongDate(r.start));
            return std::nullopt;
        } else {
            // A one-day bridge is written with its day as both start and end.
            resume = r.end > r.start ? r.end : r.start.addDays(1);
        }
        for (const QString &name : r.zones) {
            const auto zone = SchoolZoneFromName(name);
            if (!zone) {
                if (!unknownZones.contains(name))
                    unknownZones.append(name);
                continue;
            }
            found[{ *zone, kind->name, r.start }][resume] += 1;
        }
    }
    if (found.empty()) {
        *error = unknownZones.isEmpty()
            ? QStringLiteral("il ne contient aucune période de vacances scolaires")
            : QStringLiteral("il ne contient de vacances scolaires que pour des zones que ce "
                             "programme ne connaît pas (%1)")
                  .arg(unknownZones.join(QStringLiteral(", ")));
        return std::nullopt;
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
    return TSchoolHolidays::FromHolidays(holidays, error);
}

// An export date: a Paris midnight written in UTC, or a plain date. The date is taken in Paris
// for every zone, overseas too: in their own time zone the UTC instant falls on the day before.
QDate exportDate(const QJsonValue &value)
{
    const QString text = value.toString().trimmed();
    if (text.size() == 10)
        return QDate::fromString(text, Qt::ISODate);
    const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!when.isValid())
        return {};
    if (when.timeSpec() == Qt::LocalTime)
        return when.date(); // no offset written: already a Paris wall-clock time
    return when.toTimeZone(QTimeZone("Europe/Paris")).date();
}

std::optional<TSchoolHolidays> readExport(const QByteArray &content, QString *error)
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
        Record r;
        r.description = object.value(QLatin1String("description")).toString();
        r.population = object.value(QLatin1String("population")).toString();
        r.zones = QStringList { object.value(QLatin1String("zones")).toString() };
        r.start = exportDate(object.value(QLatin1String("start_date")));
        r.end = exportDate(object.value(QLatin1String("end_date")));
        if (!r.start.isValid()) {
            *error
                = QStringLiteral("l'enregistrement n° %1 a une date de début illisible").arg(i + 1);
            return std::nullopt;
        }
        records.append(r);
    }
    if (records.isEmpty()) {
        *error = QStringLiteral("ce JSON ne contient aucun enregistrement du calendrier scolaire");
        return std::nullopt;
    }
    return holidaysOf(records, error);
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

// The first parse error that libical noted in the component or its children.
QString icalError(icalcomponent *component)
{
    for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY))
        return icalText(icalproperty_get_xlicerror(p));
    for (icalcomponent *c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        const QString inner = icalError(c);
        if (!inner.isEmpty())
            return inner;
    }
    return {};
}

void collectEvents(icalcomponent *component, QList<icalcomponent *> *events)
{
    if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT) {
        events->append(component);
        return;
    }
    for (icalcomponent *c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        collectEvents(c, events);
}

std::optional<TSchoolHolidays> readICalendar(const QByteArray &content, QString *error)
{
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
    QList<icalcomponent *> events;
    collectEvents(root, &events);
    if (events.isEmpty()) {
        *error = QStringLiteral("ce calendrier iCalendar ne contient aucun événement");
        return std::nullopt;
    }
    static const QRegularExpression zoneSeparator(QStringLiteral("\\s+-\\s+|/"));
    static const QRegularExpression zoneWord(
        QStringLiteral("\\bzones?\\s+"), QRegularExpression::CaseInsensitiveOption);
    QList<Record> records;
    for (icalcomponent *event : events) {
        Record r;
        QString summary = icalText(icalcomponent_get_summary(event));
        QString location = icalText(icalcomponent_get_location(event));
        // The feeds end each summary with the zones it is for: "Vacances d'Hiver - Zones A/B".
        const qsizetype dash = summary.indexOf(QLatin1String(" - "));
        if (location.isEmpty() && dash > 0)
            location = summary.mid(dash + 3);
        r.description = dash > 0 ? summary.left(dash) : summary;
        r.zones = QString(location).remove(zoneWord).split(zoneSeparator, Qt::SkipEmptyParts);
        r.start = icalDate(icalcomponent_get_dtstart(event));
        r.end = icalDate(icalcomponent_get_dtend(event));
        records.append(r);
    }
    return holidaysOf(records, error);
}

} // namespace

std::optional<TSchoolHolidays> ReadMinistryCalendar(const QByteArray &content, QString *error)
{
    const QByteArray start = content.left(64).trimmed();
    if (start.startsWith("BEGIN:VCALENDAR")
        || start.startsWith("\xEF\xBB\xBF"
                            "BEGIN:VCALENDAR"))
        return readICalendar(content, error);
    if (start.startsWith('[') || start.startsWith('{'))
        return readExport(content, error);
    *error = QStringLiteral("ce n'est ni un calendrier iCalendar ni un export JSON du calendrier "
                            "scolaire");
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
    const auto imported = ReadMinistryCalendar(file.bytes, &why);
    if (!imported) {
        return fail(
            QStringLiteral("Le fichier « %1 » n'est pas un calendrier scolaire utilisable : "
                           "%2.")
                .arg(shown, why));
    }

    result.imported = *imported;
    StoreSchoolHolidays(shown, target, &result);
    return result;
}
