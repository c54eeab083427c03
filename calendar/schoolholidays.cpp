// SPDX-License-Identifier: GPL-3.0-or-later
#include "schoolholidays.h"

#include "sysutils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <algorithm>

namespace {

const QString kFileName = QStringLiteral("school-holidays.csv");
const QByteArray kHeader = "zone,nom,debut,reprise";

QDate isoDate(const QByteArray &text)
{
    if (text.size() != 10)
        return {};
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

bool byZoneThenDate(const TSchoolHoliday &a, const TSchoolHoliday &b)
{
    if (a.zone != b.zone)
        return a.zone < b.zone;
    return a.first < b.first;
}

// One holiday line of the data file; false and a French reason when it is not one. `zoneRead`
// tells whether its zone could be read, even when the rest of the line could not; its first day
// is then given too when it could be read.
bool readRow(
    const QByteArray &line, TSchoolHoliday *holiday, QString *why, bool *zoneRead = nullptr)
{
    const auto fail = [why](const QString &reason) {
        *why = reason;
        return false;
    };
    if (zoneRead)
        *zoneRead = false;
    const QList<QByteArray> fields = line.split(',');
    const QString zoneName = QString::fromUtf8(fields[0]);
    const auto zone = SchoolZoneFromName(zoneName);
    const bool zoneKnown = zone && SchoolZoneName(*zone) == zoneName;
    if (zoneKnown) {
        holiday->zone = *zone;
        if (zoneRead)
            *zoneRead = true;
    }
    holiday->first = fields.size() > 2 ? isoDate(fields[2]) : QDate();
    if (fields.size() != 4)
        return fail(QStringLiteral("quatre champs séparés par des virgules sont attendus"));
    if (!zoneKnown)
        return fail(QStringLiteral("zone inconnue « %1 »").arg(zoneName));
    holiday->name = QString::fromUtf8(fields[1]).trimmed();
    if (holiday->name.isEmpty())
        return fail(QStringLiteral("le nom des vacances manque"));
    if (!holiday->first.isValid())
        return fail(
            QStringLiteral("date de début illisible « %1 »").arg(QString::fromUtf8(fields[2])));
    holiday->resume = QDate();
    if (!fields[3].isEmpty()) {
        holiday->resume = isoDate(fields[3]);
        if (!holiday->resume.isValid())
            return fail(QStringLiteral("date de reprise illisible « %1 »")
                            .arg(QString::fromUtf8(fields[3])));
        if (holiday->resume <= holiday->first)
            return fail(QStringLiteral("la reprise n'est pas après le début"));
    }
    return true;
}

} // namespace

std::optional<TSchoolHolidays> TSchoolHolidays::Parse(const QByteArray &text, QString *error)
{
    QList<TSchoolHoliday> holidays;
    bool headerSeen = false;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const auto fail = [&](const QString &why) {
            *error = QStringLiteral("ligne %1 : %2").arg(i + 1).arg(why);
            return std::nullopt;
        };
        if (!headerSeen) {
            if (line != kHeader)
                return fail(QStringLiteral("l'en-tête « %1 » est attendu")
                                .arg(QString::fromLatin1(kHeader)));
            headerSeen = true;
            continue;
        }
        TSchoolHoliday holiday;
        QString why;
        if (!readRow(line, &holiday, &why))
            return fail(why);
        holidays.append(holiday);
    }
    if (!headerSeen) {
        *error = QStringLiteral("aucune donnée (l'en-tête « %1 » manque)")
                     .arg(QString::fromLatin1(kHeader));
        return std::nullopt;
    }
    return FromHolidays(holidays, error);
}

