// SPDX-License-Identifier: GPL-3.0-or-later
#include "schoolzone.h"

#include "sysutils.h"

#include <QStringList>
#include <cstring>

namespace {

struct ZoneText {
    TSchoolZone zone;
    const char *key;
    const char *title; // UTF-8
    const char *of; // UTF-8
};

constexpr ZoneText kZones[] = {
    { TSchoolZone::A, "A", "zone A", "de la zone A" },
    { TSchoolZone::B, "B", "zone B", "de la zone B" },
    { TSchoolZone::C, "C", "zone C", "de la zone C" },
    { TSchoolZone::Corse, "corse", "Corse", "de Corse" },
    { TSchoolZone::Guadeloupe, "guadeloupe", "Guadeloupe", "de la Guadeloupe" },
    { TSchoolZone::Guyane, "guyane", "Guyane", "de la Guyane" },
    { TSchoolZone::Martinique, "martinique", "Martinique", "de la Martinique" },
    { TSchoolZone::Mayotte, "mayotte", "Mayotte", "de Mayotte" },
    { TSchoolZone::Reunion, "reunion", "La Réunion", "de La Réunion" },
};

struct Academie {
    const char *name; // folded
    TSchoolZone zone;
};

// The metropolitan académies by zone, as the calendar decrees since 2024 distribute them.
constexpr Academie kAcademies[] = {
    { "besancon", TSchoolZone::A },
    { "bordeaux", TSchoolZone::A },
    { "clermont-ferrand", TSchoolZone::A },
    { "dijon", TSchoolZone::A },
    { "grenoble", TSchoolZone::A },
    { "limoges", TSchoolZone::A },
    { "lyon", TSchoolZone::A },
    { "poitiers", TSchoolZone::A },
    { "aix-marseille", TSchoolZone::B },
    { "amiens", TSchoolZone::B },
    { "lille", TSchoolZone::B },
    { "nancy-metz", TSchoolZone::B },
    { "nantes", TSchoolZone::B },
    { "nice", TSchoolZone::B },
    { "normandie", TSchoolZone::B },
    { "caen", TSchoolZone::B },
    { "rouen", TSchoolZone::B },
    { "orleans-tours", TSchoolZone::B },
    { "reims", TSchoolZone::B },
    { "rennes", TSchoolZone::B },
    { "strasbourg", TSchoolZone::B },
    { "creteil", TSchoolZone::C },
    { "montpellier", TSchoolZone::C },
    { "paris", TSchoolZone::C },
    { "toulouse", TSchoolZone::C },
    { "versailles", TSchoolZone::C },
};

// Lower case without accents, blanks as dashes: "Orléans Tours" and "orleans-tours" meet.
QString folded(const QString &text)
{
    QString result = FoldedName(text.trimmed());
    for (QChar &c : result) {
        if (c.isSpace())
            c = u'-';
    }
    return result;
}

} // namespace

std::optional<TSchoolZone> SchoolZoneFromName(const QString &name)
{
    QString key = folded(name);
    for (const char *prefix : { "zone-", "academie-de-", "academie-d'", "la-" }) {
        if (key.startsWith(QLatin1String(prefix)) && key.size() > qsizetype(std::strlen(prefix)))
            key = key.mid(qsizetype(std::strlen(prefix)));
    }
    for (const ZoneText &z : kZones) {
        if (key == folded(QLatin1String(z.key)))
            return z.zone;
    }
    for (const Academie &a : kAcademies) {
        if (key == QLatin1String(a.name))
            return a.zone;
    }
    return std::nullopt;
}

QString SchoolZoneName(TSchoolZone zone)
{
    for (const ZoneText &z : kZones) {
        if (z.zone == zone)
            return QLatin1String(z.key);
    }
    return {};
}

QString SchoolZoneTitle(TSchoolZone zone)
{
    for (const ZoneText &z : kZones) {
        if (z.zone == zone)
            return QString::fromUtf8(z.title);
    }
    return {};
}

QString SchoolZoneOf(TSchoolZone zone)
{
    for (const ZoneText &z : kZones) {
        if (z.zone == zone)
            return QString::fromUtf8(z.of);
    }
    return {};
}

QString SchoolZoneNames()
{
    QStringList keys;
    for (const ZoneText &z : kZones)
        keys.append(QLatin1String(z.key));
    return keys.join(QStringLiteral(", "));
}

QList<TSchoolZone> SchoolZones()
{
    QList<TSchoolZone> zones;
    for (const ZoneText &z : kZones)
        zones.append(z.zone);
    return zones;
}
