// SPDX-License-Identifier: GPL-3.0-or-later
#include "schoolholidays.h"
#include "schoolholidaysimport.h"
#include "sysutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks a school holiday calendar from end to end: reading its data file, reading the ministry's
// iCalendar, JSON and CSV exports, answering for one day in one zone, and importing an export into
// a stored calendar. Free helpers build exports or load fixtures and turn a day's answer into
// text. Most tests are table-driven: a slot ending in _data adds the rows, and the slot of the
// same name fetches them by column name and compares. Tests that write files work in a temporary
// folder of their own, so none depends on what another has stored. The last test runs the real
// program as several processes at once.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The helpers return a value, and QVERIFY leaves its function with a bare return, so it cannot
    // be used here. qFatal stops the whole test program instead of failing one row.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(path));
    return file.readAll();
}

QString fixture(const char *name)
{
    // The adjacent literals are joined at compile time, so SCHOOL_FIXTURES has to be a string
    // literal and not a variable.
    return QStringLiteral(SCHOOL_FIXTURES "/") + QLatin1String(name);
}

// Loads the shipped file with an empty path for the user calendar, so the result does not depend
// on who runs the tests. The file is read again at each call, thus once per row in the
// table-driven tests. A warning is fatal here, since the rows after it would fail with misleading
// answers.
TSchoolHolidays shipped()
{
    QStringList warnings;
    const TSchoolHolidays holidays
        = LoadSchoolHolidays(QStringLiteral(SHIPPED_SCHOOL_HOLIDAYS), QString(), &warnings);
    if (!warnings.isEmpty())
        qFatal("shipped calendar refused: %s", qPrintable(warnings.join(u'\n')));
    return holidays;
}

// Hands the reader the bytes alone, without the file name. The .json, .csv and .ics fixtures all
// pass through here, so the format has to be recognised from the content.
TSchoolHolidays ministry(const char *name)
{
    QString error;
    const auto holidays = ReadMinistryCalendar(readFile(fixture(name)), &error);
    if (!holidays)
        qFatal("fixture %s refused: %s", name, qPrintable(error));
    return *holidays;
}

// The day's answer in one string, so that a failing row shows all of it.
QString answer(const TSchoolDay &day)
{
    // Without a default case, the compiler can warn when a kind is added to the enumeration but
    // not here.
    switch (day.kind) {
    case TSchoolDay::Unknown:
        return QStringLiteral("inconnu");
    case TSchoolDay::Ordinary:
        return QStringLiteral("sans vacances");
    case TSchoolDay::Holiday:
        // The first day is part of the text, so a row fails when the right holiday is found with a
        // wrong start, for example when a holiday cut into pieces was not joined again.
        return day.name + QStringLiteral(" depuis le ") + day.first.toString(Qt::ISODate);
    }
    // Reached by none of the three kinds above; the empty text equals no expected value in the
    // tables.
    return {};
}

// Columns shared by the tests that ask for one day of one zone. Each row has to stream its values
// in this order, zone, date, expected, because they are matched by position when the row is added
// and by name only when fetched.
void addDayColumns()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
}

// A record of the ministry's JSON export, for imports written in the test.
QByteArray record(const char *zone, const char *description, const char *start, const char *end)
{
    // The values are pasted in unescaped, so a quote or a backslash in a description would break
    // the JSON. "Zone " is put before the zone, which suits the letters A, B and C but not names
    // such as Réunion.
    QByteArray text = QByteArray("{\"description\": \"") + description + "\", \"zones\": \"Zone "
        + zone + "\", \"start_date\": \"" + start + '"';
    // An empty end leaves the field out altogether, whereas jsonExport() writes it as an empty
    // string. The pointer is read without a check, so it must not be null.
    if (*end)
        text += QByteArray(", \"end_date\": \"") + end + '"';
    return text + '}';
}

QByteArray exportOf(const QList<QByteArray> &records)
{
    QByteArray text = "[";
    // The text starts as "[", of size 1, so the first record gets no separator and the later ones
    // do. An empty list gives "[]".
    for (const QByteArray &r : records)
        text += (text.size() > 1 ? ", " : "") + r;
    return text + ']';
}

// The holiday lines of a data file, without its comments and header.
QString holidayLines(const QByteArray &csv)
{
    QStringList lines;
    // A final newline leaves an empty last piece, dropped below, and the result has no newline at
    // its end, so expected texts must have none either. An unreadable line is not filtered out: if
    // one stayed in a stored file, the comparison would show it.
    for (const QByteArray &line : csv.split('\n')) {
        if (!line.isEmpty() && !line.startsWith('#') && line != "zone,nom,debut,reprise")
            lines.append(QString::fromUtf8(line));
    }
    return lines.join(u'\n');
}

// This and kOrdinary must stay equal to what answer() returns for those kinds, since rows are
// compared as text.
const QString kUnknown = QStringLiteral("inconnu");
// In place of a stored calendar, a folder: a file that cannot be read.
const QByteArray kFolder = "<dossier>";
const QString kOrdinary = QStringLiteral("sans vacances");

