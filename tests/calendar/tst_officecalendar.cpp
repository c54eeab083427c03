// SPDX-License-Identifier: GPL-3.0-or-later
#include "officecalendar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(ICAL_FIXTURES "/") + name;
}

QString time(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// A day as the rows write it: notes in brackets, "*" when the note closes the day, "…" before
// one begun on an earlier day; then the blocks, "9:00-10:00 Summary".
QString shown(const TCalendarDay &day)
{
    QStringList parts;
    for (const TCalendarNote &note : day.notes) {
        parts << QStringLiteral("%1[%2]%3")
                     .arg(note.continued ? QStringLiteral("…") : QString(), note.summary,
                         note.closed ? QStringLiteral("*") : QString());
    }
    for (const TCalendarBlock &block : day.blocks)
        parts << QStringLiteral("%1-%2 %3").arg(time(block.start), time(block.end), block.summary);
    return parts.join(QStringLiteral(", "));
}

QStringList shown(const TCalendarWeek &week)
{
    QStringList days;
    for (const TCalendarDay &day : week)
        days << shown(day);
    return days;
}

const QStringList nothing(7);

} // namespace

class TestOfficeCalendar : public QObject {
    Q_OBJECT

private slots:
    void week_data();
    void week();
    void refused_data();
    void refused();
    void weeksInAnyOrder_data();
    void weeksInAnyOrder();
    void countAsUntil_data();
    void countAsUntil();
    void thisAndFuture_data();
    void thisAndFuture();
    void budget_data();
    void budget();
    void manyLeftOut();
    void crowdedWeek();
    void readOnceAtFirstUse();
};

