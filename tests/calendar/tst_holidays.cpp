// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1access.h"
#include "testsupport.h"

#include <QFile>
#include <QMap>
#include <QTest>

namespace {

// The settings each case runs under: French, and French with another date separator, under
// which the fixed holidays must be found all the same.
struct Settings {
    const char *name;
    // A null QChar means that the entry names no separator; isHoliday_data then leaves it out of
    // the row's name.
    QChar separator;
};
constexpr Settings kSettings[] = { { "fr_FR", QChar() }, { "fr_FR", QChar(u'.') } };

TDateTime date(int year, int month, int day)
{
    return EncodeDate(year, month, day);
}

} // namespace

// Tests IsHoliday, with and without a zone, and HolidayZoneFromName. IsHoliday takes its year from
// the form's DateTimePicker1, not from the day it is given, so each test sets the picker before
// asking. The form is shared by all the rows, and the picker keeps its last date from one row to
// the next.
class TestHolidays : public QObject {
    Q_OBJECT

private slots:
    void isHoliday_data();
    void isHoliday();
    void zoneFromName_data();
    void zoneFromName();
    void zoneDaysMatchTheReference_data();
    void zoneDaysMatchTheReference();
    void zoneDays_data();
    void zoneDays();

private:
    // Must stay above form: members are built in the order of their declaration and destroyed in
    // reverse, so env covers the form's whole life.
    TestEnvironment env;
    TForm1 form;
};

// Crosses every case with every entry of kSettings, so that a case added once runs under each of
// the settings.
void TestHolidays::isHoliday_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<TDateTime>("picker");
    QTest::addColumn<TDateTime>("day");
    QTest::addColumn<bool>("holiday");

    struct Case {
        const char *name;
        TDateTime picker;
        TDateTime day;
        bool holiday;
    };
    // For these pickers only the year counts; mid-June keeps them far from either end of it.
    const TDateTime june2024 = date(2024, 6, 15);
    const TDateTime june2025 = date(2025, 6, 15);
    // The movable days follow from Easter: from 31 March 2024, Monday is 1 day later (1 April),
    // Ascension 39 (9 May) and Whit Monday 50 (20 May). In 2008 Ascension and 1 May share one
    // date. The fraction of a TDateTime is the time of day: 13 July + 0.999 is just before
    // midnight, and rounding it instead of dropping the fraction would turn it into the 14 July
    // holiday.
    const Case cases[] = {
        { "2024 jour de l'an", june2024, date(2024, 1, 1), true },
        { "2024 lundi de Pâques", june2024, date(2024, 4, 1), true },
        { "2024 fête du Travail", june2024, date(2024, 5, 1), true },
        { "2024 fête de la Victoire", june2024, date(2024, 5, 8), true },
        { "2024 Ascension", june2024, date(2024, 5, 9), true },
        { "2024 lundi de Pentecôte", june2024, date(2024, 5, 20), true },
        { "2024 fête nationale", june2024, date(2024, 7, 14), true },
        { "2024 Assomption", june2024, date(2024, 8, 15), true },
        { "2024 Toussaint", june2024, date(2024, 11, 1), true },
        { "2024 Armistice", june2024, date(2024, 11, 11), true },
        { "2024 Noël", june2024, date(2024, 12, 25), true },
        { "2024 Easter Sunday", june2024, date(2024, 3, 31), false },
        { "2024 Whit Sunday", june2024, date(2024, 5, 19), false },
        { "2024 2 January", june2024, date(2024, 1, 2), false },
        { "2024 24 December", june2024, date(2024, 12, 24), false },
        { "2024 day after Ascension", june2024, date(2024, 5, 10), false },
        { "2025 lundi de Pâques", june2025, date(2025, 4, 21), true },
        { "2025 Ascension", june2025, date(2025, 5, 29), true },
        { "2025 lundi de Pentecôte", june2025, date(2025, 6, 9), true },
        { "2025 fête nationale", june2025, date(2025, 7, 14), true },
        { "2025 Easter Sunday", june2025, date(2025, 4, 20), false },
        { "2025 2024's Easter Monday", june2025, date(2024, 4, 1), false },
        { "2008 Ascension on 1 May", date(2008, 3, 1), date(2008, 5, 1), true },
        { "picker 31 Dec 2024, 1 Jan 2025", date(2024, 12, 31), date(2025, 1, 1), false },
        { "picker 1 Jan 2025, 1 Jan 2025", date(2025, 1, 1), date(2025, 1, 1), true },
        { "picker 2024, 14 July 2025", june2024, date(2025, 7, 14), false },
        { "time of day on a holiday", june2024, date(2024, 7, 14) + 0.75, true },
        { "time of day on a working day", june2024, date(2024, 7, 13) + 0.999, false },
        { "three-digit year, Noël", date(999, 6, 1), date(999, 12, 25), true },
    };
    for (const Settings &s : kSettings) {
        // The separator goes into the name because both entries have the same locale; without it
        // their rows could not be told apart in the results.
        const QString settingsName = s.separator.isNull()
            ? QString::fromLatin1(s.name)
            : QStringLiteral("%1 '%2'").arg(QLatin1String(s.name), s.separator);
        for (const Case &c : cases)
            QTest::addRow("%s, %s", qPrintable(settingsName), c.name)
                << QString::fromLatin1(s.name) << s.separator << c.picker << c.day << c.holiday;
    }
}