// A JSON export of the records given, each "description;start;end;zones".
QByteArray jsonExport(const QStringList &records)
{
    QStringList objects;
    for (const QString &record : records) {
        // value() gives an empty string for a field that is absent, so a short record does not
        // fail here. "Vacances de Noël;2024-12-21;;Zone C" gives an empty end_date. All four
        // values go to one arg() call, which does not expand a percent sign found inside a value.
        const QStringList f = record.split(u';');
        objects.append(QStringLiteral("{\"description\": \"%1\", \"start_date\": \"%2\", "
                                      "\"end_date\": \"%3\", \"zones\": \"%4\"}")
                           .arg(f.value(0), f.value(1), f.value(2), f.value(3)));
    }
    return QStringLiteral("[%1]").arg(objects.join(u',')).toUtf8();
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a _data slot before its partner
// instead of as a test. The two names must match apart from that suffix, or the test finds no rows
// to fetch.
class TestSchoolHolidays : public QObject {
    Q_OBJECT

private slots:
    void zoneNames_data();
    void zoneNames();
    void shippedDays_data();
    void shippedDays();
    void shippedLastKnown_data();
    void shippedLastKnown();
    void exportQuirks_data();
    void exportQuirks();
    void csvExport();
    void icalendarPieces_data();
    void icalendarPieces();
    void dataFileErrors_data();
    void dataFileErrors();
    void userCalendarWhereItKnowsMore();
    void unknownNotice();
    void import_data();
    void import();
    void userCalendarAtEqualReach_data();
    void userCalendarAtEqualReach();
    void importKeepsWhatIsKnown_data();
    void importKeepsWhatIsKnown();
    void concurrentImports();
};

// The zone a setting, an option or an export names, by key, by title or by académie.
void TestSchoolHolidays::zoneNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key"); // empty: no zone
    QTest::newRow("key") << "B"
                         << "B";
    QTest::newRow("export's zone") << "Zone C"
                                   << "C";
    QTest::newRow("lower case") << "zone a"
                                << "A";
    QTest::newRow("Corse") << "Corse"
                           << "corse";
    QTest::newRow("overseas with article and accent") << "La Réunion"
                                                      << "reunion";
    QTest::newRow("overseas as the export writes it") << "Réunion"
                                                      << "reunion";
    QTest::newRow("académie") << "Lyon"
                              << "A";
    QTest::newRow("académie with accent and dash") << "Orléans-Tours"
                                                   << "B";
    QTest::newRow("académie merged in 2020") << "Normandie"
                                             << "B";
    // A zone name outside those supported must give no zone at all, not the nearest one.
    QTest::newRow("zone this program does not know") << "Polynésie"
                                                     << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestSchoolHolidays::zoneNames()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    const auto zone = SchoolZoneFromName(name);
    // The key is compared through SchoolZoneName(), so the row also checks that a zone is written
    // back under its key. With no zone the actual value is a null QString, which compares equal to
    // the empty key of the row.
    QCOMPARE(zone ? SchoolZoneName(*zone) : QString(), key);
}

// The shipped calendar, against the decrees' dates: a holiday runs from its first day without
// classes to the day before classes resume.
void TestSchoolHolidays::shippedDays_data()
{
    addDayColumns();
    const QString toussaint = QStringLiteral("Vacances de la Toussaint depuis le 2026-10-17");
    // Autumn dates are the same for the three zones, so the four days around both ends are asked
    // in each: 16 October is still a class day, 17 October to 1 November are holidays, and 2
    // November, the resumption date, is a class day again.
    for (const char *zone : { "A", "B", "C" }) {
        QTest::addRow("Toussaint 2026 zone %s: Friday before", zone)
            << zone << QDate(2026, 10, 16) << kOrdinary;
        QTest::addRow("Toussaint 2026 zone %s: first Saturday", zone)
            << zone << QDate(2026, 10, 17) << toussaint;
        QTest::addRow("Toussaint 2026 zone %s: last Sunday", zone)
            << zone << QDate(2026, 11, 1) << toussaint;
        QTest::addRow("Toussaint 2026 zone %s: classes resume", zone)
            << zone << QDate(2026, 11, 2) << kOrdinary;
    }
    // The same 28 February is asked in three zones to show that their dates are kept apart: A has
    // been on holiday since the 13th, B since the 20th, and C has already resumed.
    QTest::newRow("winter 2027 zone A")
        << "A" << QDate(2027, 2, 28) << "Vacances d'hiver depuis le 2027-02-13";
    QTest::newRow("winter 2027 zone B")
        << "B" << QDate(2027, 2, 28) << "Vacances d'hiver depuis le 2027-02-20";
    QTest::newRow("winter 2027 zone C is over") << "C" << QDate(2027, 2, 28) << kOrdinary;
    QTest::newRow("spring 2028 zone A after 8 May")
        << "A" << QDate(2028, 5, 8) << "Vacances de printemps depuis le 2028-04-22";
    QTest::newRow("Ascension bridge 2027 from the Thursday")
        << "C" << QDate(2027, 5, 7) << "Pont de l'Ascension depuis le 2027-05-06";
    QTest::newRow("summer 2027: pupils' last day")
        << "B" << QDate(2027, 9, 1) << "Vacances d'été depuis le 2027-07-03";
    QTest::newRow("summer 2027: pupils resume") << "B" << QDate(2027, 9, 2) << kOrdinary;
    QTest::newRow("summer 2028: Tuesday, the last day of classes")
        << "C" << QDate(2028, 7, 4) << kOrdinary;
    // This summer has no resumption date, so its first day is all that can be answered. 5 July is
    // a holiday, and 6 July is unknown instead of being assumed to be one.
    QTest::newRow("summer 2028 without end: first day, Wednesday")
        << "A" << QDate(2028, 7, 5) << "Vacances d'été depuis le 2028-07-05";
    QTest::newRow("summer 2028 without end: next day unknown")
        << "A" << QDate(2028, 7, 6) << kUnknown;
    // A day between two known holidays is an ordinary one, but before the first known holiday
    // nothing tells whether there were classes, so the answer must be unknown.
    QTest::newRow("before the first known holiday") << "B" << QDate(2024, 9, 10) << kUnknown;
    QTest::newRow("Corse 2025 summer start")
        << "corse" << QDate(2025, 7, 5) << "Vacances d'été depuis le 2025-07-05";
    QTest::newRow("Corse after its last known day") << "corse" << QDate(2026, 10, 20) << kUnknown;
    QTest::newRow("overseas zone not shipped") << "guadeloupe" << QDate(2026, 10, 20) << kUnknown;
}

void TestSchoolHolidays::shippedDays()
{
    QFETCH(QString, zone);
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    // The zone is dereferenced unchecked, so each row must use a name that SchoolZoneFromName()
    // knows.
    QCOMPARE(answer(shipped().Day(date, *SchoolZoneFromName(zone))), expected);
}

void TestSchoolHolidays::shippedLastKnown_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDate>("last");
    // For a summer without end the last known day is its first day, as the following day is
    // already unknown.
    QTest::newRow("A") << "A" << QDate(2028, 7, 5);
    QTest::newRow("B") << "B" << QDate(2028, 7, 5);
    QTest::newRow("C") << "C" << QDate(2028, 7, 5);
    QTest::newRow("corse") << "corse" << QDate(2025, 7, 5);
    // A zone without any holiday has a null date as its last known day, and two null dates compare
    // equal.
    QTest::newRow("reunion") << "reunion" << QDate();
}