// What each day of a week shows, the week starting on `first`, on the wall clock of `zone`.
void TestOfficeCalendar::week_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QStringList>("days");

    // A VTIMEZONE under Outlook's own name, Olson names without one, UTC and floating times.
    // America/New_York moves to summer time three weeks before Paris and back a week after.
    QTest::newRow("zones: winter")
        << "zones.ics"
        << "Europe/Paris" << QDate(2026, 3, 2)
        << QStringList { "15:00-15:30 Appel New York", "11:30-12:30 Point avec Lyon",
               "9:00-10:00 Astreinte", "9:00-10:00 Réunion d'équipe", "18:00-19:00 Ménage", "",
               "" };
    QTest::newRow("zones: New York in summer time, Paris not yet")
        << "zones.ics"
        << "Europe/Paris" << QDate(2026, 3, 23)
        << QStringList { "14:00-14:30 Appel New York", "11:30-12:30 Point avec Lyon",
               "9:00-10:00 Astreinte", "9:00-10:00 Réunion d'équipe", "18:00-19:00 Ménage", "",
               "" };
    QTest::newRow("zones: both in summer time")
        << "zones.ics"
        << "Europe/Paris" << QDate(2026, 3, 30)
        << QStringList { "15:00-15:30 Appel New York", "11:30-12:30 Point avec Lyon",
               "10:00-11:00 Astreinte", "9:00-10:00 Réunion d'équipe", "18:00-19:00 Ménage", "",
               "" };
    QTest::newRow("zones: Paris back in winter time, New York not yet")
        << "zones.ics"
        << "Europe/Paris" << QDate(2026, 10, 26)
        << QStringList { "14:00-14:30 Appel New York", "11:30-12:30 Point avec Lyon",
               "9:00-10:00 Astreinte", "9:00-10:00 Réunion d'équipe", "18:00-19:00 Ménage", "",
               "" };
    QTest::newRow("zones: seen from New York, floating time stays")
        << "zones.ics"
        << "America/New_York" << QDate(2026, 3, 30)
        << QStringList { "9:00-9:30 Appel New York", "5:30-6:30 Point avec Lyon",
               "4:00-5:00 Astreinte", "3:00-4:00 Réunion d'équipe", "18:00-19:00 Ménage", "", "" };
    QTest::newRow("zones: UNTIL passed")
        << "zones.ics"
        << "Europe/Paris" << QDate(2027, 1, 4)
        << QStringList { "15:00-15:30 Appel New York", "11:30-12:30 Point avec Lyon", "",
               "9:00-10:00 Réunion d'équipe", "18:00-19:00 Ménage", "", "" };

    // A weekly series of six: the second left out, an extra date, the third moved, the fourth
    // cancelled, the fifth replaced through its UTC moment; a monthly one without a zone.
    QTest::newRow("exceptions: first instance")
        << "exceptions.ics"
        << "Europe/Paris" << QDate(2026, 3, 2)
        << QStringList { "14:00-15:00 Supervision", "", "", "", "", "", "" };
    QTest::newRow("exceptions: EXDATE and RDATE")
        << "exceptions.ics"
        << "Europe/Paris" << QDate(2026, 3, 9)
        << QStringList { "", "", "16:00-17:00 Supervision", "", "", "", "" };
    QTest::newRow("exceptions: instance moved")
        << "exceptions.ics"
        << "Europe/Paris" << QDate(2026, 3, 16)
        << QStringList { "", "10:00-11:00 Supervision (déplacée)", "", "", "", "", "" };
    QTest::newRow("exceptions: instance cancelled, monthly one left out by its date")
        << "exceptions.ics"
        << "Europe/Paris" << QDate(2026, 3, 23) << nothing;
    QTest::newRow("exceptions: instance replaced once")
        << "exceptions.ics"
        << "Europe/Paris" << QDate(2026, 3, 30)
        << QStringList { "14:00-16:00 Supervision avec l'ARS", "", "", "", "", "", "" };
    QTest::newRow("exceptions: last of COUNT, last Friday")
        << "exceptions.ics"
        << "Europe/Paris" << QDate(2026, 4, 20)
        << QStringList { "", "", "", "", "17:00-18:00 Bilan mensuel", "", "" };
    QTest::newRow("exceptions: after COUNT") << "exceptions.ics"
                                             << "Europe/Paris" << QDate(2026, 4, 13) << nothing;
    QTest::newRow("exceptions: sixth of COUNT")
        << "exceptions.ics"
        << "Europe/Paris" << QDate(2026, 4, 6)
        << QStringList { "14:00-15:00 Supervision", "", "", "", "", "", "" };

    // A closure over two weeks; what closes a day and what only notes it.
    QTest::newRow("all day: closures and notes")
        << "allday.ics"
        << "Europe/Paris" << QDate(2026, 8, 3)
        << QStringList { "[Salon (à confirmer)]", "[Formation], [Pont]*", "[Congés annuels]*",
               "…[Congés annuels]*, [Anniversaire de Claire]", "…[Congés annuels]*, [Inventaire]*",
               "…[Congés annuels]*", "…[Congés annuels]*" };
    QTest::newRow("all day: closure ends")
        << "allday.ics"
        << "Europe/Paris" << QDate(2026, 8, 10)
        << QStringList { "…[Congés annuels]*", "…[Congés annuels]*", "", "", "", "", "" };
    QTest::newRow("all day: dates whatever the zone")
        << "allday.ics"
        << "Pacific/Auckland" << QDate(2026, 8, 10)
        << QStringList { "…[Congés annuels]*", "…[Congés annuels]*", "", "", "", "", "" };

    // From Monday 23 March 2026; the clocks go forward on Sunday 29.
    QTest::newRow("midnight: crossing it, several days, the change night")
        << "midnight.ics"
        << "Europe/Paris" << QDate(2026, 3, 23)
        << QStringList { "22:00-24:00 Garde de nuit", "0:00-2:00 Garde de nuit",
               "14:00-24:00 Séminaire", "0:00-24:00 Séminaire", "0:00-12:00 Séminaire",
               "10:00-10:00 Rappel", "1:30-3:30 Maintenance" };
    QTest::newRow("midnight: a week from Tuesday")
        << "midnight.ics"
        << "Europe/Paris" << QDate(2026, 3, 24)
        << QStringList { "0:00-2:00 Garde de nuit", "14:00-24:00 Séminaire", "0:00-24:00 Séminaire",
               "0:00-12:00 Séminaire", "10:00-10:00 Rappel", "1:30-3:30 Maintenance",
               "22:00-24:00 Garde de nuit" };

    // A time the change of offset skips is read with the offset before it, a repeated one at its
    // first coming: Paris at 2:00, São Paulo's former changes at midnight.
    QTest::newRow("clock changes: Paris, in the skipped hour")
        << "clock-changes.ics"
        << "Europe/Paris" << QDate(2027, 3, 22)
        << QStringList { "", "", "", "", "", "", "3:30-4:30 Dans le saut" };
    QTest::newRow("clock changes: Paris, in the repeated hour")
        << "clock-changes.ics"
        << "Europe/Paris" << QDate(2027, 10, 25)
        << QStringList { "", "", "", "", "", "", "2:30-3:30 Heure doublée" };
    QTest::newRow("clock changes: São Paulo, the skipped midnight")
        << "clock-changes.ics"
        << "America/Sao_Paulo" << QDate(2018, 10, 29)
        << QStringList { "", "", "", "", "", "", "1:30-2:30 Minuit sauté" };
    QTest::newRow("clock changes: São Paulo, the repeated hour before midnight")
        << "clock-changes.ics"
        << "America/Sao_Paulo" << QDate(2018, 2, 12)
        << QStringList { "", "", "", "", "", "23:30-24:00 Minuit doublé",
               "0:00-0:30 Minuit doublé" };

    // Exchange's Windows zone names without a VTIMEZONE: an identifier, labels of its settings
    // (Sydney in its summer time, +11).
    QTest::newRow("Windows zones") << "windows-zones.ics"
                                   << "Europe/Paris" << QDate(2026, 3, 2)
                                   << QStringList { "", "9:00-10:00 Berlin", "15:00-16:00 New York",
                                          "8:00-9:00 Sydney", "10:00-11:00 Londres", "", "" };

    // Marked private or confidential by the calendar program: only that the time is taken, or
    // that the office is closed.
    QTest::newRow("private events")
        << "private.ics"
        << "Europe/Paris" << QDate(2026, 3, 2)
        << QStringList { "9:00-9:30 Occupé", "10:00-11:00 Occupé", "12:00-13:00 Réunion d'équipe",
               "[Fermé]*", "[Occupé]", "", "" };

    // An instance moved twice, each version with its SEQUENCE: only the latest is drawn, in
    // whichever order the file gives them (the second time by the instance's UTC moment).
    QTest::newRow("moved twice: the latest version")
        << "sequence.ics"
        << "Europe/Paris" << QDate(2026, 3, 9)
        << QStringList { "", "", "15:00-16:00 Point hebdomadaire (déplacé deux fois)", "", "", "",
               "" };
    QTest::newRow("moved twice: the latest version first in the file")
        << "sequence.ics"
        << "Europe/Paris" << QDate(2026, 3, 16)
        << QStringList { "", "", "", "15:00-16:00 Point hebdomadaire (déplacé deux fois)", "", "",
               "" };

    // CRLF, a byte order mark, a folded summary; faults in lines that place nothing (a value
    // cut from its property, a property after the calendar's end).
    QTest::newRow("lenient: faults elsewhere cost nothing")
        << "lenient.ics"
        << "Europe/Paris" << QDate(2026, 3, 23)
        << QStringList { "", "12:30-14:00 Réunion des associés du cabinet", "", "", "", "", "" };
}

