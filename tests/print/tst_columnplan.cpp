// SPDX-License-Identifier: GPL-3.0-or-later
#include "columnplan.h"

#include <QStringList>
#include <QTest>

namespace {

// "[8:30] 50 [9:10] 30 | 12:00-12:30": rows that open an hour (or the column) in brackets, then
// the breaks shaded, if any.
QString planText(const TColumnPlan &plan)
{
    QStringList parts;
    for (const TColumnRow &row : plan.rows)
        parts << (row.opensHour ? u'[' + row.label + u']' : row.label);
    if (!plan.breaks.isEmpty())
        parts << QStringLiteral("|");
    for (const TTimeRange &pause : plan.breaks)
        parts << FormatTime(pause.from) + u'-' + FormatTime(pause.to);
    return parts.join(u' ');
}

} // namespace

class TestColumnPlan : public QObject {
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void rowMinutes_data();
    void rowMinutes();
};

void TestColumnPlan::rows_data()
{
    QTest::addColumn<QString>("opening"); // the weekday's values, for Monday
    QTest::addColumn<QString>("breaks"); // "-": left unset
    QTest::addColumn<int>("firstHour");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("rowsPerHour");
    QTest::addColumn<QString>("plan");

    // Without opening hours: the plain sheet's twelve hours, its lunch shaded its own way.
    QTest::newRow("plain sheet, 30 minutes")
        << ""
        << "-" << 8 << 30 << 2
        << "[8] 30 [9] 30 [10] 30 [11] 30 [12] 30 [13] 30 [14] 30 [15] 30 [16] 30 [17] 30 "
           "[18] 30 [19] 30";
    QTest::newRow("plain sheet, 7 minutes: nine rows an hour")
        << ""
        << "-" << 12 << 7 << 9
        << "[12] 7 14 21 28 35 42 49 56 [13] 7 14 21 28 35 42 49 56 [14] 7 14 21 28 35 42 49 56 "
           "[15] 7 14 21 28 35 42 49 56 [16] 7 14 21 28 35 42 49 56 [17] 7 14 21 28 35 42 49 56 "
           "[18] 7 14 21 28 35 42 49 56 [19] 7 14 21 28 35 42 49 56 [20] 7 14 21 28 35 42 49 56 "
           "[21] 7 14 21 28 35 42 49 56 [22] 7 14 21 28 35 42 49 56 [23] 7 14 21 28 35 42 49 56";
    QTest::newRow("breaks on the plain twelve hours")
        << ""
        << "lun=10-11:30" << 9 << 60 << 1
        << "[9] [10] [11] [12] [13] [14] [15] [16] [17] [18] [19] [20] | 10:00-11:30";

    // With them: rows from the opening, one slot each, the last one cut at the closing.
    QTest::newRow("8:30, 20 minutes: no row on the hour")
        << "lun=8:30-12:30"
        << "lun=" << 8 << 20 << 3 << "[8:30] 50 [9:10] 30 50 [10:10] 30 50 [11:10] 30 50 [12:10]";
    QTest::newRow("8:30, 45 minutes: a short last row")
        << "lun=8:30-12:30"
        << "lun=" << 8 << 45 << 1 << "[8:30] [9:15] [10] 45 [11:30] [12:15]";
    QTest::newRow("8:30, 50 minutes") << "lun=8:30-12:30"
                                      << "lun=" << 8 << 50 << 1 << "[8:30] [9:20] [10:10] [11] 50";
    QTest::newRow("an opening on the hour")
        << "lun=9-11"
        << "lun=" << 8 << 15 << 4 << "[9] 15 30 45 [10] 15 30 45";
    QTest::newRow("60 minutes from the half hour")
        << "lun=8:30-11"
        << "lun=" << 8 << 60 << 1 << "[8:30] [9:30] [10:30]";
    QTest::newRow("a closing at midnight") << "lun=22-24"
                                           << "-" << 8 << 40 << 2 << "[22] 40 [23:20]";
    QTest::newRow("the box's first hour does not count") << "lun=14-15"
                                                         << "-" << 0 << 30 << 2 << "[14] 30";

    // Breaks to the minute, within the opening hours.
    QTest::newRow("unset breaks: the lunch hours, within the opening")
        << "lun=8:30-12:30"
        << "-" << 8 << 30 << 2 << "[8:30] [9] 30 [10] 30 [11] 30 [12] | 12:00-12:30";
    QTest::newRow("a lunch break from the half hour")
        << "lun=12-15"
        << "lun=12:30-14:00" << 8 << 20 << 3 << "[12] 20 40 [13] 20 40 [14] 20 40 | 12:30-14:00";
    QTest::newRow("two breaks, one outside the opening")
        << "lun=15-17"
        << "lun=12-13+16-16:30" << 8 << 30 << 2 << "[15] 30 [16] 30 | 16:00-16:30";
    QTest::newRow("no break at all") << "lun=11-15"
                                     << "lun=" << 8 << 60 << 1 << "[11] [12] [13] [14]";
}