void TestSchoolHolidays::shippedLastKnown()
{
    QFETCH(QString, zone);
    QFETCH(QDate, last);
    QCOMPARE(shipped().LastKnown(*SchoolZoneFromName(zone)), last);
}

// The ministry's JSON export, read the way its dates are written.
void TestSchoolHolidays::exportQuirks_data()
{
    addDayColumns();
    // Paris is at UTC+2 on 19 October 2024, so its midnight is 22:00 UTC on the 18th. Taking the
    // UTC date would start the holiday a day early, and so would a fixed offset of one hour, which
    // gives 23:00 on the 18th. The next row guards that day.
    QTest::newRow("UTC midnight is the next day in Paris")
        << "A" << QDate(2024, 10, 19) << "Vacances de la Toussaint depuis le 2024-10-19";
    QTest::newRow("UTC midnight: the day before is not known")
        << "A" << QDate(2024, 10, 18) << kUnknown;
    // By 4 November Paris is back at UTC+1. The end date is the day classes resume, so it is no
    // longer a holiday, yet it is still a known day and not an unknown one.
    QTest::newRow("winter-time end is the resumption day")
        << "A" << QDate(2024, 11, 4) << kOrdinary;
    // Midnight in Paris on 2 March is 19:00 on 1 March in Guadeloupe. Converting to the zone's own
    // local time would therefore move the holiday a day back.
    QTest::newRow("overseas zone: Paris date, not Guadeloupe's")
        << "guadeloupe" << QDate(2025, 3, 2) << "Vacances de Carnaval depuis le 2025-03-02";
    QTest::newRow("overseas zone: its local day before is not in it")
        << "guadeloupe" << QDate(2025, 3, 1) << kUnknown;
    // The two rows stand on either side of the resumption: 31 August must still be a holiday and 1
    // September a class day, whichever of the two summers comes first in the file.
    QTest::newRow("summer twice: the pupils' end counts")
        << "A" << QDate(2025, 8, 31) << "Vacances d'été depuis le 2025-07-05";
    QTest::newRow("summer twice: pupils resume") << "A" << QDate(2025, 9, 1) << kOrdinary;
    QTest::newRow("open-ended summer: its first day")
        << "A" << QDate(2026, 7, 4) << "Vacances d'été depuis le 2026-07-04";
    QTest::newRow("open-ended summer: then unknown") << "A" << QDate(2026, 8, 1) << kUnknown;
    // A marker gives only the start of a holiday. It must end up the same as a summer without end:
    // the first day is known, the next is not.
    QTest::newRow("summer start marker")
        << "B" << QDate(2026, 7, 4) << "Vacances d'été depuis le 2026-07-04";
    QTest::newRow("summer start marker: then unknown") << "B" << QDate(2026, 7, 5) << kUnknown;
    // A bridge of one day must not vanish as an empty period, nor spread over the weekend: Friday
    // 30 May is a holiday and Saturday 31 May is not.
    QTest::newRow("one-day bridge: its day")
        << "C" << QDate(2025, 5, 30) << "Pont de l'Ascension depuis le 2025-05-30";
    QTest::newRow("one-day bridge: the day after") << "C" << QDate(2025, 5, 31) << kOrdinary;
    // Thursday 7 July 2022 is the last day with classes, so the holiday starts on the Friday. A
    // holiday answer here would mean that the date written in the export was taken as the first
    // free day.
    QTest::newRow("summer from a Thursday: its last day of classes is no holiday")
        << "C" << QDate(2022, 7, 7) << kUnknown;
    QTest::newRow("summer from a Thursday: the Friday")
        << "C" << QDate(2022, 7, 8) << "Vacances d'été depuis le 2022-07-08";
    QTest::newRow("austral winter with its end")
        << "reunion" << QDate(2024, 8, 18) << "Vacances d'hiver austral depuis le 2024-07-06";
    QTest::newRow("austral winter with its end: classes resume")
        << "reunion" << QDate(2024, 8, 19) << kOrdinary;
    // The same holiday appears with its end in 2024 and as a bare start in 2025. Only the second
    // leaves the following day unknown.
    QTest::newRow("austral winter start marker")
        << "reunion" << QDate(2025, 7, 5) << "Vacances d'hiver austral depuis le 2025-07-05";
    QTest::newRow("austral winter start marker: then unknown")
        << "reunion" << QDate(2025, 7, 6) << kUnknown;
}

void TestSchoolHolidays::exportQuirks()
{
    QFETCH(QString, zone);
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(answer(ministry("school-export.json").Day(date, *SchoolZoneFromName(zone))), expected);
}

// The CSV export, with a byte order mark, its column labels and quoted fields, holds the same
// records as the JSON one.
void TestSchoolHolidays::csvExport()
{
    // Compares the complete lists, order included, so the rows of exportQuirks() hold for the CSV
    // export as well. Equality alone would not notice a mistake made alike in both formats; those
    // rows do.
    QCOMPARE(ministry("school-export.csv").Holidays(), ministry("school-export.json").Holidays());
}

// The combined feed cuts each holiday where another zone's starts or ends: each zone gets its
// holiday whole again, and the teachers' days are left out.
void TestSchoolHolidays::icalendarPieces_data()
{
    addDayColumns();
    // The day lies in the last piece, but the answer must carry the start of the first one, 22
    // February. If the pieces were stored as separate holidays, the name would be right and the
    // date wrong.
    QTest::newRow("zone A winter, last piece")
        << "A" << QDate(2025, 3, 9) << "Vacances d'hiver depuis le 2025-02-22";
    QTest::newRow("zone A resumes") << "A" << QDate(2025, 3, 10) << kOrdinary;
    QTest::newRow("zone B winter, shared piece")
        << "B" << QDate(2025, 2, 23) << "Vacances d'hiver depuis le 2025-02-08";
    QTest::newRow("zone B resumes") << "B" << QDate(2025, 2, 24) << kOrdinary;
    QTest::newRow("zone C winter")
        << "C" << QDate(2025, 3, 2) << "Vacances d'hiver depuis le 2025-02-15";
    // Corse shares pieces with other zones, so one event has to count for each zone it names, not
    // just for the first.
    QTest::newRow("Corse from a shared piece")
        << "corse" << QDate(2025, 2, 15) << "Vacances d'hiver depuis le 2025-02-15";
    QTest::newRow("bridge for Corse too")
        << "corse" << QDate(2025, 6, 1) << "Pont de l'Ascension depuis le 2025-05-29";
    QTest::newRow("summer start, teachers' days ignored")
        << "C" << QDate(2025, 7, 5) << "Vacances d'été depuis le 2025-07-05";
}

