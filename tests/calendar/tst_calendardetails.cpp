// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendardetails.h"

#include <QTest>

namespace {

// Minutes counted from midnight, the hour left unpadded: 545 gives "9:05", and the end of the day,
// 1440, gives "24:00" rather than "0:00".
QString time(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The days that show something, "lun: …": notes in brackets, "*" when the note closes the day,
// "…" before one begun on an earlier day; then the blocks, "9:00-10:00 Summary".
QString shown(const TCalendarWeek &week)
{
    // Indexed by position in the week, so index 0 has to be a Monday: the test asks for a week
    // that starts on one.
    static const char *const names[] = { "lun", "mar", "mer", "jeu", "ven", "sam", "dim" };
    QStringList days;
    for (size_t i = 0; i < week.size(); ++i) {
        QStringList parts;
        // Notes and blocks are written in the order the week holds them, without sorting, so the
        // expected texts check that order too.
        for (const TCalendarNote &note : week[i].notes) {
            parts << QStringLiteral("%1[%2]%3")
                         .arg(note.continued ? QStringLiteral("…") : QString(), note.summary,
                             note.closed ? QStringLiteral("*") : QString());
        }
        for (const TCalendarBlock &block : week[i].blocks)
            parts << QStringLiteral("%1-%2 %3")
                         .arg(time(block.start), time(block.end), block.summary);
        // A day with nothing on it leaves no trace, and a week with nothing at all gives an empty
        // string, which one row below expects.
        if (!parts.isEmpty())
            days << QLatin1String(names[i]) + QStringLiteral(": ") + parts.join(u',');
    }
    return days.join(QStringLiteral(" | "));
}

// One event of the week of Monday 14 December 2026, on the office's wall clock.
QByteArray vevent(const QByteArray &lines)
{
    // Counts on across all rows, so two events joined into one calendar never share a UID and are
    // not taken for versions of the same event.
    static int uid = 0;
    // `lines` must end with its own CRLF, since END:VEVENT is appended straight after it.
    return "BEGIN:VEVENT\r\nUID:e" + QByteArray::number(++uid)
        + "@cabinet\r\nDTSTAMP:20261201T000000Z\r\n" + lines + "END:VEVENT\r\n";
}

} // namespace

// Qt Test runs each `_data` slot first, then calls the slot of the same name once per row.
class TestCalendarDetails : public QObject {
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void shownWeek_data();
    void shownWeek();
};

void TestCalendarDetails::names_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("details"); // -1: refused

    QTest::newRow("titres") << "titres" << int(TCalendarDetails::Titles);
    QTest::newRow("occupe") << "occupe" << int(TCalendarDetails::BusyOnly);
    QTest::newRow("accented, capitals, blanks around")
        << " OCCUPÉ " << int(TCalendarDetails::BusyOnly);
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("the singular of titres") << "titre" << -1;
    QTest::newRow("an English word") << "busy" << -1;
}

// Read as the settings file and the option take it, and written back as read.
void TestCalendarDetails::names()
{
    QFETCH(QString, text);
    QFETCH(int, details);
    const std::optional<TCalendarDetails> read = CalendarDetailsFromName(text);
    // A refused name comes back as an empty optional, turned into -1 here so that one int column
    // serves both outcomes.
    QCOMPARE(read ? int(*read) : -1, details);
    // The name written need not be the text read, as with " OCCUPÉ "; it only has to read back as
    // the same value.
    if (read)
        QCOMPARE(CalendarDetailsFromName(CalendarDetailsName(*read)), read);
}