void TestOfficeCalendar::week()
{
    QFETCH(QString, file);
    QFETCH(QString, zone);
    QFETCH(QDate, first);
    QFETCH(QStringList, days);

    TOfficeCalendar calendar(fixture(file), QTimeZone(zone.toUtf8()));
    QCOMPARE(shown(calendar.Week(first)), days);
    QCOMPARE(calendar.Warning(), QString());
}

// A file refused whole: one French warning naming the file and what is wrong, and no event.
void TestOfficeCalendar::refused_data()
{
    QTest::addColumn<QString>("file"); // a fixture, or "@" and what the test makes
    QTest::addColumn<QString>("why");

    QTest::newRow("missing") << "@missing"
                             << "est ignoré : il est introuvable.";
    QTest::newRow("folder") << "@folder"
                            << "est ignoré : c'est un dossier.";
    QTest::newRow("pipe") << "@pipe"
                          << "est ignoré : ce n'est pas un fichier ordinaire.";
    QTest::newRow("unreadable") << "@unreadable"
                                << "est ignoré : il n'a pas pu être ouvert (permission refusée).";
    QTest::newRow("huge") << "@huge"
                          << "est ignoré : il pèse 20,5 Mio, plus que les 20 Mio "
                             "admis pour un agenda.";
    QTest::newRow("empty") << "@empty"
                           << "est ignoré : il est vide.";
    QTest::newRow("nul byte") << "@nul"
                              << "est ignoré : à la ligne 3, un caractère nul montre que ce "
                                 "n'est pas un fichier texte.";
    QTest::newRow("not iCalendar") << "not-icalendar.ics"
                                   << "ce n'est pas un fichier iCalendar, sa ligne 1 est « "
                                      "Nom;Date;Heure » au lieu de BEGIN:VCALENDAR.";
    QTest::newRow("bad date after folded lines")
        << "bad-date.ics"
        << "à la ligne 9, « DTSTART;TZID=Europe/Paris:2026garbage » est illisible.";
    QTest::newRow("bad rule") << "bad-rule.ics"
                              << "à la ligne 7, « RRULE:FREQ=SOMETIMES » est illisible.";
    QTest::newRow("cut short") << "cut-short.ics"
                               << "il s'arrête à la ligne 7 avant END:VCALENDAR.";
    QTest::newRow("END without BEGIN")
        << "end-without-begin.ics"
        << "à la ligne 3, « END:VEVENT » ne ferme pas le BEGIN:VCALENDAR ouvert.";
    QTest::newRow("unknown zone") << "unknown-zone.ics"
                                  << "à la ligne 8, l'événement « Visite » se rapporte au fuseau "
                                     "horaire « Mars/Olympus_Mons », ni décrit dans le fichier "
                                     "(VTIMEZONE) ni connu du système.";
    QTest::newRow("no start") << "no-start.ics"
                              << "à la ligne 3, l'événement « Réunion » n'a pas de début "
                                 "(DTSTART).";
    // After an event with properties that are not read and an alarm, in a second calendar.
    QTest::newRow("the event's own line")
        << "second-calendar.ics"
        << "à la ligne 22, l'événement « Visite » n'a pas de début (DTSTART).";
    QTest::newRow("ends before it starts")
        << "backwards.ics"
        << "à la ligne 3, l'événement « Réunion » finit avant de commencer.";
    // libical counts a duration's seconds in an int: this one came back negative.
    QTest::newRow("lasts longer than a century")
        << "endless-duration.ics"
        << "à la ligne 3, l'événement « Sans fin » dure plus de cent ans (DURATION).";
    // Checked as the lines come, without walking the open blocks on each.
    QTest::newRow("nested past any calendar")
        << "@deep"
        << "à la ligne 33, les blocs BEGIN s'emboîtent sur plus de 32 niveaux.";
    QTest::newRow("more events than any calendar")
        << "@many"
        << "il compte plus de 100 000 événements, bien plus qu'un agenda n'en a.";
}