void TestSchoolHolidays::icalendarPieces()
{
    QFETCH(QString, zone);
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(answer(ministry("school-feed.ics").Day(date, *SchoolZoneFromName(zone))), expected);
}

void TestSchoolHolidays::dataFileErrors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    const QByteArray header = "# commentaire\nzone,nom,debut,reprise\n";
    QTest::newRow("no header") << QByteArray("A,Vacances de Noël,2024-12-21,2025-01-06\n")
                               << "ligne 1 : l'en-tête « zone,nom,debut,reprise » est attendu";
    QTest::newRow("unknown zone") << header + "Z,Vacances de Noël,2024-12-21,2025-01-06\n"
                                  << "ligne 3 : zone inconnue « Z »";
    QTest::newRow("bad date") << header + "A,Vacances de Noël,2024-12-32,2025-01-06\n"
                              << "ligne 3 : date de début illisible « 2024-12-32 »";
    QTest::newRow("resume before start") << header + "A,Vacances de Noël,2025-01-06,2024-12-21\n"
                                         << "ligne 3 : la reprise n'est pas après le début";
    // Each line is valid by itself: the fault is that winter starts on 5 January, before Christmas
    // ends on the 6th. The expected text is therefore about a pair of holidays and names no line.
    QTest::newRow("overlap") << header
            + "A,Vacances de Noël,2024-12-21,2025-01-06\n"
              "A,Vacances d'hiver,2025-01-05,2025-01-20\n"
                             << "se chevauchent";
    // An empty last field is allowed and means no known end. Nothing may follow it in the same
    // zone, since the days between the two could be neither holidays nor class days with
    // certainty.
    QTest::newRow("holiday after one without end")
        << header
            + "B,Vacances d'été,2025-07-05,\nB,Vacances de la Toussaint,2025-10-18,2025-11-03\n"
        << "n'ont pas de fin, mais d'autres vacances les suivent";
}

void TestSchoolHolidays::dataFileErrors()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QString why;
    QVERIFY(!TSchoolHolidays::Parse(text, &why));
    // A row holds just a fragment of the message, so the wording around it may change freely.
    QVERIFY2(why.contains(error), qPrintable(why));
}

// A user calendar is used for the zones it knows further than the shipped one, and only those;
// a malformed one is named in a warning and left out.
void TestSchoolHolidays::userCalendarWhereItKnowsMore()
{
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user.csv"));
    QFile file(user);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // In this file zone A reaches 6 November 2028, beyond the shipped 5 July 2028, while zone B
    // stops at 6 January 2025. One load therefore has to take A from the user and B from the
    // shipped calendar.
    file.write("zone,nom,debut,reprise\n"
               "A,Vacances d'été,2028-07-05,2028-09-04\n"
               "A,Vacances de la Toussaint,2028-10-21,2028-11-06\n"
               "B,Vacances de Noël,2024-12-21,2025-01-06\n");
    // Closing flushes the buffered text; otherwise the load below could read an empty or partial
    // file.
    file.close();
    QStringList warnings;
    const TSchoolHolidays merged
        = LoadSchoolHolidays(QStringLiteral(SHIPPED_SCHOOL_HOLIDAYS), user, &warnings);
    QVERIFY(warnings.isEmpty());
    // When a holiday has an end, the last known day is the resumption day, not the last day off.
    QCOMPARE(merged.LastKnown(TSchoolZone::A), QDate(2028, 11, 6));
    QCOMPARE(answer(merged.Day(QDate(2028, 10, 25), TSchoolZone::A)),
        "Vacances de la Toussaint depuis le 2028-10-21");
    QCOMPARE(merged.LastKnown(TSchoolZone::B), QDate(2028, 7, 5));
    // This day is missing from the user's zone B, so finding the holiday proves that the shipped
    // zone was kept whole.
    QCOMPARE(answer(merged.Day(QDate(2027, 2, 28), TSchoolZone::B)),
        "Vacances d'hiver depuis le 2027-02-20");

    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The line lacks its last comma, so it has three fields and is malformed. With the comma it
    // would be a valid holiday without end.
    file.write("zone,nom,debut,reprise\nA,Vacances d'été,2028-07-05\n");
    file.close();
    const TSchoolHolidays fallback
        = LoadSchoolHolidays(QStringLiteral(SHIPPED_SCHOOL_HOLIDAYS), user, &warnings);
    // The list is the one used for the first load, which left it empty, so a size of 1 counts this
    // load alone.
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(user) && warnings.first().contains(u"ligne 2"),
        qPrintable(warnings.first()));
    QCOMPARE(fallback.LastKnown(TSchoolZone::A), QDate(2028, 7, 5));
}

// Covers the three wordings of the notice: a day after the last known one, a day before the first
// known one, and a zone with no holidays. The first is compared in full and the others by their
// beginning, up to the part that differs.
void TestSchoolHolidays::unknownNotice()
{
    // French puts a space before a colon and inside guillemets, and the notice uses one that
    // cannot break across lines. It is joined in by name, as it would look like a plain space in
    // the source.
    const QString nbsp(QChar(0x00A0));
    const TSchoolHolidays holidays = shipped();
    QCOMPARE(holidays.UnknownNotice(TSchoolZone::B, QDate(2028, 9, 11)),
        "Les vacances scolaires de la zone B ne sont connues que jusqu'au 5 juillet 2028" + nbsp
            + ": ces jours sont imprimés sans vacances scolaires. Un calendrier plus "
              "complet, téléchargé depuis le jeu de données «"
            + nbsp + "Calendrier scolaire" + nbsp
            + "» du ministère de l'Éducation nationale, s'ajoute avec «" + nbsp
            + "tempadix --import-school-holidays FICHIER" + nbsp + "».");
    QVERIFY(holidays.UnknownNotice(TSchoolZone::A, QDate(2023, 9, 4))
                .startsWith("Les vacances scolaires de la zone A ne sont connues qu'à partir du "
                            "19 octobre 2024"));
    QVERIFY(holidays.UnknownNotice(TSchoolZone::Reunion, QDate(2026, 9, 4))
                .startsWith("Les vacances scolaires de La Réunion ne sont pas connues"));
}

