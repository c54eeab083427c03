// SPDX-License-Identifier: GPL-3.0-or-later
#include "exceptions.h"
#include "form1access.h"
#include "testsupport.h"

#include <QDate>
#include <QTest>

namespace {

// The week number must not depend on regional settings: French, French with a full stop as
// date separator, and a year-first format.
struct Settings {
    // Shown only in the row names. Two entries share the fr_FR locale, so the locale alone would
    // give their rows the same name.
    const char *label;
    const char *locale;
    QChar separator;
};
constexpr Settings kSettings[] = {
    { "fr_FR", "fr_FR", QChar() },
    { "fr_FR '.'", "fr_FR", QChar(u'.') },
    { "sv_SE year first", "sv_SE", QChar() },
};

// Indexed by QDate::dayOfWeek(), which runs from 1 for Monday to 7 for Sunday; the empty entry
// fills the unused index 0.
const char *const kWeekdays[]
    = { "", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday" };

TDateTime toDateTime(QDate d)
{
    return EncodeDate(d.year(), d.month(), d.day());
}

} // namespace

class TestWeekNumber : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each _data slot before the slot of the same name, then calls that slot once per
    // row. The names and types in QFETCH must match the columns added here.
    void examples_data();
    void examples();
    void wholeYear_data();
    void wholeYear();
    void daysInMonth_data();
    void daysInMonth();
    void daysInMonthRefusesOtherMonths_data();
    void daysInMonthRefusesOtherMonths();

private:
    // Declared before the form, so it is constructed first and destroyed last. Both are shared by
    // all the rows.
    TestEnvironment env;
    TForm1 form;
};

void TestWeekNumber::examples_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<TDateTime>("date");
    QTest::addColumn<int>("week");

    struct Case {
        int year, month, day;
        int week;
    };
    // These are not ISO 8601 weeks: 1 January is always in week 1 and the last days of December
    // stay in their own year, so 2024-12-30 is 53 where ISO gives week 1 of 2025. When the year
    // begins on a Sunday, week 1 lasts eight days: in 2023 it runs to 8 January.
    const Case cases[] = {
        // 2024 begins on a Monday and is a leap year.
        { 2024, 1, 1, 1 },
        { 2024, 1, 7, 1 },
        { 2024, 1, 8, 2 },
        { 2024, 2, 29, 9 },
        { 2024, 12, 29, 52 },
        { 2024, 12, 30, 53 },
        { 2024, 12, 31, 53 },
        // 2010 begins on a Friday.
        { 2010, 1, 1, 1 },
        { 2010, 1, 3, 1 },
        { 2010, 1, 4, 2 },
        { 2010, 12, 31, 53 },
        // 2005 begins on a Saturday.
        { 2005, 1, 1, 1 },
        { 2005, 1, 2, 1 },
        { 2005, 1, 3, 2 },
        { 2005, 12, 31, 53 },
        // 2023 begins on a Sunday.
        { 2023, 1, 1, 1 },
        { 2023, 1, 2, 1 },
        { 2023, 1, 8, 1 },
        { 2023, 1, 9, 2 },
        { 2023, 2, 1, 5 },
        { 2023, 3, 1, 9 },
        { 2023, 12, 31, 52 },
        // 2012 begins on a Sunday and is a leap year.
        { 2012, 12, 31, 53 },
        // 2026 begins on a Thursday.
        { 2026, 1, 1, 1 },
        { 2026, 12, 31, 53 },
    };
    for (const Settings &s : kSettings) {
        for (const Case &c : cases)
            QTest::addRow("%s, %04d-%02d-%02d", s.label, c.year, c.month, c.day)
                << QString::fromLatin1(s.locale) << s.separator
                << EncodeDate(c.year, c.month, c.day) << c.week;
        // A TDateTime counts days, so 0.99 is about 23:45. Rounding it up would land on 1 January
        // 2024 and give week 1 instead of 52.
        QTest::addRow("%s, time of day on 2023-12-31", s.label)
            << QString::fromLatin1(s.locale) << s.separator << EncodeDate(2023, 12, 31) + 0.99
            << 52;
    }
}

void TestWeekNumber::examples()
{
    QFETCH(QString, locale);
    QFETCH(QChar, separator);
    QFETCH(TDateTime, date);
    QFETCH(int, week);
    // A named object, so that it lives until the comparison below is done.
    ScopedFormatSettings settings(SettingsFor(locale, separator));
    QCOMPARE(TForm1Access::WeekNumber(form, date), week);
}

// A year beginning on each weekday, leap and common, checked day by day against a count of
// Mondays: the number starts at 1 and goes up on every Monday after 2 January.
void TestWeekNumber::wholeYear_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<int>("year");

    for (const Settings &s : kSettings) {
        for (int weekday = 1; weekday <= 7; ++weekday) {
            for (const bool leap : { false, true }) {
                int year = 2001;
                // The search ends by 2028, since the years 2001 to 2028 hold all fourteen
                // combinations. A common year beginning on a Monday is found at once, 2001; the
                // leap one is 2024.
                while (QDate(year, 1, 1).dayOfWeek() != weekday || QDate::isLeapYear(year) != leap)
                    ++year;
                QTest::addRow(
                    "%s, %s, %s %d", s.label, kWeekdays[weekday], leap ? "leap" : "common", year)
                    << QString::fromLatin1(s.locale) << s.separator << year;
            }
        }
    }
}

void TestWeekNumber::wholeYear()
{
    QFETCH(QString, locale);
    QFETCH(QChar, separator);
    QFETCH(int, year);
    ScopedFormatSettings settings(SettingsFor(locale, separator));
    int week = 1;
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        // Excluding 2 January matters only when the year begins on a Sunday: in 2023 the first
        // Monday counted is 9 January.
        if (d.dayOfWeek() == Qt::Monday && d > QDate(year, 1, 2))
            ++week;
        // The message names the day, which the row name does not; the first mismatch ends the row.
        QVERIFY2(TForm1Access::WeekNumber(form, toDateTime(d)) == week,
            qPrintable(QStringLiteral("%1: %2 expected").arg(d.toString(Qt::ISODate)).arg(week)));
    }
}

void TestWeekNumber::daysInMonth_data()
{
    QTest::addColumn<int>("year");
    // Century years test the leap rule both ways: February has 28 days in 1900 and 29 in 2000.
    for (const int year : { 1900, 2000, 2023, 2024 })
        QTest::addRow("%d", year) << year;
}

void TestWeekNumber::daysInMonth()
{
    QFETCH(int, year);
    for (int month = 1; month <= 12; ++month)
        QCOMPARE(TForm1Access::DaysInMonth(form, month, year), QDate(year, month, 1).daysInMonth());
}

void TestWeekNumber::daysInMonthRefusesOtherMonths_data()
{
    QTest::addColumn<int>("month");
    QTest::newRow("0") << 0;
    QTest::newRow("13") << 13;
    QTest::newRow("-1") << -1;
}

void TestWeekNumber::daysInMonthRefusesOtherMonths()
{
    QFETCH(int, month);
    // The year is an ordinary one, so only the month can cause the exception.
    QVERIFY_THROWS_EXCEPTION(EConvertError, TForm1Access::DaysInMonth(form, month, 2024));
}

// The macro creates the application object before the test object, and so before the form it
// holds.
QTEST_MAIN(TestWeekNumber)
#include "tst_weeknumber.moc"
