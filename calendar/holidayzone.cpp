// SPDX-License-Identifier: GPL-3.0-or-later
#include "holidayzone.h"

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

// Lower case without accents: the decomposed form keeps the base letter and drops the mark.
QString folded(const QString &text)
{
    QString result;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c.toLower());
    }
    return result;
}

} // namespace

std::optional<THolidayZone> HolidayZoneFromName(const QString &name)
{
    const QString key = folded(name.trimmed());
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