// A good file is stored in the data file format beside the zones of an earlier import, the
// summary naming the zones imported, each zone left out with its first fault and what the file
// has that is not used; a bad one changes nothing and says why, naming the file.
void TestSchoolHolidays::import_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file at all
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("summary"); // each in it, French spacing aside
    const QStringList abcToussaint = {
        "Vacances de la Toussaint;2024-10-19;2024-11-04;Zone A",
        "Vacances de la Toussaint;2024-10-19;2024-11-04;Zone B",
        "Vacances de la Toussaint;2024-10-19;2024-11-04;Zone C",
    };
    // Every component opened is also closed, so depth is the only thing wrong with this input. A
    // reader that called itself for each level could exhaust the stack at 150,000 levels; the row
    // expects a refusal beyond 64.
    QByteArray nested;
    for (int i = 0; i < 150000; ++i)
        nested += "BEGIN:VCALENDAR\r\n";
    for (int i = 0; i < 150000; ++i)
        nested += "END:VCALENDAR\r\n";

    QTest::newRow("iCalendar feed")
        << readFile(fixture("school-feed.ics")) << ""
        << QStringList { "zone A jusqu'au 5 juillet 2025, zone B jusqu'au 5 juillet 2025, zone C "
                         "jusqu'au 5 juillet 2025, Corse jusqu'au 2 juin 2025" };
    QTest::newRow("JSON export: zones, then what it has that is not used")
        << readFile(fixture("school-export.json")) << ""
        << QStringList { "zone A jusqu'au 4 juillet 2026",
               "La Réunion jusqu'au 5 juillet 2025.\nNon repris : les dates des enseignants, les "
               "zones Polynésie et Nouvelle Calédonie." };
    // The quoted field "Lyon; Grenoble" contains the separator, so splitting at each semicolon
    // would shift the zone into the wrong column. The start has a Paris offset and the end is a
    // plain date, and both must give a calendar day.
    QTest::newRow("CSV export with field names, Paris offsets and plain dates")
        << QByteArray("description;population;start_date;end_date;location;zones;annee_scolaire\n"
                      "\"Vacances de la Toussaint\";-;2024-10-19T00:00:00+02:00;2024-11-04;"
                      "\"Lyon; Grenoble\";Zone A;2024-2025\n")
        << "" << QStringList { "importées : zone A jusqu'au 4 novembre 2024." };
    // Records are numbered over the whole file: three Toussaint records and the Christmas one come
    // first, so the faulty winter is number 5. One bad record drops its whole zone, including zone
    // B's two good holidays, because a partial zone would show ordinary days where a holiday is
    // missing.
    QTest::newRow("mixed export: faulty zones left out, the others imported")
        << jsonExport(abcToussaint
               + QStringList {
                   "Vacances de Noël;2024-12-21;2025-01-06;Zone B",
                   "Vacances d'Hiver;2025-03-10;2025-02-22;Zone B",
                   "Vacances d'Été austral;2018-12-22;2019-01-28;Réunion",
                   "Vacances de fin d'année;2018-12-15;2019-01-14;Réunion",
               })
        << ""
        << QStringList { "zone A jusqu'au 4 novembre 2024, zone C jusqu'au 4 novembre 2024.",
               "Vacances scolaires de la zone B non importées : l'enregistrement n° 5 (« Vacances "
               "d'Hiver ») finit le 22 février 2025, avant de commencer le 10 mars 2025.",
               "Vacances scolaires de La Réunion non importées : les « Vacances de fin d'année » "
               "et les « Vacances d'Été austral » de La Réunion se chevauchent" };
    // A null array makes import() write no source file at all; an empty but non-null one would
    // still create it.
    QTest::newRow("missing file") << QByteArray() << "n'existe pas" << QStringList();
    QTest::newRow("neither format")
        << QByteArray("Vacances : du 19 au 4\n")
        << "ni un calendrier iCalendar ni un export JSON ou CSV" << QStringList();
    QTest::newRow("malformed iCalendar")
        << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1\r\n"
                      "DTSTART;VALUE=DATE:2025AB08\r\nSUMMARY:Vacances d'Hiver - Zone B\r\n"
                      "END:VEVENT\r\nEND:VCALENDAR\r\n")
        << "mal formé" << QStringList();
    QTest::newRow("iCalendar nested 150,000 deep")
        << nested << "calendrier iCalendar trop imbriqué (plus de 64 composants" << QStringList();
    QTest::newRow("iCalendar without events")
        << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n") << "aucun événement"
        << QStringList();
    QTest::newRow("truncated JSON") << QByteArray("[{\"description\": \"Vacances de Noël\", ")
                                    << "JSON illisible" << QStringList();
    QTest::newRow("JSON records without dates")
        << QByteArray("[{\"description\": \"Vacances de Noël\", \"zones\": \"Zone A\"}]")
        << "l'enregistrement n° 1 n'a pas les champs" << QStringList();
    QTest::newRow("CSV without the export's columns")
        << QByteArray("Description;Zones\nVacances de Noël;Zone A\n")
        << "n'a pas les colonnes Description, Date de début" << QStringList();
    // The record is readable and has its dates, but a return to school is not a holiday. A file
    // without a single holiday is refused, so it cannot pass as a successful import.
    QTest::newRow("no holiday in it")
        << QByteArray("[{\"description\": \"Rentrée scolaire des élèves\", \"population\": "
                      "\"Élèves\", \"start_date\": \"2025-08-31T22:00:00+00:00\", \"end_date\": "
                      "\"2025-08-31T22:00:00+00:00\", \"zones\": \"Zone A\"}]")
        << "aucune période de vacances scolaires" << QStringList();
    // The overlap message gives the name as it is stored, "d'hiver", where the export wrote
    // "d'Hiver". Messages about a single record quote its description as written, as in the rows
    // on impossible dates.
    QTest::newRow("overlapping holidays")
        << jsonExport({ "Vacances de Noël;2024-12-21;2025-01-06;Zone A",
               "Vacances d'Hiver;2025-01-04;2025-01-20;Zone A" })
        << "zone A : les « Vacances de Noël » et les « Vacances d'hiver » de la zone A se "
           "chevauchent"
        << QStringList();
    QTest::newRow("ends before it starts")
        << jsonExport({ "Vacances de Noël;2025-01-06;2024-12-21;Zone A" })
        << "zone A : l'enregistrement n° 1 (« Vacances de Noël ») finit le 21 décembre 2024, "
           "avant de commencer le 6 janvier 2025"
        << QStringList();
    QTest::newRow("impossible start")
        << jsonExport({ "Vacances d'Hiver;2025-02-30;2025-03-10;Zone A" })
        << "zone A : l'enregistrement n° 1 (« Vacances d'Hiver ») a une date de début impossible "
           "(« 2025-02-30 »)"
        << QStringList();
    QTest::newRow("impossible end")
        << jsonExport({ "Vacances d'Hiver;2025-02-22;2025-13-10;Zone A" })
        << "a une date de fin impossible (« 2025-13-10 »)" << QStringList();
    QTest::newRow("implausible year")
        << jsonExport({ "Vacances d'Hiver;1825-02-22;1825-03-10;Zone A" })
        << "a une date invraisemblable (le 22 février 1825)" << QStringList();
    // With no good zone left, the faults become the error itself, one per zone and joined by a
    // semicolon. Christmas without an end is a fault, although a summer without one is accepted.
    QTest::newRow("every zone faulty: each named")
        << jsonExport({ "Vacances de Noël;2025-01-06;2024-12-21;Zone A",
               "Vacances de Noël;2024-12-21;;Zone C" })
        << "zone A : l'enregistrement n° 1 (« Vacances de Noël ») finit le 21 décembre 2024, "
           "avant de commencer le 6 janvier 2025 ; zone C : l'enregistrement n° 2 (« Vacances de "
           "Noël ») du 21 décembre 2024 n'a pas de date de fin"
        << QStringList();
}