// The week read from a small file, as the sheet gets it with each choice.
void TestCalendarDetails::shownWeek_data()
{
    QTest::addColumn<QByteArray>("events");
    QTest::addColumn<QString>("titles");
    QTest::addColumn<QString>("busyOnly");

    // The times carry neither Z nor TZID, so they are floating and 9:00 stays 9:00 on the office's
    // clock. The event is used again in the overlap row.
    const QByteArray visit = vevent("DTSTART:20261214T090000\r\nDTEND:20261214T093000\r\n"
                                    "SUMMARY:Mme Durand\r\n");
    QTest::newRow("a timed event") << visit << "lun: 9:00-9:30 Mme Durand"
                                   << "lun: 9:00-9:30 Occupé";
    // CLASS:PRIVATE hides the summary whichever choice is made, hence the same text in both
    // columns.
    QTest::newRow("a private event, with titles too") << vevent(
        "DTSTART:20261214T100000\r\nDTEND:20261214T110000\r\nCLASS:PRIVATE\r\n"
        "SUMMARY:M. Petit\r\n") << "lun: 10:00-11:00 Occupé"
                                                      << "lun: 10:00-11:00 Occupé";
    // The two overlap from 9:15 to 9:30 and must remain two blocks with their own times, even once
    // both read "Occupé".
    QTest::newRow("overlapping timed events keep their lanes")
        << visit + vevent("DTSTART:20261214T091500\r\nDTEND:20261214T100000\r\nSUMMARY:Urgence\r\n")
        << "lun: 9:00-9:30 Mme Durand,9:15-10:00 Urgence"
        << "lun: 9:00-9:30 Occupé,9:15-10:00 Occupé";
    // A closed day keeps its timed events.
    QTest::newRow("an all-day closure over two days")
        << vevent("DTSTART;VALUE=DATE:20261216\r\nDTEND;VALUE=DATE:20261218\r\n"
                  "SUMMARY:Congés Dr Martin\r\n")
            + vevent("DTSTART:20261216T090000\r\nDTEND:20261216T093000\r\n"
                     "SUMMARY:Mme Durand\r\n")
        << "mer: [Congés Dr Martin]*,9:00-9:30 Mme Durand | jeu: …[Congés Dr Martin]*"
        << "mer: [Fermé]*,9:00-9:30 Occupé | jeu: …[Fermé]*";
    // TRANSP:TRANSPARENT keeps the note from closing the day. With its title hidden it would say
    // nothing useful, so the whole week comes out empty.
    QTest::newRow("an all-day event that leaves the day open") << vevent(
        "DTSTART;VALUE=DATE:20261215\r\nTRANSP:TRANSPARENT\r\n"
        "SUMMARY:Anniversaire de Léa Durand\r\n") << "mar: [Anniversaire de Léa Durand]"
                                                               << "";
    // "Pont" closes the day through its category although it is transparent. With titles hidden,
    // both closures become a single "Fermé" and the open "Rappel" disappears.
    QTest::newRow("two closures and an open note on one day: one line")
        << vevent("DTSTART;VALUE=DATE:20261218\r\nSUMMARY:Formation\r\n")
            + vevent("DTSTART;VALUE=DATE:20261218\r\nSUMMARY:Pont\r\nCATEGORIES:Fermé\r\n"
                     "TRANSP:TRANSPARENT\r\n")
            + vevent("DTSTART;VALUE=DATE:20261218\r\nTRANSP:TRANSPARENT\r\nSUMMARY:Rappel\r\n")
        << "ven: [Formation]*,[Pont]*,[Rappel]"
        << "ven: [Fermé]*";
}

void TestCalendarDetails::shownWeek()
{
    QFETCH(QByteArray, events);
    QFETCH(QString, titles);
    QFETCH(QString, busyOnly);
    TOfficeCalendar calendar
        = TOfficeCalendar::FromData("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//cabinet//FR\r\n"
                + events + "END:VCALENDAR\r\n",
            QStringLiteral("cabinet.ics"), QTimeZone("Europe/Paris"));
    // Placed once and passed to both choices, so the two results can differ only by what
    // ShownCalendarWeek does.
    const TCalendarWeek week = calendar.Week(QDate(2026, 12, 14));
    // Checked before the contents, so a calendar that raised a warning fails here instead of as a
    // puzzling difference in the days.
    QCOMPARE(calendar.Warning(), QString());
    QCOMPARE(shown(ShownCalendarWeek(week, TCalendarDetails::Titles)), titles);
    QCOMPARE(shown(ShownCalendarWeek(week, TCalendarDetails::BusyOnly)), busyOnly);
}

QTEST_MAIN(TestCalendarDetails)
#include "tst_calendardetails.moc"
