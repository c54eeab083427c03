// SPDX-License-Identifier: GPL-3.0-or-later
#include "exceptions.h"
#include "form1access.h"
#include "testsupport.h"

#include <QFile>
#include <QStringList>
#include <QTest>

// Compares TForm1Access::EasterSunday with hand-picked dates, with a reference file for the years
// 1 to 9999 and with a table of paschal full moons, then checks that years outside that span raise
// an error. The slots ending in _data fill the rows over which Qt Test runs the slot of the same
// name. One form serves every row, and env is declared before it so that it is built first and
// destroyed last.
class TestEaster : public QObject {
    Q_OBJECT

private slots:
    void knownYears_data();
    void knownYears();
    void matchesReference();
    void keepsFullMoonCycleWhereItHolds();
    void refusesYearsOutOfRange_data();
    void refusesYearsOutOfRange();

private:
    TestEnvironment env;
    TForm1 form;
};

void TestEaster::knownYears_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::newRow("1981") << 1981 << 4 << 19;
    QTest::newRow("2011, full moon on a Sunday") << 2011 << 4 << 24;
    QTest::newRow("2016") << 2016 << 3 << 27;
    QTest::newRow("2024") << 2024 << 3 << 31;
    QTest::newRow("2025, full moon on a Sunday") << 2025 << 4 << 20;
    QTest::newRow("1913") << 1913 << 3 << 23;
    QTest::newRow("2038, latest possible date") << 2038 << 4 << 25;
    // 1893 % 19 is 12, which the cycle table further down maps to 2 April. That day was a Sunday,
    // so the cycle would give the Sunday after, 9 April.
    QTest::newRow("1893, not 9 April as the 19-year cycle gives") << 1893 << 4 << 2;
    QTest::newRow("2204, not 15 April as the 19-year cycle gives") << 2204 << 4 << 22;
}

void TestEaster::knownYears()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    const TDateTime easter = TForm1Access::EasterSunday(form, static_cast<Word>(year));
    QCOMPARE(easter, EncodeDate(year, month, day)); // a whole day: no time of day
    // DayOfWeek counts from 1 for Sunday.
    QCOMPARE(DayOfWeek(easter), 1);
}

// Every year of the reference file, one "YYYY-MM-DD" per line after a comment line.
void TestEaster::matchesReference()
{
    QFile file(QStringLiteral(EASTER_REFERENCE));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    QStringList mismatches;
    int expectedYear = 1;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList parts = line.split(u'-');
        QCOMPARE(parts.size(), 3);
        // toInt gives 0 for unreadable text, which the comparison with expectedYear refuses since
        // that count starts at 1.
        const int year = parts[0].toInt();
        // A gap would leave years unchecked without anyone noticing.
        QCOMPARE(year, expectedYear);
        ++expectedYear;
        const TDateTime expected = EncodeDate(year, parts[1].toInt(), parts[2].toInt());
        // Mismatches are gathered rather than failing at the first, so that the message can show
        // up to 20 of them.
        if (TForm1Access::EasterSunday(form, static_cast<Word>(year)) != expected)
            mismatches.append(line);
    }
    // The count stands one past the last year read, so an empty or shortened file fails here.
    QCOMPARE(expectedYear, 10000);
    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.mid(0, 20).join(u' ')));
}

// From 1894 to 2203 the Gregorian dates are those of the fixed 19-year cycle of paschal full
// moons (the first Sunday strictly after the full moon), which the printed planning relied on.
void TestEaster::keepsFullMoonCycleWhereItHolds()
{
    struct FullMoon {
        int month;
        int day;
    };
    // Indexed by year % 19: 2024 gives 10, hence 25 March.
    static constexpr FullMoon cycle[19] = {
        { 4, 14 },
        { 4, 3 },
        { 3, 23 },
        { 4, 11 },
        { 3, 31 },
        { 4, 18 },
        { 4, 8 },
        { 3, 28 },
        { 4, 16 },
        { 4, 5 },
        { 3, 25 },
        { 4, 13 },
        { 4, 2 },
        { 3, 22 },
        { 4, 10 },
        { 3, 30 },
        { 4, 17 },
        { 4, 7 },
        { 3, 27 },
    };
    for (int year = 1894; year <= 2203; ++year) {
        const FullMoon moon = cycle[year % 19];
        const QDate fullMoon(year, moon.month, moon.day);
        // Qt numbers Sunday 7, and % 7 makes it 0, so a Sunday moon moves a full week: 13 April
        // 2025 gives 20 April. Monday 25 March 2024 moves 6 days, to 31 March.
        const QDate sunday = fullMoon.addDays(7 - fullMoon.dayOfWeek() % 7);
        const TDateTime expected = EncodeDate(year, sunday.month(), sunday.day());
        QVERIFY2(TForm1Access::EasterSunday(form, static_cast<Word>(year)) == expected,
            qPrintable(QString::number(year)));
    }
}

void TestEaster::refusesYearsOutOfRange_data()
{
    QTest::addColumn<int>("year");
    QTest::newRow("0") << 0;
    QTest::newRow("10000") << 10000;
    QTest::newRow("65535") << 65535;
}

void TestEaster::refusesYearsOutOfRange()
{
    QFETCH(int, year);
    try {
        TForm1Access::EasterSunday(form, static_cast<Word>(year));
        // Reached only when the call returns without throwing.
        QFAIL("no error");
    } catch (const EConvertError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Argument incorrect pour date encode"));
    }
}

QTEST_MAIN(TestEaster)
#include "tst_easter.moc"