void TestColumnPlan::rows()
{
    QFETCH(QString, opening);
    QFETCH(QString, breaks);
    QFETCH(int, firstHour);
    QFETCH(int, slot);
    QFETCH(int, rowsPerHour);
    QFETCH(QString, plan);

    TWeekdayHours monday;
    const auto hours = ParseOpening(opening);
    QVERIFY2(hours.error.isEmpty(), qPrintable(hours.error));
    monday.opening = hours.days[0];
    if (breaks != QLatin1String("-")) {
        const auto pauses = ParseBreaks(breaks);
        QVERIFY2(pauses.error.isEmpty(), qPrintable(pauses.error));
        monday.breaks = pauses.days[0];
    }
    QCOMPARE(planText(PlanColumn(monday, firstHour, rowsPerHour, slot)), plan);
}

void TestColumnPlan::rowMinutes_data()
{
    QTest::addColumn<QString>("opening"); // for Monday; empty: twelve hours from 8
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("rowsPerHour");
    QTest::addColumn<QString>("minutes"); // each row's start and end; " …": the first ones

    QTest::newRow("plain sheet, one row an hour, ends at 20")
        << "" << 60 << 1
        << "8:00-9:00 9:00-10:00 10:00-11:00 11:00-12:00 12:00-13:00 13:00-14:00 "
           "14:00-15:00 15:00-16:00 16:00-17:00 17:00-18:00 18:00-19:00 19:00-20:00";
    QTest::newRow("8:30 to 9:30, 20-minute rows from the opening")
        << "lun=8:30-9:30" << 20 << 3 << "8:30-8:50 8:50-9:10 9:10-9:30";
    QTest::newRow("8:30 to 9:30, 45-minute rows: the last one to the closing")
        << "lun=8:30-9:30" << 45 << 1 << "8:30-9:15 9:15-9:30";
    QTest::newRow("plain rows of 60 / 9 minutes: each starts where the one before ends")
        << "" << 7 << 9
        << "8:00-8:06 8:06-8:13 8:13-8:20 8:20-8:26 8:26-8:33 8:33-8:40 "
           "8:40-8:46 8:46-8:53 8:53-9:00 9:00-9:06 …";
    QTest::newRow("7-minute rows from the opening, the last one cut")
        << "lun=9-10" << 7 << 9
        << "9:00-9:07 9:07-9:14 9:14-9:21 9:21-9:28 9:28-9:35 9:35-9:42 "
           "9:42-9:49 9:49-9:56 9:56-10:00";
    QTest::newRow("to midnight") << "lun=23-24" << 30 << 2 << "23:00-23:30 23:30-24:00";
}

// What each row stands for, so that an event can be placed on the rows it covers.
void TestColumnPlan::rowMinutes()
{
    QFETCH(QString, opening);
    QFETCH(int, slot);
    QFETCH(int, rowsPerHour);
    QFETCH(QString, minutes);

    TWeekdayHours monday;
    monday.opening = ParseOpening(opening).days[0];
    QStringList spans;
    for (const TColumnRow &row : PlanColumn(monday, 8, rowsPerHour, slot).rows)
        spans << FormatTime(row.start) + u'-' + FormatTime(row.end);
    if (minutes.endsWith(QStringLiteral(" …")))
        spans = spans.mid(0, minutes.count(u' ')) << QStringLiteral("…");
    QCOMPARE(spans.join(u' '), minutes);
}

QTEST_MAIN(TestColumnPlan)
#include "tst_columnplan.moc"
