// SPDX-License-Identifier: GPL-3.0-or-later
#include "officeweek.h"

#include <QTest>

namespace {

// The week that the three values describe; a value that cannot be read fails the test.
TOfficeWeek week(const QString &opening, const QString &breaks, const QString &closed)
{
    // Index 0 is Monday, so "mer" fills result[2] and "sam" result[5]. FindWeekFault reports its
    // day with the same numbers.
    TOfficeWeek result;
    const auto hours = ParseOpening(opening);
    const auto pauses = ParseBreaks(breaks);
    const auto shut = ParseClosed(closed);
    // The three errors are joined so that the message shows whichever value was refused. qFatal
    // ends the whole test program, so a mistyped row can't pass for a week without a fault.
    if (!hours.error.isEmpty() || !pauses.error.isEmpty() || !shut.error.isEmpty())
        qFatal("unreadable fixture: %s", qPrintable(hours.error + pauses.error + shut.error));
    for (size_t day = 0; day < 7; ++day) {
        result[day].opening = hours.days[day];
        result[day].breaks = pauses.days[day];
        // A day the closed value leaves unset counts as open. Opening and breaks are handed on as
        // they were read, because "sam=" (no break on Saturday) must stay distinct from a Saturday
        // that is not named.
        result[day].closed = shut.days[day].value_or(false);
    }
    return result;
}

} // namespace

// Two table-driven tests. Qt Test calls each _data slot first, then runs the slot of the same name
// once per row. values() takes one value at a time through its parser and formatter;
// contradictions() reads three values into one week and asks FindWeekFault whether they agree.
class TestOfficeWeek : public QObject {
    Q_OBJECT

private slots:
    void values_data();
    void values();
    void contradictions_data();
    void contradictions();
};