void TestHolidays::isHoliday()
{
    QFETCH(QString, locale);
    QFETCH(QChar, separator);
    QFETCH(TDateTime, picker);
    QFETCH(TDateTime, day);
    QFETCH(bool, holiday);
    // A named object, so that it lives until the end of the test; an unnamed temporary would be
    // gone before IsHoliday is called.
    ScopedFormatSettings settings(SettingsFor(locale, separator));
    form.DateTimePicker1->SetDate(picker);
    QCOMPARE(TForm1Access::IsHoliday(form, day), holiday);
}

void TestHolidays::zoneFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("zone"); // -1: unknown

    // Takes the zone as an int because the column is declared as int, and Qt Test requires the
    // streamed type to match the column's.
    const auto row = [](const char *name, const QString &text, int zone) {
        QTest::newRow(name) << text << zone;
    };
    const int alsace = int(THolidayZone::AlsaceMoselle);
    row("alsace-moselle", QStringLiteral("alsace-moselle"), alsace);
    row("upper case", QStringLiteral("ALSACE-MOSELLE"), alsace);
    row("Moselle's number", QStringLiteral("57"), alsace);
    row("Bas-Rhin's number", QStringLiteral("67"), alsace);
    row("Haut-Rhin's number", QStringLiteral("68"), alsace);
    row("Réunion with its accent", QStringLiteral("Réunion"), int(THolidayZone::Reunion));
    // A plain e followed by the combining acute accent U+0301: it looks the same as the row above
    // but has other code points, and must give the same zone.
    row("decomposed accent", QStringLiteral("Re\u0301union"), int(THolidayZone::Reunion));
    row("974", QStringLiteral("974"), int(THolidayZone::Reunion));
    row("971", QStringLiteral("971"), int(THolidayZone::Guadeloupe));
    row("972", QStringLiteral("972"), int(THolidayZone::Martinique));
    row("973", QStringLiteral("973"), int(THolidayZone::Guyane));
    row("976", QStringLiteral("976"), int(THolidayZone::Mayotte));
    row("Saint-Barthélemy", QStringLiteral("Saint-Barthélemy"), int(THolidayZone::SaintBarthelemy));
    row("saint-martin", QStringLiteral("saint-martin"), int(THolidayZone::SaintMartin));
    row("975 has no day of its own", QStringLiteral("975"), -1);
    row("another department", QStringLiteral("75"), -1);
    // The beginning of a known name is not enough.
    row("alsace alone", QStringLiteral("alsace"), -1);
    row("empty", QString(), -1);
}

void TestHolidays::zoneFromName()
{
    QFETCH(QString, name);
    QFETCH(int, zone);
    const auto found = HolidayZoneFromName(name);
    // The result is dereferenced only when it holds a zone; otherwise -1 stands for it, as in the
    // rows.
    QCOMPARE(found ? int(*found) : -1, zone);
}