void TestOfficeCalendar::refused()
{
    QFETCH(QString, file);
    QFETCH(QString, why);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString path = folder.filePath(QStringLiteral("agenda.ics"));
    const auto write = [&](const QByteArray &bytes) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), bytes.size());
    };
    if (!file.startsWith(u'@')) {
        path = fixture(file);
    } else if (file == u"@folder") {
        path = folder.path();
    } else if (file == u"@pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (file == u"@unreadable") {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        write("BEGIN:VCALENDAR\nEND:VCALENDAR\n");
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else if (file == u"@huge") {
        // Sparse: no disk space taken.
        write("BEGIN:VCALENDAR\n");
        QVERIFY(QFile(path).resize(TOfficeCalendar::MaxFileSize + 512 * 1024));
    } else if (file == u"@deep") {
        QByteArray deep;
        for (int i = 0; i < 200000; ++i)
            deep += "BEGIN:VCALENDAR\n";
        write(deep);
    } else if (file == u"@many") {
        QByteArray many = "BEGIN:VCALENDAR\n";
        for (int i = 0; i <= 100000; ++i)
            many += "BEGIN:VEVENT\nEND:VEVENT\n";
        write(many + "END:VCALENDAR\n");
    } else if (file == u"@empty") {
        write("");
    } else if (file == u"@nul") {
        const char bytes[] = "BEGIN:VCALENDAR\nVERSION:2.0\nSUMMARY:a\0b\nEND:VCALENDAR\n";
        write(QByteArray(bytes, sizeof bytes - 1));
    }

    TOfficeCalendar calendar(path, QTimeZone("Europe/Paris"));
    QCOMPARE(shown(calendar.Week(QDate(2026, 3, 23))), nothing);
    const QString warning = calendar.Warning();
    QVERIFY2(warning.startsWith(QStringLiteral("Le fichier d'agenda «\u00A0%1\u00A0»")
                                    .arg(QDir::toNativeSeparators(path))),
        qPrintable(warning));
    QVERIFY2(!warning.contains(QStringLiteral(" :")) && !warning.contains(QStringLiteral("« ")),
        qPrintable(warning));
    QVERIFY2(QString(warning).replace(QChar(0xA0), u' ').endsWith(why), qPrintable(warning));
}

// One reader asked for week after week, then for earlier weeks, answers as a new reader would:
// what it keeps from one week to the next changes nothing.
void TestOfficeCalendar::weeksInAnyOrder_data()
{
    QTest::addColumn<QString>("file");
    for (const char *file : { "zones.ics", "exceptions.ics", "midnight.ics", "allday.ics" })
        QTest::newRow(file) << file;
}