void TestSchoolHolidays::import()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QFETCH(QStringList, summary);

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("calendrier"));
    if (!content.isNull()) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // An earlier import of another zone, and of zone A that the new file replaces.
    const QString target = dir.filePath(QStringLiteral("data/tempadix/school-holidays.csv"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("data/tempadix"))));
    // Zone A is there to be replaced, since each successful row brings an A that reaches past
    // January 2021. Mayotte is in none of the rows, so it must come through untouched.
    const QByteArray before = "zone,nom,debut,reprise\n"
                              "A,Vacances de Noël,2020-12-19,2021-01-04\n"
                              "mayotte,Vacances de la 1re période,2025-10-11,2025-10-27\n";
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }

    const TSchoolHolidaysImport result = ImportSchoolHolidays(source, target);
    if (!error.isEmpty()) {
        // The expected text goes through FrenchSpacing(), so the rows can be typed with plain
        // spaces.
        QVERIFY2(result.error.contains(FrenchSpacing(error)), qPrintable(result.error));
        QVERIFY2(result.error.contains(source), qPrintable(result.error));
        // A refused import must leave the store identical byte for byte, not just equal in
        // meaning.
        QCOMPARE(readFile(target), before);
        return;
    }
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    for (const QString &said : summary)
        QVERIFY2(result.Report().contains(FrenchSpacing(said)), qPrintable(result.Report()));
    QString why;
    const auto stored = TSchoolHolidays::Parse(readFile(target), &why);
    QVERIFY2(stored, qPrintable(why));
    // Everything stored apart from Mayotte has to equal what the import reports. If the Christmas
    // of 2020 had survived in zone A, this list would be longer and the comparison would fail.
    QList<TSchoolHoliday> storedImported;
    for (const TSchoolHoliday &h : stored->Holidays()) {
        if (h.zone != TSchoolZone::Mayotte)
            storedImported.append(h);
    }
    QCOMPARE(storedImported, result.imported.Holidays());
    QCOMPARE(stored->LastKnown(TSchoolZone::Mayotte), QDate(2025, 10, 27));
}

// The user's calendar wins over the shipped one where it knows a zone as far or further: a
// correction of known dates, imported from a newer publication, reaches the sheet.
void TestSchoolHolidays::userCalendarAtEqualReach_data()
{
    QTest::addColumn<QByteArray>("user"); // holiday lines of zone B
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    // The shipped zone B is known up to 4 July 2028, its Christmas 2027 resumes on 3 January.
    QTest::newRow("as far: its corrected date wins")
        << QByteArray("B,Vacances de Noël,2027-12-18,2028-01-02\nB,Vacances d'été,2028-07-05,\n")
        << QDate(2028, 1, 2) << kOrdinary;
    // Without the summer line the user's zone B ends on 2 January 2028, short of the shipped one.
    // Its earlier resumption is therefore ignored, and 2 January is still a holiday. In the row
    // above the same correction wins, because the summer start brings both to the same last day.
    QTest::newRow("less far: the shipped zone stays")
        << QByteArray("B,Vacances de Noël,2027-12-18,2028-01-02\n") << QDate(2028, 1, 2)
        << "Vacances de Noël depuis le 2027-12-18";
}

void TestSchoolHolidays::userCalendarAtEqualReach()
{
    QFETCH(QByteArray, user);
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("zone,nom,debut,reprise\n" + user);
    file.close();
    QStringList warnings;
    const TSchoolHolidays merged
        = LoadSchoolHolidays(QStringLiteral(SHIPPED_SCHOOL_HOLIDAYS), path, &warnings);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    QCOMPARE(answer(merged.Day(date, TSchoolZone::B)), expected);
    // The user's file says nothing about zone A, so replacing zone B must not shorten it.
    QCOMPARE(merged.LastKnown(TSchoolZone::A), shipped().LastKnown(TSchoolZone::A));
}

