// SPDX-License-Identifier: GPL-3.0-or-later
#include "readablecolor.h"

#include <QtTest>

class tst_ReadableColor : public QObject {
    Q_OBJECT
private slots:
    void contrastRatio_data();
    void contrastRatio();
    void readableColor_data();
    void readableColor();
};

void tst_ReadableColor::contrastRatio_data()
{
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("either order") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("same colour") << QColor(Qt::red) << QColor(Qt::red) << 1.0;
    QTest::newRow("red on the light grey") << QColor(Qt::red) << QColor(0xef, 0xef, 0xef) << 3.48;
    QTest::newRow("red on black") << QColor(Qt::red) << QColor(Qt::black) << 5.25;
}

void tst_ReadableColor::contrastRatio()
{
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QVERIFY2(
        qAbs(ContrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(ContrastRatio(a, b))));
}

void tst_ReadableColor::readableColor_data()
{
    QTest::addColumn<QColor>("designed");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("kept");
    const QColor red(Qt::red), darkRed(200, 0, 0);
    // Readable already: kept.
    QTest::newRow("dark red on white text")
        << darkRed << QColor(Qt::white) << QColor(Qt::black) << true;
    QTest::newRow("red on high-contrast black")
        << red << QColor(Qt::black) << QColor(Qt::white) << true;
    // Elsewhere the nearest readable shade, the light palettes the colours were drawn on
    // included: the pure red reads only 3.5:1 on them.
    QTest::newRow("light grey window")
        << red << QColor(0xef, 0xef, 0xef) << QColor(Qt::black) << false;
    QTest::newRow("warm light window")
        << red << QColor(0xf6, 0xf5, 0xf4) << QColor(0x2e, 0x34, 0x36) << false;
    QTest::newRow("red on high-contrast white")
        << red << QColor(Qt::white) << QColor(Qt::black) << false;
    QTest::newRow("red on a dark grey")
        << red << QColor(0x35, 0x35, 0x35) << QColor(Qt::white) << false;
    QTest::newRow("dark red on a dark base")
        << darkRed << QColor(0x2a, 0x2a, 0x2a) << QColor(0xfc, 0xfc, 0xfc) << false;
    QTest::newRow("red on a mid grey")
        << red << QColor(0x80, 0x80, 0x80) << QColor(Qt::black) << false;
}

void tst_ReadableColor::readableColor()
{
    QFETCH(QColor, designed);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QFETCH(bool, kept);
    const QColor c = ReadableColor(designed, background, text);
    if (kept) {
        QCOMPARE(c, designed);
        return;
    }
    QVERIFY2(ContrastRatio(c, background) >= 4.5, qPrintable(c.name()));
    // Still the designed hue, and no further from it than a readable shade needs.
    QCOMPARE(c.hslHue(), designed.hslHue());
    QVERIFY2(ContrastRatio(c, background) < 5.0, qPrintable(c.name()));
}

QTEST_MAIN(tst_ReadableColor)
#include "tst_readablecolor.moc"
