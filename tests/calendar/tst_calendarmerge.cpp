// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendarmerge.h"

#include <QtTest>

Q_DECLARE_METATYPE(TCalendarWeek)

namespace {

TCalendarNote note(const char *summary, bool closed = false, bool continued = false)
{
    return { QString::fromUtf8(summary), closed, continued };
}

TCalendarBlock block(int start, int end, const char *summary)
{
    return { start, end, QString::fromUtf8(summary) };
}

} // namespace

class TestCalendarMerge : public QObject {
    Q_OBJECT

private slots:
    void mergedInTheDaysOrders_data();
    void mergedInTheDaysOrders();
};

// The days of several calendars as one: every note and block of each, sorted as one file's
// would be, each day on its own day.
void TestCalendarMerge::mergedInTheDaysOrders_data()
{
    QTest::addColumn<QList<TCalendarWeek>>("weeks");
    QTest::addColumn<TCalendarWeek>("merged");

    QTest::newRow("no calendar") << QList<TCalendarWeek> {} << TCalendarWeek {};
    {
        TCalendarWeek one;
        one[0].notes = { note("Congrès", false, true), note("Réunion") };
        one[0].blocks = { block(540, 600, "Durand") };
        QTest::newRow("one calendar, as it is") << QList<TCalendarWeek> { one } << one;
    }
    {
        TCalendarWeek a, b, merged;
        // Blocks by start, then end, then summary, whichever calendar gave them.
        a[0].blocks = { block(540, 600, "Durand"), block(840, 900, "Martin") };
        b[0].blocks
            = { block(480, 540, "Arnaud"), block(540, 570, "Bernard"), block(540, 600, "Albert") };
        merged[0].blocks = { block(480, 540, "Arnaud"), block(540, 570, "Bernard"),
            block(540, 600, "Albert"), block(540, 600, "Durand"), block(840, 900, "Martin") };
        // Notes begun earlier first, then by summary; a closure closes the merged day.
        a[2].notes = { note("Formation") };
        b[2].notes = { note("Congrès", false, true), note("Fermeture", true) };
        merged[2].notes
            = { note("Congrès", false, true), note("Fermeture", true), note("Formation") };
        // A day only one calendar fills.
        b[6].blocks = { block(0, 1440, "Garde") };
        merged[6].blocks = b[6].blocks;
        QTest::newRow("two calendars, sorted together") << QList<TCalendarWeek> { a, b } << merged;
    }
    {
        TCalendarWeek a, merged;
        // The same appointment in two calendars is two people's: it shows twice.
        a[3].blocks = { block(600, 660, "Staff") };
        a[3].notes = { note("Astreinte") };
        merged[3].blocks = { block(600, 660, "Staff"), block(600, 660, "Staff") };
        merged[3].notes = { note("Astreinte"), note("Astreinte") };
        QTest::newRow("the same event in two") << QList<TCalendarWeek> { a, a } << merged;
    }
}

void TestCalendarMerge::mergedInTheDaysOrders()
{
    QFETCH(QList<TCalendarWeek>, weeks);
    QFETCH(TCalendarWeek, merged);
    const TCalendarWeek got = MergeCalendarWeeks(weeks);
    for (size_t day = 0; day < 7; ++day) {
        QCOMPARE(got[day].notes, merged[day].notes);
        QCOMPARE(got[day].blocks, merged[day].blocks);
    }
    QCOMPARE(got[2].Closed(), merged[2].Closed());
}

QTEST_MAIN(TestCalendarMerge)
#include "tst_calendarmerge.moc"
