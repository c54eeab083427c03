// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "schoolholidays.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Reading the ministry's own publications of the school calendar (dataset
// fr-en-calendrier-scolaire): its iCalendar feeds (one zone, or "Zone-A-B-C-Corse.ics" cut into
// pieces shared by several zones) and its JSON and CSV exports. Their quirks, read here once:
//  - export dates are Paris midnights written in UTC ("2024-10-18T22:00:00+00:00" is
//    19 October), or with Paris's offset, or plain dates, read as dates in Paris whatever the
//    zone;
//  - the start is the day the decree names: the last day of classes when that is a school day
//    (the holiday begins the next day), else (a Saturday, a Sunday, a public holiday) the first
//    day without class; the end is the day classes resume; a one-day bridge has both on the
//    same day;
//  - summer comes twice, for pupils and for teachers: pupils count;
//  - the summer of the last published year (La Réunion's austral winter) has no end ("Début des
//    Vacances d'Été", or an end no later than its start): the zone is then known up to its
//    first day.

// The holidays of a feed or an export, the format told by its content; nothing and a French
// reason when it is none of them or no zone of it is usable. A zone with a faulty record (a
// date impossible or unreadable, an end before the start) or with overlapping holidays is left
// out, the other zones read; French notes, one line each, then name each zone left out with
// its first fault, and what the file has that the program does not use.
std::optional<TSchoolHolidays> ReadMinistryCalendar(
    const QByteArray &content, QString *error, QStringList *notes = nullptr);

struct TSchoolHolidaysImport {
    QString error; // French, empty when the import succeeded
    TSchoolHolidays imported; // what the file brought
    // French, on success, a line each: the zones replaced and up to when they are now known (or
    // that none was), the zones kept because the user's file already knew them further, and
    // what a damaged user's file lost.
    QString summary;
    // French, on success, a line each: what the reading of the file has to say (what it left
    // out), told after the summary.
    QStringList notes;

    // The summary, then the notes, a line each.
    QString Report() const;
};

// Checks the feed or export at `path` and stores it, in the data file format, at `target` (by
// default the user's, UserSchoolHolidaysPath()), as StoreSchoolHolidays does. A missing,
// unreadable, huge or malformed file changes nothing and gives the reason, naming the file.
TSchoolHolidaysImport ImportSchoolHolidays(
    const QString &path, const QString &target = UserSchoolHolidaysPath());

// Merges result->imported, read from the file shown as `source`, into the data file at
// `target`, atomically and under a lock on `target`.lock that other imports wait for: per zone
// the file keeps whichever knows it further, the import at equal reach (a correction comes
// with a newer publication); zones the import has not stay. A damaged file keeps what it still
// surely knows; one that cannot be read at all is left as it is and the import refused. Fills
// result->summary, or result->error.
void StoreSchoolHolidays(
    const QString &source, const QString &target, TSchoolHolidaysImport *result);