// Each value read and written back in the notation (consecutive equal days joined), or refused
// with the French message's telling part.
void TestOfficeWeek::values_data()
{
    // The kind picks the parser and the formatter. A row with an error expects a refusal and its
    // "written" is not compared; a row without one must be read without complaint and written back
    // exactly.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("error");

    QTest::newRow("opening: weekdays and Saturday") << "opening"
                                                    << "lun-ven=8:00-19:00,sam=9:00-12:00"
                                                    << "lun-ven=8:00-19:00,sam=9:00-12:00"
                                                    << "";
    // "8", "8h" and "8:00" are the same time, and the written form is H:MM whichever was typed.
    // The three days have different hours, so none are joined on the way out.
    QTest::newRow("opening: H, HhMM, Hh notations")
        << "opening"
        << "lun=8-12,mar=8h30-12h,mer=8h-12h30"
        << "lun=8:00-12:00,mar=8:30-12:00,mer=8:00-12:30"
        << "";
    // Blanks around the names, the dash and the equals sign are dropped, and capitals are
    // accepted.
    QTest::newRow("opening: blanks and capitals") << "opening"
                                                  << " LUN - Mer = 8:00 - 12:00 "
                                                  << "lun-mer=8:00-12:00"
                                                  << "";
    // Monday and Tuesday are neighbours with equal hours and become "lun-mar". Thursday has the
    // same hours, but the unset Wednesday lies between, so it keeps an entry of its own.
    QTest::newRow("opening: equal days joined") << "opening"
                                                << "lun=8-12,mar=8-12,jeu=8-12"
                                                << "lun-mar=8:00-12:00,jeu=8:00-12:00"
                                                << "";
    // 24:00 is accepted as the end of a day. It is the last time allowed: "24:30" is refused in a
    // later row.
    QTest::newRow("opening: until midnight") << "opening"
                                             << "dim=20:00-24:00"
                                             << "dim=20:00-24:00"
                                             << "";
    // An empty value is not an error: no day is set and the written form is empty too.
    QTest::newRow("opening: nothing named") << "opening"
                                            << ""
                                            << ""
                                            << "";
    // Only the short names are days. The expected text holds no-break spaces inside the quotation
    // marks, and values() puts the same ones into the refusal before comparing.
    QTest::newRow("opening: full day name") << "opening"
                                            << "lundi=8-12"
                                            << ""
                                            << "«\u00A0lundi\u00A0» n'est pas un jour";
    // A range runs forward from Monday to Sunday and does not wrap round the week's end, so
    // "sam-lun" is refused rather than read as Saturday, Sunday, Monday.
    QTest::newRow("opening: days backwards") << "opening"
                                             << "sam-lun=8-12"
                                             << ""
                                             << "l'intervalle «\u00A0sam-lun\u00A0» va à rebours";
    QTest::newRow("opening: no equals sign") << "opening"
                                             << "lun 8-12"
                                             << ""
                                             << "il manque «\u00A0=\u00A0»";
    QTest::newRow("opening: closing before opening") << "opening"
                                                     << "lun=19:00-8:00"
                                                     << ""
                                                     << "«\u00A019:00-8:00\u00A0» finit avant";
    // A lone time is refused as a range, before any question of which end it would be.
    QTest::newRow("opening: no closing") << "opening"
                                         << "lun=8:00"
                                         << ""
                                         << "«\u00A08:00\u00A0» n'est pas une plage horaire";
    QTest::newRow("opening: minutes past 59") << "opening"
                                              << "lun=8:75-12"
                                              << ""
                                              << "«\u00A08:75\u00A0» n'est pas une heure";
    QTest::newRow("opening: hour past 24") << "opening"
                                           << "lun=8-25"
                                           << ""
                                           << "«\u00A025\u00A0» n'est pas une heure";
    QTest::newRow("opening: past midnight") << "opening"
                                            << "lun=8-24:30"
                                            << ""
                                            << "«\u00A024:30\u00A0» n'est pas une heure";
    // "8" and "8h" stand without minutes, but a colon has to be followed by them.
    QTest::newRow("opening: colon without minutes") << "opening"
                                                    << "lun=8:-12"
                                                    << ""
                                                    << "«\u00A08:\u00A0» n'est pas une heure";
    // 8:15 is a real time, yet an opening has to fall on the hour or the half hour. Breaks are not
    // held to this: 12:15-12:45 is accepted below.
    QTest::newRow("opening: quarter hour") << "opening"
                                           << "lun=8:15-12"
                                           << ""
                                           << "à l'heure ou à la demi-heure";
    // Wednesday is already covered by "lun-ven", so naming it again is refused instead of letting
    // the later, narrower hours replace the earlier ones.
    QTest::newRow("opening: a day named twice") << "opening"
                                                << "lun-ven=8-12,mer=9-12"
                                                << ""
                                                << "le mercredi est nommé deux fois";
    QTest::newRow("opening: empty entry") << "opening"
                                          << "lun=8-12,,mar=8-12"
                                          << ""
                                          << "a une entrée vide";

    // "sam=" with nothing after it says that Saturday has no break. It has to survive the round
    // trip, since dropping it would turn the day into one that is not named.
    QTest::newRow("breaks: lunch, none on Saturday") << "breaks"
                                                     << "lun-ven=12:30-14:00,sam="
                                                     << "lun-ven=12:30-14:00,sam="
                                                     << "";
    // Breaks of one day are joined with "+" and written in order of time, whatever the order
    // typed.
    QTest::newRow("breaks: several, put in order") << "breaks"
                                                   << "mer=16:00-16:30+12:00-13:00"
                                                   << "mer=12:00-13:00+16:00-16:30"
                                                   << "";
    QTest::newRow("breaks: any minute") << "breaks"
                                        << "lun=12:15-12:45"
                                        << "lun=12:15-12:45"
                                        << "";
    // The first break ends at 13:00, just when the second starts. That is no overlap, and the two
    // are kept apart rather than merged into 12:00-14:00.
    QTest::newRow("breaks: touching") << "breaks"
                                      << "lun=12-13+13-14"
                                      << "lun=12:00-13:00+13:00-14:00"
                                      << "";
    // The second break starts at 12:30, before the first ends at 13:00. The message spells the
    // times out in full, even where the value had only "12-13".
    QTest::newRow("breaks: overlapping") << "breaks"
                                         << "jeu=12-13+12:30-14"
                                         << ""
                                         << "les pauses 12:00-13:00 et 12:30-14:00 du jeudi "
                                            "se chevauchent";
    // One unreadable part refuses the whole value, although "12-13" before it is sound.
    QTest::newRow("breaks: half a range") << "breaks"
                                          << "lun=12-13+14"
                                          << ""
                                          << "«\u00A014\u00A0» n'est pas une plage horaire";

    // Days come back in the order of the week, not in the order typed; Wednesday and Sunday are
    // not neighbours and stay separate.
    QTest::newRow("closed: single days") << "closed"
                                         << "dim,mer"
                                         << "mer,dim"
                                         << "";
    QTest::newRow("closed: a range") << "closed"
                                     << "sam-dim"
                                     << "sam-dim"
                                     << "";
    // A closed day is a bare name, so the "=" form of the other two values is refused here.
    QTest::newRow("closed: with a value") << "closed"
                                          << "dim=1"
                                          << ""
                                          << "seuls des jours sont attendus ici";
    QTest::newRow("closed: not a day") << "closed"
                                       << "dim,xyz"
                                       << ""
                                       << "«\u00A0xyz\u00A0» n'est pas un jour";
}