void TestOfficeCalendar::weeksInAnyOrder()
{
    QFETCH(QString, file);
    const QTimeZone paris("Europe/Paris");
    TOfficeCalendar calendar(fixture(file), paris);
    QList<QDate> weeks;
    for (int week = 0; week < 60; ++week)
        weeks << QDate(2026, 1, 5).addDays(7 * week);
    // Backwards, then days apart, as a window's date picker may go.
    for (int day = 0; day < 40; day += 3)
        weeks << QDate(2026, 8, 20).addDays(-day) << QDate(2026, 3, 20).addDays(day);
    for (const QDate &first : weeks) {
        const QStringList fresh = shown(TOfficeCalendar(fixture(file), paris).Week(first));
        QCOMPARE(shown(calendar.Week(first)), fresh);
    }
}

// A series ended by COUNT prints as the same series ended by UNTIL on its last instance, week
// after week and back, whether its instances are kept when read or stepped through week by week.
void TestOfficeCalendar::countAsUntil_data()
{
    QTest::addColumn<QByteArray>("start"); // DTSTART's line
    QTest::addColumn<QByteArray>("rule"); // the RRULE without its end
    QTest::addColumn<QByteArray>("count");
    QTest::addColumn<QByteArray>("until");
    QTest::addColumn<QDate>("last"); // the day of the last instance

    QTest::newRow("fortnightly, floating")
        << QByteArray("DTSTART:20260106T090000") << QByteArray("FREQ=WEEKLY;INTERVAL=2")
        << QByteArray("COUNT=12") << QByteArray("UNTIL=20260609T090000") << QDate(2026, 6, 9);
    QTest::newRow("second Tuesday")
        << QByteArray("DTSTART:20260113T100000") << QByteArray("FREQ=MONTHLY;BYDAY=2TU")
        << QByteArray("COUNT=6") << QByteArray("UNTIL=20260609T100000") << QDate(2026, 6, 9);
    QTest::newRow("daily over the change to summer time")
        << QByteArray("DTSTART;TZID=Europe/Paris:20260325T080000") << QByteArray("FREQ=DAILY")
        << QByteArray("COUNT=10") << QByteArray("UNTIL=20260403T060000Z") << QDate(2026, 4, 3);
    QTest::newRow("all day, weekly")
        << QByteArray("DTSTART;VALUE=DATE:20260302") << QByteArray("FREQ=WEEKLY")
        << QByteArray("COUNT=5") << QByteArray("UNTIL=20260330") << QDate(2026, 3, 30);
    QTest::newRow("too many to keep")
        << QByteArray("DTSTART:20260101T120000") << QByteArray("FREQ=DAILY")
        << QByteArray("COUNT=1500") << QByteArray("UNTIL=20300208T120000") << QDate(2030, 2, 8);
    // More instances than are stepped through when read: the last one counted, not cut where
    // the steps stop.
    QTest::newRow("too many to step through")
        << QByteArray("DTSTART;TZID=Europe/Paris:20210104T080000")
        << QByteArray("FREQ=MINUTELY;INTERVAL=30") << QByteArray("COUNT=200000")
        << QByteArray("UNTIL=20320601T213000Z") << QDate(2032, 6, 1);
    // The same with BY parts: the days or hours each week or day gives, counted to the end.
    QTest::newRow("Mondays and Wednesdays for centuries")
        << QByteArray("DTSTART:20260105T090000") << QByteArray("FREQ=WEEKLY;BYDAY=MO,WE")
        << QByteArray("COUNT=40001") << QByteArray("UNTIL=24090427T090000") << QDate(2409, 4, 27);
    QTest::newRow("twice a day, over summer times")
        << QByteArray("DTSTART;TZID=Europe/Paris:20260105T090000")
        << QByteArray("FREQ=DAILY;BYHOUR=9,14") << QByteArray("COUNT=150001")
        << QByteArray("UNTIL=22310511T070000Z") << QDate(2231, 5, 11);
    // The first week lacks its Monday and Tuesday.
    QTest::newRow("weekdays from a Wednesday")
        << QByteArray("DTSTART:20260107T100000") << QByteArray("FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR")
        << QByteArray("COUNT=30000") << QByteArray("UNTIL=21410103T100000") << QDate(2141, 1, 3);
    QTest::newRow("all day, Mondays and Fridays every other week")
        << QByteArray("DTSTART;VALUE=DATE:20260302")
        << QByteArray("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR") << QByteArray("COUNT=20001")
        << QByteArray("UNTIL=24090622") << QDate(2409, 6, 22);
}