TSchoolHolidaysSalvage TSchoolHolidays::Salvage(const QByteArray &text)
{
    // Every line in the file's order: a holiday, or an unreadable line with the zone it names
    // when that much could be read.
    struct Line {
        int number;
        bool read;
        TSchoolHoliday holiday;
        bool zoneRead;
    };
    QList<Line> lines;
    TSchoolHolidaysSalvage result;
    const QList<QByteArray> texts = text.split('\n');
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QByteArray line = texts[i].trimmed();
        if (line.isEmpty() || line.startsWith('#') || line == kHeader)
            continue;
        Line l { int(i + 1), false, {}, false };
        QString why;
        l.read = readRow(line, &l.holiday, &why, &l.zoneRead);
        if (!l.read)
            result.unreadable.append(l.number);
        lines.append(l);
    }

    QList<TSchoolHoliday> kept;
    for (const TSchoolZone zone : SchoolZones()) {
        QList<qsizetype> rows; // indexes in `lines` of the zone's holidays
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].read && lines[i].holiday.zone == zone)
                rows.append(i);
        }
        if (rows.isEmpty())
            continue;
        // The file is written zone by zone in date order: an unreadable line among a zone's
        // holidays may hide one of them, so only those before it are sure. One before the
        // zone's first holiday or after its last hides nothing of what the others claim.
        auto reason = TSchoolHolidaysSalvage::Loss::AfterUnreadable;
        qsizetype sure = rows.size();
        for (qsizetype i = rows.first() + 1; i < rows.last(); ++i) {
            const Line &l = lines[i];
            if (!l.read && (!l.zoneRead || l.holiday.zone == zone)) {
                sure
                    = std::count_if(rows.cbegin(), rows.cend(), [i](qsizetype r) { return r < i; });
                break;
            }
        }
        // In date order, the holidays kept are those up to the first that is not sure (a file
        // edited out of order keeps less), then up to a pair that contradicts itself: two
        // that overlap, or one without end followed by another. Which of the two is wrong
        // cannot be told, so both go, with all after them.
        QList<qsizetype> byDate = rows;
        std::stable_sort(byDate.begin(), byDate.end(), [&](qsizetype a, qsizetype b) {
            return lines[a].holiday.first < lines[b].holiday.first;
        });
        qsizetype count = 0;
        while (count < byDate.size() && byDate[count] < rows.value(sure, lines.size()))
            ++count;
        for (qsizetype i = 1; i < count; ++i) {
            const TSchoolHoliday &before = lines[byDate[i - 1]].holiday;
            const TSchoolHoliday &after = lines[byDate[i]].holiday;
            if (!before.resume.isValid() || after.first < before.resume) {
                count = i - 1;
                reason = TSchoolHolidaysSalvage::Loss::Contradiction;
                break;
            }
        }
        // An unreadable line of the zone whose first day can be read, wherever it stands in the
        // file, may hide a holiday from that day on.
        QDate hidden;
        for (const Line &l : lines) {
            if (!l.read && l.zoneRead && l.holiday.zone == zone && l.holiday.first.isValid()
                && (!hidden.isValid() || l.holiday.first < hidden))
                hidden = l.holiday.first;
        }
        while (hidden.isValid() && count > 0) {
            const TSchoolHoliday &last = lines[byDate[count - 1]].holiday;
            if ((last.resume.isValid() ? last.resume : last.first) <= hidden)
                break;
            --count;
            reason = TSchoolHolidaysSalvage::Loss::AfterUnreadable;
        }
        TSchoolHolidaysSalvage::Loss loss { zone, {}, reason };
        for (qsizetype i = 0; i < byDate.size(); ++i) {
            if (i < count)
                kept.append(lines[byDate[i]].holiday);
            else
                loss.lines.append(lines[byDate[i]].number);
        }
        if (!loss.lines.isEmpty()) {
            std::sort(loss.lines.begin(), loss.lines.end());
            result.dropped.append(loss);
        }
    }
    // Each zone's holidays were just checked one after the other: they cannot be refused.
    QString unexpected;
    result.holidays = FromHolidays(kept, &unexpected).value_or(TSchoolHolidays());
    return result;
}

std::optional<TSchoolHolidays> TSchoolHolidays::FromHolidays(
    QList<TSchoolHoliday> holidays, QString *error)
{
    std::stable_sort(holidays.begin(), holidays.end(), byZoneThenDate);
    for (qsizetype i = 1; i < holidays.size(); ++i) {
        const TSchoolHoliday &before = holidays[i - 1];
        const TSchoolHoliday &after = holidays[i];
        if (before.zone != after.zone)
            continue;
        if (!before.resume.isValid()) {
            *error
                = QStringLiteral("les « %1 » %2 commençant le %3 n'ont pas de fin, mais d'autres "
                                 "vacances les suivent")
                      .arg(before.name, SchoolZoneOf(before.zone), FrenchLongDate(before.first));
            return std::nullopt;
        }
        if (after.first < before.resume) {
            *error = QStringLiteral("les « %1 » et les « %2 » %3 se chevauchent (%4)")
                         .arg(before.name, after.name, SchoolZoneOf(after.zone),
                             FrenchLongDate(after.first));
            return std::nullopt;
        }
    }
    TSchoolHolidays result;
    result.m_holidays = holidays;
    return result;
}

QByteArray TSchoolHolidays::ToCsv(const QStringList &comments) const
{
    QByteArray text;
    for (const QString &comment : comments)
        text += (comment.isEmpty() ? QByteArray("#") : "# " + comment.toUtf8()) + '\n';
    text += kHeader + '\n';
    for (const TSchoolHoliday &h : m_holidays) {
        text += SchoolZoneName(h.zone).toUtf8() + ',' + h.name.toUtf8() + ','
            + h.first.toString(Qt::ISODate).toLatin1() + ','
            + (h.resume.isValid() ? h.resume.toString(Qt::ISODate).toLatin1() : QByteArray())
            + '\n';
    }
    return text;
}

