// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <optional>

// A school holiday zone: the three metropolitan zones, Corsica and the overseas académies, each
// with a calendar of its own.
enum class TSchoolZone {
    A,
    B,
    C,
    Corse,
    Guadeloupe,
    Guyane,
    Martinique,
    Mayotte,
    Reunion,
};

// The zone named by its key ("B", "corse", "reunion"), as users write it ("zone B", "Zone B",
// "La Réunion", "Corse") or by a metropolitan académie ("Lyon", "Aix-Marseille", "Normandie"),
// without regard to case and accents; nothing when the name is unknown.
std::optional<TSchoolZone> SchoolZoneFromName(const QString &name);

// The zone's key, as SchoolZoneFromName reads it back and the data files write it ("A",
// "corse", "reunion").
QString SchoolZoneName(TSchoolZone zone);
// The zone as users know it ("zone A", "Corse", "La Réunion").
QString SchoolZoneTitle(TSchoolZone zone);
// The zone after "de" in a French sentence ("de la zone A", "de Corse", "de La Réunion").
QString SchoolZoneOf(TSchoolZone zone);
// The keys of every zone, for messages and help ("A, B, C, corse, ...").
QString SchoolZoneNames();
// Every zone, in the order of SchoolZoneNames.
QList<TSchoolZone> SchoolZones();