// Builds one row per zone from a file in which each line gives a zone, a space and a day. Blank
// lines and those starting with # are skipped.
void TestHolidays::zoneDaysMatchTheReference_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QStringList>("reference");

    // The zone's own days, as an independent holiday list gives them; see the file's first line.
    QFile file(QStringLiteral(ZONE_REFERENCE));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    // A QMap sorts its keys, so the rows come in the order of the zones' names, however the file
    // arranges them.
    QMap<QString, QStringList> days;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u' ');
        // The first line of a zone creates its empty list. Days keep the order of the file, which
        // must be chronological within a zone because the test compares the lists in order. A line
        // needs at least two fields.
        days[fields.at(0)].append(fields.at(1));
    }
    for (auto it = days.cbegin(); it != days.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key() << it.value();
}

// Every day of 2000 to 2060 that the zone adds to the national holidays.
void TestHolidays::zoneDaysMatchTheReference()
{
    QFETCH(QString, zone);
    QFETCH(QStringList, reference);
    const auto z = HolidayZoneFromName(zone);
    // Ends the test before z is dereferenced, so the file may only use names that
    // HolidayZoneFromName knows.
    QVERIFY(z);
    QStringList added;
    for (int year = 2000; year <= 2060; ++year) {
        // Needed for each year: with the picker left on another year, the days of this one would
        // not be found.
        form.DateTimePicker1->SetDate(date(year, 6, 15));
        for (TDateTime day = date(year, 1, 1); day <= date(year, 12, 31); day += 1) {
            // A zone's day that falls on a national holiday is not an added one, so the reference
            // must leave it out too. A TDateTime counts days from 30 December 1899, which makes 1
            // the 31st; the date is written as YYYY-MM-DD to match the file.
            if (TForm1Access::IsHoliday(form, day, *z) && !TForm1Access::IsHoliday(form, day))
                added.append(QDate(1899, 12, 30).addDays(qint64(day)).toString(Qt::ISODate));
        }
    }
    QCOMPARE(added, reference);
}

void TestHolidays::zoneDays_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<TDateTime>("picker");
    QTest::addColumn<TDateTime>("day");
    QTest::addColumn<bool>("holiday");

    const int alsace = int(THolidayZone::AlsaceMoselle);
    const int martin = int(THolidayZone::SaintMartin);
    // The décret as last amended: 28 May, where older lists still give 27 May.
    QTest::newRow("Saint-Martin 28 May") << martin << date(2024, 6, 1) << date(2024, 5, 28) << true;
    QTest::newRow("Saint-Martin 27 May")
        << martin << date(2024, 6, 1) << date(2024, 5, 27) << false;
    QTest::newRow("national days still hold")
        << martin << date(2024, 6, 1) << date(2024, 7, 14) << true;
    // 29 March 2024 is two days before Easter Sunday, 31 March; without a zone it must stay an
    // ordinary day.
    QTest::newRow("no zone, Good Friday")
        << int(THolidayZone::None) << date(2024, 6, 1) << date(2024, 3, 29) << false;
    // The year comes from the picker, as for the national days.
    QTest::newRow("Alsace, 26 Dec of the picker's year")
        << alsace << date(2024, 12, 20) << date(2024, 12, 26) << true;
    // The same 26 December as in the row above, only six days before the picker, yet not found
    // because the picker's year is already 2025.
    QTest::newRow("Alsace, picker in the next year")
        << alsace << date(2025, 1, 1) << date(2024, 12, 26) << false;
}

void TestHolidays::zoneDays()
{
    QFETCH(int, zone);
    QFETCH(TDateTime, picker);
    QFETCH(TDateTime, day);
    QFETCH(bool, holiday);
    form.DateTimePicker1->SetDate(picker);
    // The zone travels through the table as an int and becomes a THolidayZone again here.
    QCOMPARE(TForm1Access::IsHoliday(form, day, THolidayZone(zone)), holiday);
}

QTEST_MAIN(TestHolidays)
#include "tst_holidays.moc"
