// SPDX-License-Identifier: GPL-3.0-or-later
#include "exceptions.h"
#include "sysutils.h"

#include <QtTest>
#include <limits>

class tst_SysUtils : public QObject {
    Q_OBJECT
private slots:
    void strToInt_data();
    void strToInt();
    void intToStr_data();
    void intToStr();
    void round_data();
    void round();
    void division_data();
    void division();
    void extractFilePath_data();
    void extractFilePath();
};

void tst_SysUtils::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << "20" << true << 20;
    QTest::newRow("leading blanks") << "   7" << true << 7;
    QTest::newRow("plus sign") << "+15" << true << 15;
    QTest::newRow("minus sign") << "-20" << true << -20;
    QTest::newRow("leading zeros") << "0030" << true << 30;
    QTest::newRow("hex") << "$1E" << true << 30;
    QTest::newRow("hex lower case") << "$ff" << true << 255;
    QTest::newRow("hex all bits is -1") << "$FFFFFFFF" << true << -1;
    QTest::newRow("largest") << "2147483647" << true << std::numeric_limits<int>::max();
    QTest::newRow("smallest") << "-2147483648" << true << std::numeric_limits<int>::min();
    QTest::newRow("one above largest") << "2147483648" << false << 0;
    QTest::newRow("one below smallest") << "-2147483649" << false << 0;
    QTest::newRow("hex over 32 bits") << "$100000000" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("trailing blank") << "20 " << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("two signs") << "--1" << false << 0;
    QTest::newRow("dollar alone") << "$" << false << 0;
    QTest::newRow("sign before dollar") << "-$10" << false << 0;
    QTest::newRow("decimal comma") << "1,5" << false << 0;
    QTest::newRow("tab is no blank") << "\t5" << false << 0;
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\u0661") << false << 0;
}

void tst_SysUtils::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(StrToInt(text), value);
        return;
    }
    try {
        StrToInt(text);
        QFAIL("no error");
    } catch (const EConvertError &e) {
        QCOMPARE(e.Message(), QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
    }
    QCOMPARE(StrToIntDef(text, 0), 0);
}

void tst_SysUtils::intToStr_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("positive") << qint64(53) << "53";
    QTest::newRow("negative") << qint64(-167) << "-167";
    QTest::newRow("smallest int") << qint64(std::numeric_limits<int>::min()) << "-2147483648";
}

void tst_SysUtils::intToStr()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(IntToStr(value), text);
}

void tst_SysUtils::round_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("result");
    QTest::newRow("half to even down") << 0.5 << true << 0;
    QTest::newRow("one and a half") << 1.5 << true << 2;
    QTest::newRow("two and a half") << 2.5 << true << 2;
    QTest::newRow("negative half") << -2.5 << true << -2;
    QTest::newRow("below half") << 166.49 << true << 166;
    QTest::newRow("above half") << 166.67 << true << 167;
    QTest::newRow("largest") << 2147483647.0 << true << 2147483647;
    QTest::newRow("smallest") << -2147483648.0 << true << std::numeric_limits<int>::min();
    QTest::newRow("half below smallest goes to even") << -2147483648.5 << true
                                                      << std::numeric_limits<int>::min();
    QTest::newRow("half above largest goes to even") << 2147483646.5 << true << 2147483646;
    QTest::newRow("above 32 bits") << 2147483648.0 << false << 0;
    QTest::newRow("below 32 bits") << -2147483649.0 << false << 0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << 0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << 0;
}

void tst_SysUtils::round()
{
    QFETCH(double, value);
    QFETCH(bool, valid);
    QFETCH(int, result);
    if (valid) {
        QCOMPARE(Round(value), result);
        return;
    }
    try {
        Round(value);
        QFAIL("no error");
    } catch (const EInvalidOp &e) {
        QCOMPARE(e.Message(), QStringLiteral("Opération flottante incorrecte"));
    }
}

void tst_SysUtils::division_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("result");
    QTest::newRow("ordinary") << 60.0 << 40.0 << QString() << 1.5;
    QTest::newRow("by zero") << 60.0 << 0.0 << "Division flottante par zéro" << 0.0;
    QTest::newRow("negative by zero") << -60.0 << 0.0 << "Division flottante par zéro" << 0.0;
    QTest::newRow("zero by zero") << 0.0 << 0.0 << "Opération flottante incorrecte" << 0.0;
    QTest::newRow("overflow") << 1e308 << 1e-10 << "Dépassement de capacité de virgule flottante"
                              << 0.0;
    QTest::newRow("underflow is silent") << 1e-308 << 1e10 << QString() << 1e-318;
}

void tst_SysUtils::division()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(QString, error);
    QFETCH(double, result);
    try {
        const double r = FDiv(a, b);
        QVERIFY2(error.isEmpty(), "no error");
        QCOMPARE(r, result);
    } catch (const EMathError &e) {
        QCOMPARE(e.Message(), error);
    }
}

void tst_SysUtils::extractFilePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("program") << "/usr/bin/tempadix" << "/usr/bin/";
    QTest::newRow("no folder") << "tempadix" << "";
    QTest::newRow("root") << "/tempadix" << "/";
}

void tst_SysUtils::extractFilePath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(ExtractFilePath(path), folder);
}

QTEST_GUILESS_MAIN(tst_SysUtils)
#include "tst_sysutils.moc"
