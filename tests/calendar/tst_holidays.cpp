#include "form1access.h"
#include "testsupport.h"

#include <QTest>

namespace {

// The settings each case runs under: French, and French with another date separator, under
// which the fixed holidays must be found all the same.
struct Settings {
    const char *name;
    QChar separator;
};
constexpr Settings kSettings[] = { { "fr_FR", QChar() }, { "fr_FR", QChar(u'.') } };

TDateTime date(int year, int month, int day)
{
    return EncodeDate(year, month, day);
}

} // namespace

class TestHolidays : public QObject {
    Q_OBJECT

private slots:
    void isHoliday_data();
    void isHoliday();

private:
    TestEnvironment env;
    TForm1 form;
};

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
    const TDateTime june2024 = date(2024, 6, 15);
    const TDateTime june2025 = date(2025, 6, 15);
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
    ScopedFormatSettings settings(SettingsFor(locale, separator));
    form.DateTimePicker1->SetDate(picker);
    QCOMPARE(TForm1Access::IsHoliday(form, day), holiday);
}

QTEST_MAIN(TestHolidays)
#include "tst_holidays.moc"