void TestOfficeCalendar::countAsUntil()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, rule);
    QFETCH(QByteArray, count);
    QFETCH(QByteArray, until);
    QFETCH(QDate, last);
    const auto calendar = [&](const QByteArray &end) {
        return TOfficeCalendar::FromData("BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:1\n"
                                         "SUMMARY:Série\n"
                + start + "\nDURATION:PT45M\nRRULE:" + rule + ';' + end
                + "\nEND:VEVENT\nEND:VCALENDAR\n",
            QStringLiteral("série.ics"), QTimeZone("Europe/Paris"));
    };
    TOfficeCalendar counted = calendar(count);
    TOfficeCalendar bounded = calendar(until);
    QList<QDate> weeks;
    for (int week = 0; week < 30; ++week)
        weeks << QDate(2025, 12, 29).addDays(7 * week);
    weeks << QDate(2026, 3, 25) << QDate(2026, 1, 1) << QDate(2030, 2, 4) << QDate(2030, 2, 11)
          << QDate(2032, 5, 31) << QDate(2032, 6, 7);
    // Far into the series, then around its end.
    const QDate lastWeek = last.addDays(1 - last.dayOfWeek());
    weeks << QDate(2026, 1, 5).addDays(lastWeek.daysTo(QDate(2026, 1, 5)) / -14 * 7)
          << lastWeek.addDays(-7) << lastWeek << lastWeek.addDays(7);
    for (const QDate &first : weeks)
        QCOMPARE(shown(counted.Week(first)), shown(bounded.Week(first)));
    QVERIFY(shown(counted.Week(lastWeek)) != nothing);
    QCOMPARE(counted.Notices(), QStringList());
    QCOMPARE(counted.Warning(), QString());
    QCOMPARE(bounded.Warning(), QString());
}

// A RECURRENCE-ID with RANGE=THISANDFUTURE takes the rest of its series over: a weekly series
// from Monday 2 March 2026 at 9:00, and what the replacing events make of it.
void TestOfficeCalendar::thisAndFuture_data()
{
    QTest::addColumn<QByteArray>("replacing"); // the VEVENTs after the series
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QStringList>("days");

    const QByteArray cancelled = "BEGIN:VEVENT\nUID:s\nSTATUS:CANCELLED\n"
                                 "RECURRENCE-ID;RANGE=THISANDFUTURE:20260316T090000\n"
                                 "DTSTART:20260316T090000\nEND:VEVENT\n";
    QTest::newRow("cancelled: the week before")
        << cancelled << QDate(2026, 3, 9)
        << QStringList { "9:00-10:00 Série", "", "", "", "", "", "" };
    QTest::newRow("cancelled: from then on") << cancelled << QDate(2026, 4, 13) << nothing;

    // Moved to Tuesdays from the third, then to Wednesdays from the fifth: each part stops
    // where the next one begins, in whichever order the file gives them.
    const QByteArray twice = "BEGIN:VEVENT\nUID:s\nSUMMARY:Mercredi\n"
                             "RECURRENCE-ID;RANGE=THISANDFUTURE:20260330T090000\n"
                             "DTSTART:20260401T140000\nDTEND:20260401T150000\nEND:VEVENT\n"
                             "BEGIN:VEVENT\nUID:s\nSUMMARY:Mardi\n"
                             "RECURRENCE-ID;RANGE=THISANDFUTURE:20260316T090000\n"
                             "DTSTART:20260317T100000\nDTEND:20260317T103000\nEND:VEVENT\n";
    QTest::newRow("moved twice: the first part")
        << twice << QDate(2026, 3, 23)
        << QStringList { "", "10:00-10:30 Mardi", "", "", "", "", "" };
    QTest::newRow("moved twice: the second part")
        << twice << QDate(2026, 4, 6)
        << QStringList { "", "", "14:00-15:00 Mercredi", "", "", "", "" };

    // An older version read after the newer one changes nothing: not even which event takes
    // the series over.
    QTest::newRow("an older version after the newer one")
        << QByteArray("BEGIN:VEVENT\nUID:s\nSEQUENCE:2\nSUMMARY:Mardi\n"
                      "RECURRENCE-ID;RANGE=THISANDFUTURE:20260316T090000\n"
                      "DTSTART:20260317T100000\nDURATION:PT30M\nEND:VEVENT\n"
                      "BEGIN:VEVENT\nUID:s\nSEQUENCE:1\nSUMMARY:Jeudi\n"
                      "RECURRENCE-ID;RANGE=THISANDFUTURE:20260316T090000\n"
                      "DTSTART:20260319T100000\nDURATION:PT30M\nEND:VEVENT\n"
                      "BEGIN:VEVENT\nUID:autre\nSUMMARY:Autre\n"
                      "DTSTART:20260325T080000\nDURATION:PT1H\nEND:VEVENT\n")
        << QDate(2026, 3, 23)
        << QStringList { "", "10:00-10:30 Mardi", "8:00-9:00 Autre", "", "", "", "" };

    // A timed series is not carried on by a day's event: only the instance named is replaced.
    QTest::newRow("a date over a timed series")
        << QByteArray("BEGIN:VEVENT\nUID:s\nSUMMARY:Journée\n"
                      "RECURRENCE-ID;RANGE=THISANDFUTURE:20260316T090000\n"
                      "DTSTART;VALUE=DATE:20260318\nEND:VEVENT\n")
        << QDate(2026, 3, 23) << QStringList { "9:00-10:00 Série", "", "", "", "", "", "" };
}

