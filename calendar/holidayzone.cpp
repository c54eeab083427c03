// SPDX-License-Identifier: GPL-3.0-or-later
#include "holidayzone.h"

#include "sysutils.h"

#include <QStringList>

namespace {

struct ZoneName {
    const char *name;
    THolidayZone zone;
};

// The first name of each zone is the one shown to users.
constexpr ZoneName kZoneNames[] = {
    { "alsace-moselle", THolidayZone::AlsaceMoselle },
    { "57", THolidayZone::AlsaceMoselle },
    { "67", THolidayZone::AlsaceMoselle },
    { "68", THolidayZone::AlsaceMoselle },
    { "guadeloupe", THolidayZone::Guadeloupe },
    { "971", THolidayZone::Guadeloupe },
    { "martinique", THolidayZone::Martinique },
    { "972", THolidayZone::Martinique },
    { "guyane", THolidayZone::Guyane },
    { "973", THolidayZone::Guyane },
    { "reunion", THolidayZone::Reunion },
    { "974", THolidayZone::Reunion },
    { "mayotte", THolidayZone::Mayotte },
    { "976", THolidayZone::Mayotte },
    { "saint-barthelemy", THolidayZone::SaintBarthelemy },
    { "saint-martin", THolidayZone::SaintMartin },
};

} // namespace

std::optional<THolidayZone> HolidayZoneFromName(const QString &name)
{
    const QString key = FoldedName(name.trimmed());
    for (const ZoneName &z : kZoneNames) {
        if (key == QLatin1String(z.name))
            return z.zone;
    }
    return std::nullopt;
}

QString HolidayZoneNames()
{
    QStringList names;
    for (const ZoneName &z : kZoneNames) {
        if (!QChar::fromLatin1(z.name[0]).isDigit())
            names.append(QLatin1String(z.name));
    }
    return names.join(QStringLiteral(", "));
}

QString HolidayZoneName(THolidayZone zone)
{
    for (const ZoneName &z : kZoneNames) {
        if (z.zone == zone)
            return QLatin1String(z.name);
    }
    return {};
}

QString HolidayZoneTitle(THolidayZone zone)
{
    switch (zone) {
    case THolidayZone::None:
        return {};
    case THolidayZone::AlsaceMoselle:
        return QStringLiteral("Alsace-Moselle");
    case THolidayZone::Guadeloupe:
        return QStringLiteral("Guadeloupe");
    case THolidayZone::Martinique:
        return QStringLiteral("Martinique");
    case THolidayZone::Guyane:
        return QStringLiteral("Guyane");
    case THolidayZone::Reunion:
        return QStringLiteral("La Réunion");
    case THolidayZone::Mayotte:
        return QStringLiteral("Mayotte");
    case THolidayZone::SaintBarthelemy:
        return QStringLiteral("Saint-Barthélemy");
    case THolidayZone::SaintMartin:
        return QStringLiteral("Saint-Martin");
    }
    return {};
}

QList<THolidayZone> HolidayZones()
{
    QList<THolidayZone> zones;
    for (const ZoneName &z : kZoneNames) {
        if (!zones.contains(z.zone))
            zones.append(z.zone);
    }
    return zones;
}
