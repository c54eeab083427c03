// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <optional>

// A region whose own public holidays are printed in red besides the national ones.
enum class THolidayZone {
    None, // the national holidays only
    AlsaceMoselle,
    Guadeloupe,
    Martinique,
    Guyane,
    Reunion,
    Mayotte,
    SaintBarthelemy,
    SaintMartin,
};

// The zone named by its name or department number, without regard to case and accents
// ("Réunion", "reunion", "974"); nothing when the name is unknown.
std::optional<THolidayZone> HolidayZoneFromName(const QString &name);

// The zone names, for messages and help.
QString HolidayZoneNames();

// The zone's name as HolidayZoneFromName reads it back ("alsace-moselle"); empty for None.
QString HolidayZoneName(THolidayZone zone);
// The zone as users know it ("Alsace-Moselle", "La Réunion"); empty for None.
QString HolidayZoneTitle(THolidayZone zone);
// Every zone but None, in the order of HolidayZoneNames.
QList<THolidayZone> HolidayZones();