// An import into a stored calendar: per zone the one that knows further stays, the import at
// equal reach; a damaged stored calendar keeps what it surely knows and names the lines lost;
// one that cannot be read is left alone.
void TestSchoolHolidays::importKeepsWhatIsKnown_data()
{
    QTest::addColumn<QByteArray>("store"); // null: none; kFolder: a folder in its place
    QTest::addColumn<QByteArray>("content"); // the file imported
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("summary"); // exact, "SRC" for the imported file's name
    QTest::addColumn<QString>("stored"); // the holiday lines stored after the import

    const QByteArray header = "# Importé avant\nzone,nom,debut,reprise\n";
    // The calendar that knows furthest, up to 5 July 2028. The import olderA stops at 5 January
    // 2026, so it can never replace this one.
    const QByteArray farA
        = "A,Vacances de Noël,2027-12-18,2028-01-03\nA,Vacances d'été,2028-07-05,\n";
    const QByteArray olderA
        = exportOf({ record("A", "Vacances de Noël", "2025-12-20", "2026-01-05") });
    const QByteArray noelC
        = exportOf({ record("C", "Vacances de Noël", "2024-12-21", "2025-01-06") });
    const QString storedC = QStringLiteral("C,Vacances de Noël,2024-12-21,2025-01-06");
    const QString importedC
        = QStringLiteral("Vacances scolaires importées : zone C jusqu'au 6 janvier 2025.");
    const QString keptA = QStringLiteral("zone A : déjà connue jusqu'au 5 juillet 2028, gardée");
    // Ends in a newline so that it counts as exactly one line, and holds bytes that are not valid
    // UTF-8.
    const QByteArray garbage = "\x01\x02\xff\xfe\n";

    QTest::newRow("older import after a newer one")
        << header + farA << olderA << ""
        << "Aucune zone remplacée : le calendrier enregistré connaît déjà plus loin chaque zone "
           "de « SRC ».\n"
            + keptA
        << holidayLines(farA);
    // The choice is made zone by zone: A stays because the store knows it further, while B, absent
    // from the store, is added. The report names both.
    QTest::newRow("one zone kept, another imported")
        << header + farA
        << exportOf({ record("A", "Vacances de Noël", "2025-12-20", "2026-01-05"),
               record("B", "Vacances de Noël", "2025-12-20", "2026-01-05") })
        << ""
        << "Vacances scolaires importées : zone B jusqu'au 5 janvier 2026.\n" + keptA
        << holidayLines(farA) + "\nB,Vacances de Noël,2025-12-20,2026-01-05";
    // The export names the last day of classes, Tuesday 4 July: the store's 5 July, as far.
    QTest::newRow("as far: a corrected date replaces")
        << header + farA
        << exportOf({ record("A", "Vacances de Noël", "2027-12-18", "2028-01-04"),
               record("A", "Début des Vacances d'Été", "2028-07-04", "") })
        << ""
        << "Vacances scolaires importées : zone A jusqu'au 5 juillet 2028."
        << "A,Vacances de Noël,2027-12-18,2028-01-04\nA,Vacances d'été,2028-07-05,";

    QTest::newRow("damaged: unreadable line between two zones")
        << header + "A,Vacances de Noël,2024-12-21,2025-01-06\n" + garbage
            + "B,Vacances de Noël,2024-12-21,2025-01-06\n"
        << noelC << ""
        << importedC + "\nle calendrier enregistré avait une ligne illisible (ligne 4), perdue"
        << "A,Vacances de Noël,2024-12-21,2025-01-06\nB,Vacances de Noël,2024-12-21,2025-01-06\n"
            + storedC;
    QTest::newRow("damaged: unreadable line inside a zone")
        << header
            + "A,Vacances de la Toussaint,2024-10-19,2024-11-04\n"
              "A,Vacances de Noël,2024-12-21,2025-01-06\n"
              "A,Vacances d'hiver,2025-02-22,2025-03-1O\n"
              "A,Vacances de printemps,2025-04-19,2025-05-05\n"
              "A,Vacances d'été,2025-07-05,2025-09-01\n"
              "B,Vacances de Noël,2024-12-21,2025-01-06\n"
        << noelC << ""
        << importedC
            + "\nle calendrier enregistré avait une ligne illisible (ligne 5), perdue\n"
              "zone A : lignes 6, 7 du calendrier enregistré perdues, car une ligne illisible "
              "peut cacher des vacances avant elles"
        << "A,Vacances de la Toussaint,2024-10-19,2024-11-04\n"
           "A,Vacances de Noël,2024-12-21,2025-01-06\n"
           "B,Vacances de Noël,2024-12-21,2025-01-06\n"
            + storedC;
    QTest::newRow("damaged: unreadable line of a zone out of its place")
        << header
            + "A,Vacances de Noël,2024-12-21,2025-01-06\n"
              "A,Vacances de printemps,2025-04-19,2025-05-05\n"
              "B,Vacances de Noël,2024-12-21,2025-01-06\n"
              "A,Vacances d'hiver,2025-02-22,2025-03-1O\n"
        << noelC << ""
        << importedC
            + "\nle calendrier enregistré avait une ligne illisible (ligne 6), perdue\n"
              "zone A : ligne 4 du calendrier enregistré perdue, car une ligne illisible peut "
              "cacher des vacances avant elle"
        << "A,Vacances de Noël,2024-12-21,2025-01-06\nB,Vacances de Noël,2024-12-21,2025-01-06\n"
            + storedC;
    // Christmas runs to 6 January and winter starts on the 4th, and nothing tells which is right.
    // Both go, and so does the spring holiday after them; the autumn one, before the conflict,
    // stays.
    QTest::newRow("damaged: overlapping holidays")
        << header
            + "A,Vacances de la Toussaint,2024-10-19,2024-11-04\n"
              "A,Vacances de Noël,2024-12-21,2025-01-06\n"
              "A,Vacances d'hiver,2025-01-04,2025-01-20\n"
              "A,Vacances de printemps,2025-04-19,2025-05-05\n"
        << noelC << ""
        << importedC
            + "\nzone A : lignes 4 à 6 du calendrier enregistré perdues, car deux vacances s'y "
              "contredisent"
        << "A,Vacances de la Toussaint,2024-10-19,2024-11-04\n" + storedC;
    // Both lines of zone A contradict each other and nothing precedes them, so the zone disappears
    // and just the imported one is stored.
    QTest::newRow("damaged: holiday without end followed by another") << header
            + "A,Vacances d'été,2025-07-05,\nA,Vacances de la Toussaint,2025-10-18,2025-11-03\n"
                                                                      << noelC << ""
                                                                      << importedC
            + "\nzone A : lignes 3, 4 du calendrier enregistré perdues, car deux vacances s'y "
              "contredisent" << storedC;
    // The last line breaks off in the middle of a name, as after an interrupted write. It comes
    // after B's Christmas, so that holiday is kept.
    QTest::newRow("damaged: cut short")
        << header + "B,Vacances de Noël,2024-12-21,2025-01-06\nB,Vacances d'hi" << noelC << ""
        << importedC + "\nle calendrier enregistré avait une ligne illisible (ligne 4), perdue"
        << "B,Vacances de Noël,2024-12-21,2025-01-06\n" + storedC;
    // No zone changes, yet the expected lines no longer contain the garbage: the store is
    // rewritten without it, so the loss is reported once and not at every later import.
    QTest::newRow("damaged, and nothing replaced")
        << header + farA + garbage << olderA << ""
        << "Aucune zone remplacée : le calendrier enregistré connaît déjà plus loin chaque zone "
           "de « SRC ».\n"
            + keptA + "\nle calendrier enregistré avait une ligne illisible (ligne 5), perdue"
        << holidayLines(farA);
    QTest::newRow("not a calendar at all") << QByteArray("\x7f"
                                                         "ELF\x02\x01\n\x00\x00\x03\n\n",
        12) << noelC << ""
                                           << importedC
            + "\nle calendrier enregistré avait des lignes illisibles (lignes 1, 2), perdues"
                                           << storedC;
    QTest::newRow("store that cannot be read") << kFolder << noelC << "ne peut pas être lu"
                                               << ""
                                               << "";
}