TSchoolDay TSchoolHolidays::Day(const QDate &date, TSchoolZone zone) const
{
    TSchoolDay day;
    const QDate from = FirstKnown(zone);
    if (!from.isValid() || date < from || date > LastKnown(zone))
        return day;
    day.kind = TSchoolDay::Ordinary;
    for (const TSchoolHoliday &h : m_holidays) {
        if (h.zone == zone && h.first <= date && (!h.resume.isValid() || date < h.resume)) {
            day.kind = TSchoolDay::Holiday;
            day.name = h.name;
            day.first = h.first;
            break;
        }
    }
    return day;
}

QDate TSchoolHolidays::FirstKnown(TSchoolZone zone) const
{
    for (const TSchoolHoliday &h : m_holidays) {
        if (h.zone == zone)
            return h.first;
    }
    return {};
}

QDate TSchoolHolidays::LastKnown(TSchoolZone zone) const
{
    QDate last;
    for (const TSchoolHoliday &h : m_holidays) {
        if (h.zone == zone)
            last = h.resume.isValid() ? h.resume : h.first;
    }
    return last;
}

QList<TSchoolZone> TSchoolHolidays::Zones() const
{
    QList<TSchoolZone> zones;
    for (const TSchoolHoliday &h : m_holidays) {
        if (!zones.contains(h.zone))
            zones.append(h.zone);
    }
    return zones;
}

QString TSchoolHolidays::UnknownNotice(TSchoolZone zone, const QDate &day) const
{
    const QString remedy = QStringLiteral(
        "ces jours sont imprimés sans vacances scolaires. Un calendrier plus complet, téléchargé "
        "depuis le jeu de données « Calendrier scolaire » du ministère de l'Éducation nationale, "
        "s'ajoute avec « tempadix --import-school-holidays FICHIER ».");
    const QDate first = FirstKnown(zone);
    QString known;
    if (!first.isValid())
        known = QStringLiteral("ne sont pas connues");
    else if (day < first)
        known = QStringLiteral("ne sont connues qu'à partir du %1").arg(FrenchLongDate(first));
    else
        known = QStringLiteral("ne sont connues que jusqu'au %1")
                    .arg(FrenchLongDate(LastKnown(zone)));
    return FrenchSpacing(
        QStringLiteral("Les vacances scolaires %1 %2 : %3").arg(SchoolZoneOf(zone), known, remedy));
}

TSchoolHolidays TSchoolHolidays::Merged(const TSchoolHolidays &base, const TSchoolHolidays &newer)
{
    TSchoolHolidays result;
    for (const TSchoolZone zone : SchoolZones()) {
        // A correction of known dates comes with a newer publication, which reaches at least as
        // far: at equal reach `newer` is the one to believe.
        const bool takeNewer = newer.LastKnown(zone).isValid()
            && (!base.LastKnown(zone).isValid() || newer.LastKnown(zone) >= base.LastKnown(zone));
        for (const TSchoolHoliday &h : (takeNewer ? newer : base).m_holidays) {
            if (h.zone == zone)
                result.m_holidays.append(h);
        }
    }
    return result;
}

QString FrenchLongDate(const QDate &date)
{
    const QLocale french(QLocale::French, QLocale::France);
    const QString day = date.day() == 1 ? QStringLiteral("1er") : QString::number(date.day());
    return day + QLatin1Char(' ') + french.toString(date, QStringLiteral("MMMM yyyy"));
}

QString ShippedSchoolHolidaysPath()
{
    const QStringList candidates = {
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + kFileName,
        QStringLiteral(TEMPADIX_DATADIR "/") + kFileName,
    };
    for (const QString &path : candidates) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString UserSchoolHolidaysPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/tempadix/") + kFileName;
}

TSchoolHolidays LoadSchoolHolidays(QStringList *warnings)
{
    return LoadSchoolHolidays(ShippedSchoolHolidaysPath(), UserSchoolHolidaysPath(), warnings);
}

namespace {

// The calendar at path; nothing when there is no file (silently) or it cannot be read (with a
// warning).
std::optional<TSchoolHolidays> readCalendar(const QString &path, QStringList *warnings)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    QString why;
    std::optional<TSchoolHolidays> holidays;
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        why = QStringLiteral("il ne peut pas être lu");
    else if (file.size() > TSchoolHolidays::MaxFileSize)
        why = QStringLiteral("il est trop gros pour un calendrier scolaire");
    else
        holidays = TSchoolHolidays::Parse(file.readAll(), &why);
    if (!holidays) {
        warnings->append(FrenchSpacing(
            QStringLiteral("Le calendrier des vacances scolaires « %1 » est ignoré : %2.")
                .arg(QDir::toNativeSeparators(path), why)));
    }
    return holidays;
}

} // namespace

TSchoolHolidays LoadSchoolHolidays(
    const QString &shippedPath, const QString &userPath, QStringList *warnings)
{
    const TSchoolHolidays shipped = readCalendar(shippedPath, warnings).value_or(TSchoolHolidays());
    const auto user = readCalendar(userPath, warnings);
    return user ? TSchoolHolidays::Merged(shipped, *user) : shipped;
}