void TestOfficeWeek::values()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(QString, error);

    // Only the field of the row's kind is filled; the other two stay at their defaults, and the
    // matching formatter is the only one called.
    TOfficeWeek parsed;
    QString refusal;
    if (kind == QLatin1String("opening")) {
        const auto read = ParseOpening(text);
        // The days are copied before the error is looked at. This does no harm for a refused row,
        // which returns before anything is formatted.
        for (size_t day = 0; day < 7; ++day)
            parsed[day].opening = read.days[day];
        refusal = read.error;
    } else if (kind == QLatin1String("breaks")) {
        const auto read = ParseBreaks(text);
        for (size_t day = 0; day < 7; ++day)
            parsed[day].breaks = read.days[day];
        refusal = read.error;
    } else {
        const auto read = ParseClosed(text);
        // The optional is flattened as in week(): a day without a value is written as one that is
        // not closed.
        for (size_t day = 0; day < 7; ++day)
            parsed[day].closed = read.days[day].value_or(false);
        refusal = read.error;
    }
    // The messages reach the user through the French spacing of every message.
    refusal.replace(QStringLiteral("« "), QStringLiteral("«\u00A0"))
        .replace(QStringLiteral(" »"), QStringLiteral("\u00A0»"));
    if (!error.isEmpty()) {
        // The row holds just a part of the message, hence contains(); the full refusal is printed
        // when the part is missing.
        QVERIFY2(refusal.contains(error), qPrintable(refusal));
        return;
    }
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    // Formatting from the parsed days, not from the text, is what shows that the parser kept
    // everything the notation can say.
    const QString out = kind == QLatin1String("opening") ? FormatOpening(parsed)
        : kind == QLatin1String("breaks")                ? FormatBreaks(parsed)
                                                         : FormatClosed(parsed);
    QCOMPARE(out, written);
}

// Values readable one by one that contradict each other for a day.
void TestOfficeWeek::contradictions_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("breaks");
    QTest::addColumn<QString>("closed");
    QTest::addColumn<int>("day"); // -1: none
    QTest::addColumn<QString>("error");

    // The breaks lie inside 8:00-19:00, Saturday explicitly has none, and Sunday is closed without
    // hours, so no day is at fault.
    QTest::newRow("a physiotherapist's week") << "lun-ven=8-19,sam=9-12"
                                              << "lun-ven=12:30-14:00,sam="
                                              << "dim" << -1 << "";
    // Wednesday is closed yet falls under "lun-ven=12-13". Only opening hours contradict a closed
    // day; breaks do not.
    QTest::newRow("closed days keep the week's breaks") << ""
                                                        << "lun-ven=12-13"
                                                        << "mer" << -1 << "";
    // Without opening hours there is nothing for the break to fall outside of.
    QTest::newRow("a break where no opening is set") << ""
                                                     << "lun=22-23"
                                                     << "" << -1 << "";
    // Both bounds count as inside: a break of 8:00-12:00 fits an opening of 8:00-12:00 exactly.
    QTest::newRow("a break filling the opening") << "mar=8-12"
                                                 << "mar=8-12"
                                                 << "" << -1 << "";
    QTest::newRow("closed and open") << "mer=8-12"
                                     << ""
                                     << "mer" << 2
                                     << "le mercredi est fermé mais a des heures d'ouverture "
                                        "(8:00-12:00)";
    QTest::newRow("a break after closing") << "lun=8-10"
                                           << "lun=11-12"
                                           << "" << 0
                                           << "la pause 11:00-12:00 du lundi sort des heures "
                                              "d'ouverture (8:00-10:00)";
    // The break ends at 8:30, inside the opening, but starts at 7:30, before it. Overlapping the
    // opening is not enough; the whole break has to lie within it.
    QTest::newRow("a break across the opening")
        << "lun-sam=8-12"
        << "sam=7:30-8:30"
        << "" << 5 << "la pause 7:30-8:30 du samedi sort des heures d'ouverture (8:00-12:00)";
    // Tuesday (1) is both closed and open, and Thursday's break at 13:00 lies past its 12:00
    // closing. One fault is returned, that of the earlier day.
    QTest::newRow("the first faulty day is named") << "mar=8-12,jeu=8-12"
                                                   << "jeu=13-14"
                                                   << "mar" << 1 << "le mardi est fermé";
}

void TestOfficeWeek::contradictions()
{
    QFETCH(QString, opening);
    QFETCH(QString, breaks);
    QFETCH(QString, closed);
    QFETCH(int, day);
    QFETCH(QString, error);

    const TOfficeWeek office = week(opening, breaks, closed);
    const std::optional<TWeekFault> fault = FindWeekFault(office);
    // No fault is turned into -1, which is no day's index, so one comparison covers both whether
    // there is a fault and on which day.
    QCOMPARE(fault ? fault->Day : -1, day);
    const QString message = fault ? fault->Reason : QString();
    if (error.isEmpty())
        QCOMPARE(message, QString());
    else
        QVERIFY2(message.startsWith(error), qPrintable(message));
}

// The class is declared in a .cpp file, so the moc output has to be included after it for Q_OBJECT
// to link.
QTEST_MAIN(TestOfficeWeek)
#include "tst_officeweek.moc"