void TestSchoolHolidays::importKeepsWhatIsKnown()
{
    QFETCH(QByteArray, store);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QFETCH(QString, summary);
    QFETCH(QString, stored);

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("calendrier.json"));
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QString target = dir.filePath(QStringLiteral("data/school-holidays.csv"));
    // For kFolder the path of the calendar itself is created as a folder, so opening it as a file
    // fails. Otherwise just its parent is made.
    QVERIFY(QDir().mkpath(dir.filePath(store == kFolder ? "data/school-holidays.csv" : "data")));
    if (!store.isNull() && store != kFolder) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(store);
    }

    const TSchoolHolidaysImport result = ImportSchoolHolidays(source, target);
    if (!error.isEmpty()) {
        // The message must name the stored calendar, not the imported file, as the store is what
        // cannot be read.
        QVERIFY2(result.error.contains(error) && result.error.contains(target),
            qPrintable(result.error));
        QVERIFY(QFileInfo(target).isDir());
        return;
    }
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
    // The summary is compared in full, so a missing or extra line fails the row. Unbreakable
    // spaces are turned into plain ones on a copy, as replace() changes the string it is called
    // on.
    QCOMPARE(QString(result.summary).replace(QChar(0x00A0), u' '),
        QString(summary).replace(QStringLiteral("SRC"), source));
    // Rewritten whole, or left as it was.
    const QByteArray after = readFile(target);
    QString why;
    // The stored file must parse, unless it is byte for byte what was there before.
    QVERIFY2(TSchoolHolidays::Parse(after, &why) || after == store, qPrintable(why));
    QCOMPARE(holidayLines(after), stored);
}

// Imports started together take turns: each one lands whole, and the stored calendar ends up
// with every zone of all of them.
void TestSchoolHolidays::concurrentImports()
{
    QTemporaryDir dir;
    const QList<const char *> zones = { "A", "B", "C" };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Sends the program's data folder into the temporary one, so the test neither reads nor
    // changes the calendar of the person running it. The folder is not created here, so the
    // program has to make it, possibly in several processes at the same moment.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    QList<QProcess *> imports;
    for (const char *zone : zones) {
        const QString source = dir.filePath(QStringLiteral("zone-%1.json").arg(zone));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(exportOf({ record(zone, "Vacances de Noël", "2024-12-21", "2025-01-06"),
            record(zone, "Vacances d'hiver", "2025-02-08", "2025-02-24") }));
        file.close();
        // The test object is the parent, so the processes are still freed when a failed check
        // returns before the delete below.
        auto *process = new QProcess(this);
        process->setProcessEnvironment(environment);
        process->setProgram(QStringLiteral(TEMPADIX_PROGRAM));
        process->setArguments({ QStringLiteral("--import-school-holidays"), source });
        imports.append(process);
    }
    // All are started before any is waited for. Starting and waiting in a single loop would run
    // them one after the other and never make them compete for the store.
    for (QProcess *process : imports)
        process->start();
    for (qsizetype i = 0; i < imports.size(); ++i) {
        QProcess *process = imports[i];
        QVERIFY2(process->waitForFinished(60000), qPrintable(process->errorString()));
        const QString out = QString::fromUtf8(process->readAllStandardOutput());
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
            qPrintable(QString::fromUtf8(process->readAllStandardError())));
        // Each process reports its own zone alone, whatever the others have stored meanwhile. The
        // zone is found by index, so both lists must keep the same order.
        QCOMPARE(out,
            QStringLiteral("Vacances scolaires importées\u00A0: zone %1 jusqu'au 24 février "
                           "2025.\n")
                .arg(zones[i]));
        delete process;
    }
    QString why;
    const auto stored = TSchoolHolidays::Parse(
        readFile(dir.filePath(QStringLiteral("data/tempadix/school-holidays.csv"))), &why);
    QVERIFY2(stored, qPrintable(why));
    // The zones come out in this order whichever process finished first.
    QCOMPARE(
        stored->Zones(), QList<TSchoolZone>({ TSchoolZone::A, TSchoolZone::B, TSchoolZone::C }));
    // Three imports of two holidays each. If one process had read the store before another wrote
    // and then saved over it, a zone would be missing and the count would be 4 or 2.
    QCOMPARE(stored->Holidays().size(), 6);
}

// Creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSchoolHolidays)
#include "tst_schoolholidays.moc"
