// SPDX-License-Identifier: GPL-3.0-or-later
#include "columnplan.h"

#include <QStringList>
#include <QTest>

namespace {

// "[8] 20 40# [9]": rows that open an hour (or the column) in brackets, shaded rows marked #.
QString planText(const QList<TColumnRow> &rows)
{
    QStringList parts;
    for (const TColumnRow &row : rows)
        parts << (row.opensHour ? u'[' + row.label + u']' : row.label)
                + (row.shaded ? QStringLiteral("#") : QString());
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

    QTest::newRow("plain sheet, 30 minutes")
        << ""
        << "-" << 8 << 30 << 2
        << "[8] 30 [9] 30 [10] 30 [11] 30 [12]# 30 [13]# 30 [14] 30 [15] 30 [16] 30 [17] 30 "
           "[18] 30 [19] 30";
    QTest::newRow("plain sheet, one row an hour: no shading")
        << ""
        << "-" << 10 << 60 << 1 << "[10] [11] [12] [13] [14] [15] [16] [17] [18] [19] [20] [21]";
    QTest::newRow("a morning") << "lun=8-12"
                               << "-" << 10 << 20 << 3
                               << "[8] 20 40 [9] 20 40 [10] 20 40 [11] 20 40";
    QTest::newRow("opening on the half hour") << "lun=8:30-10"
                                              << "-" << 8 << 30 << 2 << "[8:30] [9] 30";
    QTest::newRow("half hour between two 20-minute rows")
        << "lun=8:30-10"
        << "-" << 8 << 20 << 3 << "[8:20] 40 [9] 20 40";
    QTest::newRow("closing on the half hour, plain lunch")
        << "lun=11-12:30"
        << "-" << 8 << 30 << 2 << "[11] 30 [12]#";
    QTest::newRow("lunch break over partial rows")
        << "lun=12-15"
        << "lun=12:30-14:00" << 8 << 20 << 3 << "[12] 20# 40# [13]# 20# 40# [14] 20 40";
    QTest::newRow("two breaks") << "lun=15-17"
                                << "lun=12-13+16-16:30" << 8 << 30 << 2 << "[15] 30 [16]# 30";
    QTest::newRow("no break at all") << "lun=11-15"
                                     << "lun=" << 8 << 60 << 1 << "[11] [12] [13] [14]";
    QTest::newRow("breaks on the plain twelve hours")
        << ""
        << "lun=10-11" << 9 << 60 << 1
        << "[9] [10]# [11] [12] [13] [14] [15] [16] [17] [18] [19] [20]";
    QTest::newRow("evening to midnight") << "lun=22-24"
                                         << "-" << 8 << 15 << 4 << "[22] 15 30 45 [23] 15 30 45";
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
    QTest::addColumn<int>("rowsPerHour");
    QTest::addColumn<QString>("minutes"); // each row's start and end

    QTest::newRow("plain sheet, one row an hour, ends at 20")
        << "" << 1
        << "8:00-9:00 9:00-10:00 10:00-11:00 11:00-12:00 12:00-13:00 13:00-14:00 "
           "14:00-15:00 15:00-16:00 16:00-17:00 17:00-18:00 18:00-19:00 19:00-20:00";
    QTest::newRow("8:30 to 9:30, 20-minute rows: whole rows from 8:20 to 9:40")
        << "lun=8:30-9:30" << 3 << "8:20-8:40 8:40-9:00 9:00-9:20 9:20-9:40";
    QTest::newRow("rows of 60 / 9 minutes: each starts where the one before ends")
        << "lun=9-10" << 9
        << "9:00-9:06 9:06-9:13 9:13-9:20 9:20-9:26 9:26-9:33 9:33-9:40 "
           "9:40-9:46 9:46-9:53 9:53-10:00";
    QTest::newRow("to midnight") << "lun=23-24" << 2 << "23:00-23:30 23:30-24:00";
}

// What each row stands for, so that an event can be placed on the rows it covers.
void TestColumnPlan::rowMinutes()
{
    QFETCH(QString, opening);
    QFETCH(int, rowsPerHour);
    QFETCH(QString, minutes);

    TWeekdayHours monday;
    monday.opening = ParseOpening(opening).days[0];
    QStringList spans;
    for (const TColumnRow &row : PlanColumn(monday, 8, rowsPerHour, 60 / rowsPerHour))
        spans << FormatTime(row.start) + u'-' + FormatTime(row.end);
    QCOMPARE(spans.join(u' '), minutes);
}

QTEST_MAIN(TestColumnPlan)
#include "tst_columnplan.moc"