void TestOfficeCalendar::thisAndFuture()
{
    QFETCH(QByteArray, replacing);
    QFETCH(QDate, first);
    QFETCH(QStringList, days);
    TOfficeCalendar calendar = TOfficeCalendar::FromData(
        "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:s\nSUMMARY:Série\n"
        "DTSTART:20260302T090000\nDURATION:PT1H\nRRULE:FREQ=WEEKLY\nEND:VEVENT\n"
            + replacing + "END:VCALENDAR\n",
        QStringLiteral("série.ics"), QTimeZone("Europe/Paris"));
    QCOMPARE(shown(calendar.Week(first)), days);
    QCOMPARE(calendar.Warning(), QString());
}

// A rule either places every instance of a week or is left out of it with a notice, in the
// same words every week, and never holds the week up; the events beside it print.
void TestOfficeCalendar::budget_data()
{
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QDate>("week");
    QTest::addColumn<int>("placed"); // the series' blocks in the week
    QTest::addColumn<QString>("notice"); // with plain spaces; empty for none

    const QDate december(2026, 12, 14);
    const QString tooMany = QStringLiteral("L'événement « Série », à la ligne 3, se répète trop "
                                           "souvent pour être imprimé : il manque aux semaines "
                                           "où il tombe.");
    QTest::newRow("every second") << QByteArray("FREQ=SECONDLY") << december << 0 << tooMany;
    QTest::newRow("every minute, ten million times")
        << QByteArray("FREQ=MINUTELY;COUNT=10000000") << december << 0 << tooMany;
    // libical would look at each minute of the week for the one hour.
    QTest::newRow("every minute of one hour")
        << QByteArray("FREQ=MINUTELY;BYHOUR=9") << december << 0 << tooMany;
    // Each day's 288, and the ends after midnight of the day before's last five.
    QTest::newRow("every five minutes")
        << QByteArray("FREQ=MINUTELY;INTERVAL=5") << december << 7 * 293 << QString();
    QTest::newRow("every five minutes of the day's hours")
        << QByteArray("FREQ=MINUTELY;INTERVAL=5;BYHOUR=8,9,10,11,12,13,14,15,16,17") << december
        << 7 * 120 << QString();
    // Rules that give nothing but DTSTART, which libical looks for up to its last year.
    QTest::newRow("BYSETPOS past the month")
        << QByteArray("FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=366") << QDate(2026, 1, 5) << 1
        << QString();
    QTest::newRow("sixth Monday") << QByteArray("FREQ=MONTHLY;BYDAY=6MO") << QDate(2026, 1, 5) << 1
                                  << QString();
    QTest::newRow("hourly on 30 February")
        << QByteArray("FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30") << QDate(2026, 1, 5) << 1 << QString();
    // Twenty-eight a month from 5 January 2026: stepped through as far as the 20,000th, on
    // 12 July 2085; its days after are not printed.
    const QByteArray monthDays = "FREQ=MONTHLY;BYMONTHDAY=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,"
                                 "16,17,18,19,20,21,22,23,24,25,26,27,28;COUNT=30000";
    QTest::newRow("a long count, within what was counted")
        << monthDays << QDate(2085, 6, 4) << 7 << QString();
    QTest::newRow("a long count, past what was counted")
        << monthDays << QDate(2085, 7, 9) << 4
        << QStringLiteral("L'événement « Série », à la ligne 3, compte trop d'occurrences "
                          "(COUNT) pour que la fin de sa série soit calculée : ses occurrences "
                          "d'après le 12 juillet 2085 ne sont pas imprimées.");
}

