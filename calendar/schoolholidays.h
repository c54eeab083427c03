// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "schoolzone.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One holiday of one zone. A day is in it from `first` (the first day without classes)
// included to `resume` (the morning classes start again) excluded. An invalid `resume` means the
// end is not published yet: then nothing of the zone is known after `first`.
struct TSchoolHoliday {
    TSchoolZone zone = TSchoolZone::A;
    QString name; // "Vacances de la Toussaint", "Pont de l'Ascension", "Vacances d'été"...
    QDate first;
    QDate resume;
    bool operator==(const TSchoolHoliday &) const = default;
};

// What the calendar says of one day in one zone.
struct TSchoolDay {
    enum Kind {
        Unknown, // outside the dates the calendar covers for the zone
        Ordinary, // known, and no school holiday
        Holiday,
    };
    Kind kind = Unknown;
    QString name; // the holiday's name, for Holiday
    QDate first; // the holiday's first day, for Holiday: its name prints on it
};

struct TSchoolHolidaysSalvage;

// The school holidays of the zones a calendar file covers.
class TSchoolHolidays {
public:
    // A calendar of every zone for decades is a few hundred kilobytes: more is not one.
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

    TSchoolHolidays() = default;

    // The holidays of a data file (zone,nom,debut,reprise lines, see data/school-holidays.csv);
    // nothing and a French reason naming the line when the text is not one.
    static std::optional<TSchoolHolidays> Parse(const QByteArray &text, QString *error);
    // What can be kept of a damaged data file, and what is lost, zone by zone; a text that
    // Parse takes gives the same holidays and loses nothing.
    static TSchoolHolidaysSalvage Salvage(const QByteArray &text);
    // The holidays given; nothing and a French reason when two of a zone overlap, or a holiday
    // without end is followed by another.
    static std::optional<TSchoolHolidays> FromHolidays(
        QList<TSchoolHoliday> holidays, QString *error);
    // The file that Parse reads back, after the comment lines given (without their "# ").
    QByteArray ToCsv(const QStringList &comments) const;

    // The day's holiday in the zone, or that it has none, or that the calendar does not know.
    TSchoolDay Day(const QDate &date, TSchoolZone zone) const;
    // The first and last days known for the zone: from the first holiday's first day to the
    // first day of a holiday without end, else to the last day classes resume. Invalid when the
    // calendar has nothing of the zone.
    QDate FirstKnown(TSchoolZone zone) const;
    QDate LastKnown(TSchoolZone zone) const;
    // The zones the calendar has holidays for.
    QList<TSchoolZone> Zones() const;
    // Every holiday, by zone then date.
    const QList<TSchoolHoliday> &Holidays() const { return m_holidays; }
    bool IsEmpty() const { return m_holidays.isEmpty(); }

    // The French notice for a printed day that the calendar does not know in the zone: "Les
    // vacances scolaires de la zone B ne sont connues que jusqu'au 4 juillet 2028 : ..." (or
    // "qu'à partir du ..." for a day before the first known one).
    QString UnknownNotice(TSchoolZone zone, const QDate &day) const;

    // For each zone, the holidays of whichever calendar knows it later (`newer` when equal).
    static TSchoolHolidays Merged(const TSchoolHolidays &base, const TSchoolHolidays &newer);

private:
    QList<TSchoolHoliday> m_holidays;
};

// What a damaged data file still gives. Line numbers count from 1, in the file's order.
struct TSchoolHolidaysSalvage {
    // The readable holidays of each zone as far as they are sure.
    TSchoolHolidays holidays;
    // The lines that are no holiday (the header and comments aside).
    QList<int> unreadable;
    // A zone's readable lines left out: after an unreadable line that may hide one of its
    // holidays (one among its lines in the file, or one of the zone from its first day on), or
    // from a pair of its holidays that contradict each other (they overlap, or one
    // without end is followed by another), since which of the two is right cannot be told.
    struct Loss {
        enum Reason { AfterUnreadable, Contradiction };
        TSchoolZone zone;
        QList<int> lines;
        Reason reason;
    };
    QList<Loss> dropped;

    bool Whole() const { return unreadable.isEmpty() && dropped.isEmpty(); }
};

// A date as French sentences write it: "1er septembre 2026", "4 juillet 2028".
QString FrenchLongDate(const QDate &date);

// The shipped calendar: beside the program (a build tree), else in the installed data folder.
// Empty when neither exists.
QString ShippedSchoolHolidaysPath();
// The calendar an import stores, in the user's data folder (~/.local/share/tempadix/).
QString UserSchoolHolidaysPath();

// The shipped calendar, each zone taken from the user's imported one where that knows it as far
// or further.
// A missing user file is no fault; an unreadable or malformed file adds a French warning naming
// it, and is left out.
TSchoolHolidays LoadSchoolHolidays(QStringList *warnings);
TSchoolHolidays LoadSchoolHolidays(
    const QString &shippedPath, const QString &userPath, QStringList *warnings);
