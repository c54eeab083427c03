// SPDX-License-Identifier: GPL-3.0-or-later
#include "exceptions.h"
#include "sheetunits.h"

#include <QTest>

// Checks how TSheetUnits scales layout units to printer pixels. Each test sets a printable area
// first, then compares a scaled distance, a slot height or the error raised. An area of 4961 x
// 7016 pixels gives factors of 1, a smaller one shrinks everything. Rows come from the slot of the
// same name ending in _data, and each row builds its own TSheetUnits, so no state passes between
// them. Most cases probe rounding, including halves, which go to the even number.
class TestSheetUnits : public QObject {
    Q_OBJECT

private slots:
    void slotLength_data();
    void slotLength();
    void noRowInAnHour_data();
    void noRowInAnHour();
    void distancesRoundedOneByOne_data();
    void distancesRoundedOneByOne();
    void slotHeightRoundedOnce();
};

void TestSheetUnits::slotLength_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("rowsPerHour");
    QTest::addColumn<int>("slotHeight"); // both factors 1

    // Rows are 60 / minutes, rounded; the height is 500 / rows, rounded again. 15 minutes give 4
    // rows of 125.
    QTest::newRow("15") << 15 << 4 << 125;
    QTest::newRow("20: 166.67 rounds up") << 20 << 3 << 167;
    QTest::newRow("30") << 30 << 2 << 250;
    QTest::newRow("24: 2.5 rows round to even") << 24 << 2 << 250;
    QTest::newRow("40: 1.5 rows round to even") << 40 << 2 << 250;
    QTest::newRow("8: 7.5 rows, then 62.5 pixels, both to even") << 8 << 8 << 62;
    QTest::newRow("7") << 7 << 9 << 56;
    QTest::newRow("1") << 1 << 60 << 8;
    // 60 / 41 is 1.46, so one row takes the whole hour.
    QTest::newRow("41") << 41 << 1 << 500;
    QTest::newRow("119: 0.504 rows") << 119 << 1 << 500;
}

void TestSheetUnits::slotLength()
{
    QFETCH(int, minutes);
    QFETCH(int, rowsPerHour);
    QFETCH(int, slotHeight);

    TSheetUnits sheet;
    sheet.SetPrintableArea(4961, 7016);
    sheet.SetSlotLength(minutes);
    QCOMPARE(sheet.RowsPerHour, rowsPerHour);
    QCOMPARE(sheet.SlotHeight, slotHeight);
}

void TestSheetUnits::noRowInAnHour_data()
{
    QTest::addColumn<int>("minutes");
    // Zero minutes would divide 60 by zero; the longer slots leave zero rows to divide the hour
    // by. Both must end in the same error.
    QTest::newRow("0") << 0;
    QTest::newRow("120: 0.5 rows round to 0") << 120;
    QTest::newRow("500") << 500;
}

void TestSheetUnits::noRowInAnHour()
{
    QFETCH(int, minutes);

    TSheetUnits sheet;
    sheet.SetPrintableArea(4961, 7016);
    try {
        sheet.SetSlotLength(minutes);
        QFAIL("no error");
    } catch (const EZeroDivide &e) {
        QCOMPARE(e.Message(), QStringLiteral("Division flottante par zéro"));
    }
}

void TestSheetUnits::distancesRoundedOneByOne_data()
{
    QTest::addColumn<bool>("byWidth");
    QTest::addColumn<int>("units");
    QTest::addColumn<int>("pixels");

    // Sums of rounded distances can drift: 100 gives 95.95, so 96, and eleven of those make 1056,
    // but 1100 gives 1055.43, so 1055.
    const QList<QPair<int, int>> widths
        = { { 125, 120 }, { 1150, 1103 }, { 100, 96 }, { 1100, 1055 }, { 200, 192 }, { 5, 5 },
              { 1, 1 }, { 3600, 3454 }, { 4600, 4414 }, { 4000, 3838 }, { 3920, 3761 } };
    for (const auto &[units, pixels] : widths)
        QTest::addRow("ByWidth(%d)", units) << true << units << pixels;
    const QList<QPair<int, int>> heights = { { 200, 194 }, { 300, 291 }, { 40, 39 }, { 130, 126 },
        { 540, 524 }, { 700, 680 }, { 830, 806 } };
    for (const auto &[units, pixels] : heights)
        QTest::addRow("ByHeight(%d)", units) << false << units << pixels;
}

void TestSheetUnits::distancesRoundedOneByOne()
{
    QFETCH(bool, byWidth);
    QFETCH(int, units);
    QFETCH(int, pixels);

    // A printable area of 4760 x 6814 pixels.
    TSheetUnits sheet;
    sheet.SetPrintableArea(4760, 6814);
    // 4760 / 4961, compared as text to avoid an exact floating-point match.
    QCOMPARE(QString::number(sheet.WidthFactor, 'f', 6), QStringLiteral("0.959484"));
    QCOMPARE(QString::number(sheet.HeightFactor, 'f', 6), QStringLiteral("0.971209"));
    QCOMPARE(byWidth ? sheet.ByWidth(units) : sheet.ByHeight(units), pixels);
}

void TestSheetUnits::slotHeightRoundedOnce()
{
    // 4710 pixels wide: an hour is 474.70 pixels, ByWidth(500) = 475; two rows are 237.35 each,
    // where 475 / 2 would round to 238.
    TSheetUnits sheet;
    sheet.SetPrintableArea(4710, 7016);
    QCOMPARE(sheet.ByWidth(500), 475);
    sheet.SetSlotLength(30);
    QCOMPARE(sheet.SlotHeight, 237);
}

QTEST_MAIN(TestSheetUnits)
#include "tst_sheetunits.moc"
