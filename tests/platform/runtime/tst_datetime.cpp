// SPDX-License-Identifier: GPL-3.0-or-later
#include "datetime.h"
#include "exceptions.h"
#include "testsupport.h"

#include <QtTest>

class tst_DateTime : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void encodeDate_data();
    void encodeDate();
    void decodeIgnoresTimeOfDay();
    void dayOfWeek_data();
    void dayOfWeek();
    void isLeapYear_data();
    void isLeapYear();
    void formatDateTime_data();
    void formatDateTime();
    void regionalSettingsFromLocale_data();
    void regionalSettingsFromLocale();
};

void tst_DateTime::initTestCase()
{
    SetFormatSettings(FormatSettingsFromLocale(QLocale(QStringLiteral("fr_FR"))));
}

void tst_DateTime::encodeDate_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");
    QTest::newRow("day zero") << 1899 << 12 << 30 << true << 0.0;
    QTest::newRow("1 January 1900") << 1900 << 1 << 1 << true << 2.0;
    QTest::newRow("5 January 2004") << 2004 << 1 << 5 << true << 37991.0;
    QTest::newRow("first year") << 1 << 1 << 1 << true << -693593.0;
    QTest::newRow("last day") << 9999 << 12 << 31 << true << 2958465.0;
    QTest::newRow("29 February leap") << 2024 << 2 << 29 << true << 45351.0;
    QTest::newRow("year zero") << 0 << 1 << 1 << false << 0.0;
    QTest::newRow("year 10000") << 10000 << 1 << 1 << false << 0.0;
    QTest::newRow("month zero") << 2024 << 0 << 1 << false << 0.0;
    QTest::newRow("month 13") << 2024 << 13 << 1 << false << 0.0;
    QTest::newRow("day zero of month") << 2024 << 1 << 0 << false << 0.0;
    QTest::newRow("31 April") << 2024 << 4 << 31 << false << 0.0;
    QTest::newRow("29 February common") << 2023 << 2 << 29 << false << 0.0;
    QTest::newRow("29 February 1900") << 1900 << 2 << 29 << false << 0.0;
}

void tst_DateTime::encodeDate()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(bool, valid);
    QFETCH(double, value);
    if (!valid) {
        try {
            EncodeDate(Word(year), Word(month), Word(day));
            QFAIL("no error");
        } catch (const EConvertError &e) {
            QCOMPARE(e.Message(), QStringLiteral("Argument incorrect pour date encode"));
        }
        return;
    }
    const TDateTime d = EncodeDate(Word(year), Word(month), Word(day));
    QCOMPARE(d, value);
    Word y, m, dd;
    DecodeDate(d, y, m, dd);
    QCOMPARE(int(y), year);
    QCOMPARE(int(m), month);
    QCOMPARE(int(dd), day);
}

void tst_DateTime::decodeIgnoresTimeOfDay()
{
    Word y, m, d;
    DecodeDate(EncodeDate(2003, 1, 2) + 0.99, y, m, d);
    QCOMPARE(QDate(y, m, d), QDate(2003, 1, 2));
    QCOMPARE(DayOfWeek(EncodeDate(2003, 1, 2) + 0.99), 5);
}

void tst_DateTime::dayOfWeek_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("weekday");
    QTest::newRow("Sunday") << QDate(2004, 1, 11) << 1;
    QTest::newRow("Monday") << QDate(2004, 1, 5) << 2;
    QTest::newRow("Saturday, day zero") << QDate(1899, 12, 30) << 7;
    QTest::newRow("Monday, first day") << QDate(1, 1, 1) << 2;
    QTest::newRow("Friday, last day") << QDate(9999, 12, 31) << 6;
}

void tst_DateTime::dayOfWeek()
{
    QFETCH(QDate, date);
    QFETCH(int, weekday);
    QCOMPARE(
        DayOfWeek(EncodeDate(Word(date.year()), Word(date.month()), Word(date.day()))), weekday);
}

void tst_DateTime::isLeapYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    QTest::newRow("2024") << 2024 << true;
    QTest::newRow("2023") << 2023 << false;
    QTest::newRow("1900") << 1900 << false;
    QTest::newRow("2000") << 2000 << true;
}

void tst_DateTime::isLeapYear()
{
    QFETCH(int, year);
    QFETCH(bool, leap);
    QCOMPARE(IsLeapYear(Word(year)), leap);
}

void tst_DateTime::formatDateTime_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");

    const QDate monday(2004, 1, 5);
    QTest::newRow("long day name") << "fr_FR"
                                   << ""
                                   << "dddd" << monday << "lundi";
    QTest::newRow("Sunday") << "fr_FR"
                            << ""
                            << "dddd" << QDate(2004, 1, 11) << "dimanche";
    QTest::newRow("column header") << "fr_FR"
                                   << ""
                                   << "dddd d mmm" << monday << "lundi 5 janv.";
    QTest::newRow("header in August")
        << "fr_FR"
        << ""
        << "dddd d mmm" << QDate(2024, 8, 15) << QString::fromUtf8("jeudi 15 août");
    QTest::newRow("numeric") << "fr_FR"
                             << ""
                             << "dd/mm/yyyy" << monday << "05/01/2004";
    QTest::newRow("other separator") << "fr_FR"
                                     << "."
                                     << "dd/mm/yyyy" << monday << "05.01.2004";
    QTest::newRow("year with zeros") << "fr_FR"
                                     << ""
                                     << "dd/mm/yyyy" << QDate(476, 9, 4) << "04/09/0476";
    QTest::newRow("short forms") << "fr_FR"
                                 << ""
                                 << "d/m/yy" << monday << "5/1/04";
    QTest::newRow("long month") << "fr_FR"
                                << ""
                                << "mmmm" << QDate(2024, 2, 1) << QString::fromUtf8("février");
    QTest::newRow("quoted literal") << "fr_FR"
                                    << ""
                                    << "'le' d" << monday << "le 5";
    QTest::newRow("English names") << "en_US"
                                   << ""
                                   << "dddd d mmm" << monday << "Monday 5 Jan";
}

void tst_DateTime::formatDateTime()
{
    QFETCH(QString, locale);
    QFETCH(QString, separator);
    QFETCH(QString, pattern);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    ScopedFormatSettings settings(
        SettingsFor(locale, separator.isEmpty() ? QChar() : separator.at(0)));
    const TDateTime value = ComposeDateTime(
        EncodeDate(Word(date.year()), Word(date.month()), Word(date.day())), 0.468);
    QCOMPARE(FormatDateTime(pattern, value), text);
}

void tst_DateTime::regionalSettingsFromLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("sunday");
    QTest::newRow("French") << "fr_FR"
                            << "/"
                            << "dimanche";
    QTest::newRow("German") << "de_DE"
                            << "."
                            << "Sonntag";
    QTest::newRow("English") << "en_US"
                             << "/"
                             << "Sunday";
}

void tst_DateTime::regionalSettingsFromLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, separator);
    QFETCH(QString, sunday);
    const TFormatSettings s = FormatSettingsFromLocale(QLocale(locale));
    QCOMPARE(QString(s.DateSeparator), separator);
    QCOMPARE(s.LongDayNames[0], sunday);
}

QTEST_GUILESS_MAIN(tst_DateTime)
#include "tst_datetime.moc"