void TestOfficeCalendar::budget()
{
    QFETCH(QByteArray, rule);
    QFETCH(QDate, week);
    QFETCH(int, placed);
    QFETCH(QString, notice);
    TOfficeCalendar calendar = TOfficeCalendar::FromData(
        "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:1\nSUMMARY:Série\n"
        "DTSTART:20260105T090000\nDURATION:PT30M\nRRULE:"
            + rule
            + "\nEND:VEVENT\nBEGIN:VEVENT\nUID:2\nSUMMARY:Ordinaire\n"
              "DTSTART:20260106T100000\nDURATION:PT1H\nRRULE:FREQ=WEEKLY\nEND:VEVENT\n"
              "END:VCALENDAR\n",
        QStringLiteral("série.ics"), QTimeZone("Europe/Paris"));
    const TCalendarWeek days = calendar.Week(week);
    const QStringList notices = calendar.Notices();
    int series = 0;
    for (const TCalendarDay &day : days) {
        series += int(std::count_if(day.blocks.begin(), day.blocks.end(),
            [](const TCalendarBlock &block) { return block.summary == u"Série"; }));
        QCOMPARE(day.blocks.count(TCalendarBlock { 600, 660, "Ordinaire" }),
            int(&day == &days[size_t(week.daysTo(QDate(2026, 1, 6)) % 7 + 7) % 7]));
    }
    QCOMPARE(series, placed);
    QCOMPARE(notices.join(u'\n').replace(QChar(0xA0), u' '), notice);
    // The same words the week after: a run of weeks says it once.
    (void)calendar.Week(week.addDays(7));
    QCOMPARE(calendar.Notices(), notices);
    QCOMPARE(calendar.Warning(), QString());
}

// A file of many rules too frequent to print names a few of them, then says there are more.
void TestOfficeCalendar::manyLeftOut()
{
    QByteArray data = "BEGIN:VCALENDAR\nVERSION:2.0\n";
    for (int i = 0; i < 50; ++i)
        data += "BEGIN:VEVENT\nUID:" + QByteArray::number(i) + "\nSUMMARY:Ev "
            + QByteArray::number(i)
            + "\nDTSTART:20260105T090000\nRRULE:FREQ=SECONDLY\nEND:VEVENT\n";
    TOfficeCalendar calendar = TOfficeCalendar::FromData(
        data + "END:VCALENDAR\n", QStringLiteral("secondes.ics"), QTimeZone("Europe/Paris"));
    (void)calendar.Week(QDate(2026, 12, 14));
    const QStringList notices = calendar.Notices();
    QCOMPARE(notices.size(), 6);
    QVERIFY2(notices[4].contains(QStringLiteral("Ev 4")), qPrintable(notices[4]));
    QCOMPARE(notices[5],
        QStringLiteral("D'autres événements de l'agenda sont omis pour les mêmes raisons."));
}

// Every event of a crowded week comes back; the drawing clips them, not the reader.
void TestOfficeCalendar::crowdedWeek()
{
    QByteArray data = "BEGIN:VCALENDAR\nVERSION:2.0\n";
    for (int i = 0; i < 300; ++i) {
        data += QStringLiteral("BEGIN:VEVENT\nUID:%1@cabinet\nSUMMARY:Patient %1\n"
                               "DTSTART;TZID=Europe/Paris:20260324T%2%3\nDURATION:PT15M\n"
                               "END:VEVENT\n")
                    .arg(i)
                    .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
                    .arg(i % 4 * 1500, 4, 10, QLatin1Char('0'))
                    .toUtf8();
    }
    data += "END:VCALENDAR\n";
    TOfficeCalendar calendar
        = TOfficeCalendar::FromData(data, QStringLiteral("foule.ics"), QTimeZone("Europe/Paris"));
    const TCalendarWeek week = calendar.Week(QDate(2026, 3, 23));
    QCOMPARE(calendar.Warning(), QString());
    QCOMPARE(week[1].blocks.size(), 300);
    QCOMPARE(week[1].blocks.first(), (TCalendarBlock { 8 * 60, 8 * 60 + 15, "Patient 0" }));
}

// Nothing is read before the first week is asked for, and the file is read only then.
void TestOfficeCalendar::readOnceAtFirstUse()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("agenda.ics"));
    TOfficeCalendar calendar(path, QTimeZone("Europe/Paris"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("midnight.ics")), path));
    QCOMPARE(calendar.Week(QDate(2026, 3, 23))[5].blocks.size(), 1);
    QVERIFY(QFile::remove(path));
    QCOMPARE(calendar.Week(QDate(2026, 3, 30))[0].blocks.size(), 1);
    QCOMPARE(calendar.Warning(), QString());
}

QTEST_GUILESS_MAIN(TestOfficeCalendar)
#include "tst_officecalendar.moc"
