// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "form1.h"
#include "officecalendar.h"
#include "officesettings.h"
#include "officesettingsfile.h"
#include "recordingprinter.h"
#include "sysutils.h"
#include "testsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include <cstdio>

namespace {

// Checks the program's command line from the words typed to their effect. The first tests parse
// argument lists and compare either the exact usage error or a one-line summary that describe()
// builds from the parsed fields. The later ones put parsed options on a real TForm1, with saved
// settings applied before them where the test has any, and read the boxes, the office week or the
// recorded print calls back. Help text and manual page are held against each other and against the
// parser. The date source and the printer are global to the process, so cleanup() resets both
// after each row.
QString isoDate(TDateTime date)
{
    // Day 0 of a TDateTime is 30 December 1899 and the cast drops the time of day: 46391 gives
    // 2027-01-04. Dates before 1899 are negative whole numbers and work the same way.
    return QDate(1899, 12, 30).addDays(qint64(date)).toString(Qt::ISODate);
}

// What a parsed command line asks for, each field only when it differs from the window's.
QString describe(const TCommandLine &c)
{
    // Indexed by the numeric value of Run, so the words stand in the order of its enumerators. A
    // new enumerator needs its word at the same position.
    static const char *const runs[] = { "window", "pdf", "print", "help", "version", "import" };
    // The run comes first, then the fields in the fixed order below, whatever order the arguments
    // had. "--no-settings --zone=57" therefore reads "window zone=1 no-settings".
    QStringList parts { QLatin1String(runs[int(c.Run)]) };
    if (!c.PdfPath.isEmpty())
        parts << QStringLiteral("file=%1").arg(c.PdfPath);
    if (!c.PrinterName.isEmpty())
        parts << QStringLiteral("queue=%1").arg(c.PrinterName);
    if (c.DefaultPrinter)
        parts << QStringLiteral("default-printer");
    // A4 counts as the default, so "--paper=A4" leaves no trace in the summary while "--paper a5"
    // gives "paper=A5".
    if (c.Paper != QPageSize::A4)
        parts << QStringLiteral("paper=%1").arg(QPageSize(c.Paper).key());
    if (c.Weeks != 1)
        parts << QStringLiteral("weeks=%1").arg(c.Weeks);
    if (c.FirstDay)
        parts << QStringLiteral("date=%1").arg(isoDate(*c.FirstDay));
    if (c.Slot)
        parts << QStringLiteral("slot=%1").arg(*c.Slot);
    if (c.FirstHours) {
        QStringList hours;
        for (int h : *c.FirstHours)
            hours << QString::number(h);
        parts << QStringLiteral("hours=%1").arg(hours.join(u','));
    }
    // Tests whether the option was given, not which zone it names: "--zone aucune" still shows as
    // "zone=0", which differs from no --zone at all.
    if (c.Zone)
        parts << QStringLiteral("zone=%1").arg(int(*c.Zone));
    if (!c.ImportPath.isEmpty())
        parts << QStringLiteral("import=%1").arg(c.ImportPath);
    // An optional inside an optional. The outer one says that the option was given, the inner one
    // is empty for "aucune"; hence one star to test the choice and two to reach the zone.
    if (c.SchoolZone)
        parts << QStringLiteral("school-zone=%1")
                     .arg(
                         *c.SchoolZone ? SchoolZoneName(**c.SchoolZone) : QStringLiteral("aucune"));
    // Joined with a bar because a comma may be part of a calendar's name. A list that is present
    // but empty, as --no-calendar leaves it, shows as a bare "calendar=".
    if (c.Calendars)
        parts << QStringLiteral("calendar=%1").arg(c.Calendars->join(u'|'));
    if (c.CalendarDetails)
        parts << QStringLiteral("details=%1").arg(CalendarDetailsName(*c.CalendarDetails));
    if (c.HolidayNames)
        parts << QStringLiteral("names=%1").arg(*c.HolidayNames ? "yes" : "no");
    // Shares the word "weeks" with the count of weeks above; the value tells them apart,
    // "weeks=53" for the count and "weeks=iso" for the numbering.
    if (c.WeekNumbers)
        parts << QStringLiteral("weeks=%1").arg(WeekNumberingName(*c.WeekNumbers));
    // The condition asks whether either switch was given, so --no-duplex is reported as
    // "duplex=no" instead of vanishing.
    if (c.Duplex)
        parts << QStringLiteral("duplex=%1").arg(*c.Duplex ? "yes" : "no");
    if (c.NoSettings)
        parts << QStringLiteral("no-settings");
    // The formatters take a whole week, so the options are first laid over a default one. Each
    // part is then printed if its own option was given, in normal form: "8-19" comes back as
    // "8:00-19:00".
    const TOfficeWeek week = MergeOfficeWeek({}, c.OfficeWeek).Week;
    if (c.OfficeWeek.Opening)
        parts << QStringLiteral("opening=%1").arg(FormatOpening(week));
    if (c.OfficeWeek.Breaks)
        parts << QStringLiteral("breaks=%1").arg(FormatBreaks(week));
    if (c.OfficeWeek.Closed)
        parts << QStringLiteral("closed=%1").arg(FormatClosed(week));
    return parts.join(u' ');
}

// A Tuesday, so a window that starts on it has the column letters MMJVSDL, mardi to lundi.
QDate g_today(2026, 12, 15);
// A plain function, since its address is what the test hands to SetDateSourceForTesting().
TDateTime today()
{
    return EncodeDate(Word(g_today.year()), Word(g_today.month()), Word(g_today.day()));
}

// The long and short options a text lists: "--name" and "-x".
QSet<QString> optionsIn(const QString &text, const QRegularExpression &pattern)
{
    // Names are kept without their leading dashes, and a set ignores order and repeats: a line
    // with "-h, --help" adds "h" and "help".
    QSet<QString> found;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Group 0 is the whole match, so the names start at group 1.
        for (int i = 1; i <= m.lastCapturedIndex(); ++i) {
            // The short option's group is empty on lines that have a long name alone; without this
            // test the set would gain an empty name.
            if (!m.captured(i).isEmpty())
                found.insert(m.captured(i).remove(u'\\')); // the manual writes "\-" for "-"
        }
    }
    return found;
}

} // namespace

// QtTest runs the private slots in the order they are declared here, and a test with a _data twin
// once per row of it. Rows are independent: each builds its own window, and cleanup() undoes what
// a row changed outside it.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void options_data();
    void options();
    void usageErrors_data();
    void usageErrors();
    void helpAndManualListTheSameOptions();
    void windowOpensWithPresets_data();
    void windowOpensWithPresets();
    void zonePresetReachesThePrintJob();
    void optionsOverrideTheSettings_data();
    void optionsOverrideTheSettings();
    void officeWeekOptionsOverTheFile_data();
    void officeWeekOptionsOverTheFile();
    void hourBoxesFollowTheWeekdays();
    void calendarNameNotUtf8_data();
    void calendarNameNotUtf8();

private:
    // One environment serves all the tests. Its error list must be empty after each row, so an
    // unexpected error fails the row that caused it.
    TestEnvironment env;
};

// QtTest calls this after each row, a failed one too. A pinned date or a recording printer left in
// place would otherwise reach the next row.
void TestCommandLine::cleanup()
{
    SetDateSourceForTesting(nullptr);
    SetPrinter(nullptr);
    QCOMPARE(env.TakeErrors(), QStringList());
}

// Each row pairs an argument list with the summary describe() must give. The summary leaves
// defaults out, so a row also proves that its options set no other field that describe() shows.
void TestCommandLine::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // The expected text is decoded as UTF-8 explicitly because some rows hold accented names, such
    // as "Dr Martin, été.ics".
    const auto row = [](const char *name, const QStringList &args, const char *expected) {
        QTest::newRow(name) << args << QString::fromUtf8(expected);
    };
    row("no arguments", {}, "window");
    // The arguments arrive already split, so a space inside a value needs no quoting.
    row("--pdf FILE", { "--pdf", "a b.pdf" }, "pdf file=a b.pdf");
    // Only the first equals sign separates name and value; the rest belongs to the file name, here
    // "a=b.pdf".
    row("--pdf=FILE", { "--pdf=a=b.pdf" }, "pdf file=a=b.pdf");
    row("--pdf -", { "--pdf", "-" }, "pdf file=-");
    row("--print", { "--print" }, "print");
    // Naming a queue asks for printing by itself, without --print.
    row("--printer NAME", { "--printer", "bureau" }, "print queue=bureau");
    row("--printer=NAME", { "--printer=bureau" }, "print queue=bureau");
    row("--print with --printer", { "--print", "--printer", "bureau" }, "print queue=bureau");
    row("--printer QUEUE/INSTANCE", { "--printer", "bureau/brouillon" },
        "print queue=bureau/brouillon");
    row("-- ends the options", { "--print", "--" }, "print");
    // An option that needs a value takes the next argument whatever it looks like: the first "--"
    // is the file name, the second ends the options.
    row("a value that looks like an option", { "--pdf", "--", "--" }, "pdf file=--");
    row("--date AAAA-MM-JJ", { "--date", "2027-01-04" }, "window date=2027-01-04");
    // With slashes the day comes first and needs no leading zero: 4/1/2027 is 4 January.
    row("--date=JJ/MM/AAAA", { "--date=4/1/2027" }, "window date=2027-01-04");
    // 2028 is a leap year; usageErrors_data() has the refused counterpart, 29 February 2026.
    row("--date 29 February", { "--date", "29/02/2028" }, "window date=2028-02-29");
    row("--date first day of the calendar", { "--date=0100-01-01" }, "window date=0100-01-01");
    row("--weeks N", { "--pdf", "p.pdf", "--weeks", "53" }, "pdf file=p.pdf weeks=53");
    row("--weeks=N", { "--print", "--weeks=2" }, "print weeks=2");
    row("--slot MIN", { "--slot", "15" }, "window slot=15");
    row("the office's week",
        { "--opening", "lun-ven=8-19,sam=9h-12h", "--breaks=lun-ven=12:30-14", "--closed", "dim" },
        "window opening=lun-ven=8:00-19:00,sam=9:00-12:00 "
        "breaks=lun-ven=12:30-14:00 closed=dim");
    // Nothing after "sam=" is a value in its own right, Saturday without a break, and has to
    // survive parsing as something other than an option not given.
    row("no break on Saturdays", { "--pdf=p.pdf", "--breaks", "sam=" },
        "pdf file=p.pdf breaks=sam=");
    row("--slot=MIN, leading spaces", { "--slot=  45" }, "window slot=45");
    // A dollar sign marks a hexadecimal number, as in Pascal: $1E is 1 * 16 + 14 = 30.
    row("--slot hexadecimal", { "--slot", "$1E" }, "window slot=30");
    // The top of the range; the next row has the bottom. The neighbours 120 and 0 are refused in
    // usageErrors_data().
    row("--slot 119", { "--slot", "119" }, "window slot=119");
    row("--slot 1", { "--slot", "1" }, "window slot=1");
    // One hour stands for all seven days, so it is repeated for each.
    row("--hours H", { "--hours", "9" }, "window hours=9,9,9,9,9,9,9");
    // Read as decimal in spite of the zero; read as octal, 08 would not be a number.
    row("--hours with a leading zero", { "--hours", "08" }, "window hours=8,8,8,8,8,8,8");
    // Seven values, one per day, from the lowest allowed hour 0 to the highest, 12; the space
    // before 11 is accepted.
    row("--hours=H1,...,H7", { "--hours=0,1,2,10, 11,12,8" }, "window hours=0,1,2,10,11,12,8");
    row("--zone NAME", { "--zone", "Alsace-Moselle" }, "window zone=1");
    // A zone may also be given by département number: 974 is La Réunion, the fifth zone after
    // "aucune" in the list the error message shows.
    row("--zone=number", { "--zone=974" }, "window zone=5");
    // National holidays only, whatever zone the settings name.
    row("--zone aucune", { "--zone", "aucune" }, "window zone=0");
    row("--zone=none", { "--print", "--zone=None" }, "print zone=0");
    row("--school-zone B", { "--school-zone", "B" }, "window school-zone=B");
    row("--school-zone=corse", { "--pdf=p.pdf", "--school-zone=Corse" },
        "pdf file=p.pdf school-zone=corse");
    row("--school-zone by an overseas académie", { "--school-zone", "La Réunion" },
        "window school-zone=reunion");
    // No school holidays, whatever zone the settings name.
    row("--school-zone aucune", { "--school-zone", "aucune" }, "window school-zone=aucune");
    row("--school-zone=none", { "--print", "--school-zone=NONE" }, "print school-zone=aucune");
    row("--calendar FILE", { "--calendar", "cabinet.ics" }, "window calendar=cabinet.ics");
    // Each adds its calendar, printed together, in their order; a comma is part of a name.
    row("--calendar several times",
        { "--calendar", "cabinet.ics", "--calendar=https://cal.example.org/b.ics", "--calendar",
            "Dr Martin, été.ics" },
        "window calendar=cabinet.ics|https://cal.example.org/b.ics|Dr Martin, été.ics");
    // --no-calendar empties the list gathered so far, so a.ics is gone, and later --calendar
    // options start a new one.
    row("--calendar after --no-calendar",
        { "--calendar=a.ics", "--no-calendar", "--calendar=b.ics" }, "window calendar=b.ics");
    // Without the settings file's calendar, for one run.
    row("--no-calendar", { "--pdf=p.pdf", "--calendar=a.ics", "--no-calendar" },
        "pdf file=p.pdf calendar=");
    row("--calendar-details occupe", { "--calendar-details", "occupe" }, "window details=occupe");
    row("--calendar-details with its accent, any case",
        { "--pdf=p.pdf", "--calendar-details=OCCUPÉ" }, "pdf file=p.pdf details=occupe");
    row("--calendar-details titres", { "--calendar-details=Titres" }, "window details=titres");
    // An import is a run of its own, with its path in a separate field from the PDF's.
    row("--import-school-holidays FILE", { "--import-school-holidays", "Zone-B.ics" },
        "import import=Zone-B.ics");
    // Help wins, and the import after it leaves nothing in the parsed result.
    row("--help before an import", { "--help", "--import-school-holidays=x.json" }, "help");
    // The system's default printer, whatever printer the settings name.
    row("--default-printer", { "--default-printer" }, "print default-printer");
    // The later option undoes the earlier one: no "queue=" may remain here, and no
    // "default-printer" in the next row.
    row("the last of --printer and --default-printer counts",
        { "--printer", "bureau", "--default-printer" }, "print default-printer");
    row("--printer after --default-printer", { "--default-printer", "--printer=bureau" },
        "print queue=bureau");
    row("--paper NAME", { "--pdf", "p.pdf", "--paper", "a5" }, "pdf file=p.pdf paper=A5");
    row("--paper=NAME", { "--pdf=p.pdf", "--paper=Letter" }, "pdf file=p.pdf paper=Letter");
    row("--paper A4", { "--pdf=p.pdf", "--paper=A4" }, "pdf file=p.pdf");
    row("the last value counts", { "--slot", "15", "--slot=30" }, "window slot=30");
    row("--holiday-names", { "--holiday-names" }, "window names=yes");
    row("--no-holiday-names", { "--no-holiday-names" }, "window names=no");
    row("--week-numbers iso", { "--week-numbers", "iso" }, "window weeks=iso");
    row("--week-numbers=TEMPADIX", { "--week-numbers=TEMPADIX" }, "window weeks=tempadix");
    row("--duplex with --print", { "--print", "--duplex" }, "print duplex=yes");
    row("--no-duplex with --printer", { "--printer", "bureau", "--no-duplex" },
        "print queue=bureau duplex=no");
    row("the last of --duplex and --no-duplex counts", { "--no-duplex", "--duplex" },
        "window duplex=yes");
    row("--no-settings", { "--no-settings", "--zone=57" }, "window zone=1 no-settings");
    row("-h", { "-h" }, "help");
    row("--help", { "--help" }, "help");
    // "--weeks 0" alone is a usage error, but help asked for before it is given all the same.
    row("--help before a wrong value", { "--help", "--weeks", "0" }, "help");
    row("-V", { "-V" }, "version");
    row("--version", { "--version" }, "version");
}

void TestCommandLine::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const TCommandLine parsed = ParseCommandLine(arguments);
    // Compared first, so that a refused row fails with the parser's own message and not with a
    // puzzling summary.
    QCOMPARE(parsed.UsageError, QString());
    QCOMPARE(describe(parsed), expected);
}

// Messages are compared whole, hints and guillemets included, so a change of wording in the parser
// needs the same change here.
void TestCommandLine::usageErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const auto row = [](const char *name, const QStringList &args, const char *message) {
        QTest::newRow(name) << args << QString::fromUtf8(message);
    };
    const char *dateHint = "(AAAA-MM-JJ ou JJ/MM/AAAA, du 01/01/0100 au 31/12/9999)";
    const char *weeksHint = "(un nombre entier d'au moins 1)";
    const char *slotHint = "(un nombre entier de minutes, de 1 à 119)";
    const char *hoursHint = "(une heure de 0 à 12, ou sept séparées par des virgules)";
    // Builds the message shared by all wrong values, for example « 31/04/2026 » for « --date »
    // after "date incorrecte", then the hint. The four texts go through a single arg() call, so a
    // percent sign in one of them is not taken for a place to fill.
    const auto bad = [](const char *what, const char *option, const char *value, const char *hint) {
        return QStringLiteral("%1 pour « %2 » : « %3 » %4")
            .arg(QString::fromUtf8(what), QLatin1String(option), QString::fromUtf8(value),
                QString::fromUtf8(hint))
            .toUtf8();
    };

    row("unknown long option", { "--pfd", "x.pdf" }, "option inconnue « --pfd »");
    // An unknown option is quoted without its value, whereas a switch given a value, further down,
    // is quoted whole.
    row("unknown long option with a value", { "--output=x.pdf" }, "option inconnue « --output »");
    row("unknown short option", { "-p" }, "option inconnue « -p »");
    // A single dash does not introduce a long name, and the word is not split into -p, -d and -f
    // either: it is refused as it stands.
    row("single-dash long option", { "-pdf", "x.pdf" }, "option inconnue « -pdf »");
    row("argument that is no option", { "x.pdf" }, "argument inattendu « x.pdf »");
    // After "--" even a valid option is a plain argument, and the program takes none of those.
    row("an option after --", { "--print", "--", "--weeks=2" }, "argument inattendu « --weeks=2 »");
    row("missing value at the end", { "--print", "--printer" },
        "l'option « --printer » attend une valeur");
    // An empty value counts as a missing one, not as a file without a name.
    row("empty value", { "--pdf=" }, "l'option « --pdf » attend une valeur");
    row("value given to a switch", { "--print=bureau" },
        "l'option « --print » ne prend pas de valeur : « --print=bureau »");

    // Wrong values whose message has the common form of bad(). An entry is turned into two rows by
    // the loop below, so the row names here must stay distinct.
    const struct {
        const char *name;
        const char *option;
        const char *value;
        const char *what;
        const char *hint;
    } values[] = {
        { "date that does not exist", "--date", "2026-02-29", "date incorrecte", dateHint },
        { "31 April", "--date", "31/04/2026", "date incorrecte", dateHint },
        { "date in another format", "--date", "2026/01/04", "date incorrecte", dateHint },
        { "date with a time", "--date", "2026-01-04T10:00", "date incorrecte", dateHint },
        { "date before the calendar", "--date", "0099-12-31", "date incorrecte", dateHint },
        { "no weeks", "--weeks", "0", "nombre de semaines incorrect", weeksHint },
        { "negative weeks", "--weeks", "-1", "nombre de semaines incorrect", weeksHint },
        { "weeks not a number", "--weeks", "un", "nombre de semaines incorrect", weeksHint },
        { "weeks beyond any count", "--weeks", "99999999999", "nombre de semaines incorrect",
            weeksHint },
        { "slot not an integer", "--slot", "1.5", "durée de rendez-vous incorrecte", slotHint },
        { "slot text", "--slot", "vingt", "durée de rendez-vous incorrecte", slotHint },
        { "negative slot", "--slot", "-20", "durée de rendez-vous incorrecte", slotHint },
        { "slot 0", "--slot", "0", "durée de rendez-vous incorrecte", slotHint },
        { "slot 120", "--slot", "120", "durée de rendez-vous incorrecte", slotHint },
        { "slot beyond an integer", "--slot", "4294967296", "durée de rendez-vous incorrecte",
            slotHint },
        { "hour 13", "--hours", "13", "heures incorrectes", hoursHint },
        { "negative hour", "--hours", "-1", "heures incorrectes", hoursHint },
        { "three hours", "--hours", "8,8,8", "heures incorrectes", hoursHint },
        { "eight hours", "--hours", "8,8,8,8,8,8,8,8", "heures incorrectes", hoursHint },
        { "a hour that is not a number", "--hours", "8,8,8,8,8,8,x", "heures incorrectes",
            hoursHint },
        { "an empty hour", "--hours", "8,8,,8,8,8,8", "heures incorrectes", hoursHint },
        { "unknown zone", "--zone", "bretagne", "zone inconnue",
            "(aucune, alsace-moselle, guadeloupe, martinique, guyane, reunion, mayotte, "
            "saint-barthelemy, saint-martin)" },
        { "unknown school zone", "--school-zone", "D", "zone de vacances scolaires inconnue",
            "(aucune, A, B, C, corse, guadeloupe, guyane, martinique, mayotte, reunion)" },
        { "unknown paper", "--paper", "A3", "format de papier inconnu", "(A4, A5 ou letter)" },
        { "opening on the quarter", "--opening", "lun=8:15-12", "heures d'ouverture incorrectes",
            "(« 8:15-12 » : l'ouverture et la fermeture se donnent à l'heure ou à la demi-heure "
            "(8:00, 8:30))" },
        { "overlapping breaks", "--breaks", "lun=12-13+12:30-13:30", "pauses incorrectes",
            "(les pauses 12:00-13:00 et 12:30-13:30 du lundi se chevauchent)" },
        { "closed on no day", "--closed", "dimanche", "jours de fermeture incorrects",
            "(« dimanche » n'est pas un jour (lun, mar, mer, jeu, ven, sam, dim))" },
        { "unknown week numbering", "--week-numbers", "us", "numérotation des semaines inconnue",
            "(iso ou tempadix)" },
        { "unknown calendar details", "--calendar-details", "noms", "choix inconnu",
            "(titres ou occupe)" },
        { "busy without its last letter", "--calendar-details", "occup", "choix inconnu",
            "(titres ou occupe)" },
    };
    // Each value is tried as a separate argument and after an equals sign, and must give the same
    // message both ways: "--slot 0" and "--slot=0". As a separate argument, "-20" must be read as
    // the value of --slot, not as an unknown option.
    for (const auto &v : values) {
        const QString value = QString::fromUtf8(v.value);
        const QByteArray message = bad(v.what, v.option, v.value, v.hint);
        // The valid --pdf in front makes --weeks and --paper admissible, so the wrong value is the
        // one thing left to complain about. addRow() formats its name like printf, which newRow()
        // does not.
        QTest::addRow("%s, spaced", v.name) << QStringList { QStringLiteral("--pdf=p.pdf"),
            QLatin1String(v.option), value } << QString::fromUtf8(message);
        QTest::addRow("%s, with =", v.name) << QStringList { QStringLiteral("--pdf=p.pdf"),
            QStringLiteral("%1=%2").arg(QLatin1String(v.option), value) }
                                            << QString::fromUtf8(message);
    }

    // Each option is right by itself; the two contradict each other on Wednesday. Given together
    // on the command line that is an error, while a contradiction with the settings is resolved in
    // the option's favour, as officeWeekOptionsOverTheFile() checks.
    row("a closed day given hours", { "--opening", "lun-ven=8-19", "--closed=mer" },
        "« --opening lun-ven=8-19 » : le mercredi est fermé mais a des heures d'ouverture "
        "(8:00-19:00)");
    row("paper with printing", { "--print", "--paper", "A5" },
        "« --paper A5 » ne vaut qu'avec « --pdf » : l'imprimante a son propre papier");
    // The message writes the option with a space even when it was typed with an equals sign.
    row("paper for the window", { "--paper=A5" },
        "« --paper A5 » ne vaut qu'avec « --pdf » : l'imprimante a son propre papier");
    row("weeks for the window", { "--weeks", "4" },
        "« --weeks 4 » ne vaut qu'avec « --pdf », « --print » ou « --printer »");
    row("two-sided PDF", { "--pdf", "p.pdf", "--duplex" },
        "« --duplex » ne vaut pas avec « --pdf » : le recto verso est l'affaire de l'imprimante");
    row("value given to --no-settings", { "--no-settings=yes" },
        "l'option « --no-settings » ne prend pas de valeur : « --no-settings=yes »");
    row("an import and a PDF", { "--import-school-holidays", "b.ics", "--pdf=p.pdf" },
        "« --pdf p.pdf » ne va pas avec « --import-school-holidays b.ics » : l'import se fait "
        "seul");
    // The option comes before the import here and after it in the row above; the message has the
    // same form in both.
    row("an import and a zone", { "--school-zone=B", "--import-school-holidays=b.ics" },
        "« --school-zone B » ne va pas avec « --import-school-holidays b.ics » : l'import se "
        "fait seul");
    row("an import without its file", { "--import-school-holidays" },
        "l'option « --import-school-holidays » attend une valeur");
    row("PDF and printing", { "--pdf", "p.pdf", "--print" },
        "« --pdf p.pdf » et « --print » ne vont pas ensemble : un planning est soit enregistré, "
        "soit "
        "imprimé");
    // The queue is typed first, yet the message still names the PDF first.
    row("PDF and a queue", { "--printer=bureau", "--pdf=p.pdf" },
        "« --pdf p.pdf » et « --printer bureau » ne vont pas ensemble : un planning est soit "
        "enregistré, soit "
        "imprimé");
}

void TestCommandLine::usageErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QCOMPARE(ParseCommandLine(arguments).UsageError, message);
}

// Both must list every option the program takes: each is read against the other.
void TestCommandLine::helpAndManualListTheSameOptions()
{
    // TEMPADIX_SOURCE_DIR is a string literal set by the build and joined to the path at compile
    // time, so the manual is read from the source tree.
    QFile manual(QStringLiteral(TEMPADIX_SOURCE_DIR "/docs/tempadix.1"));
    QVERIFY(manual.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString page = QString::fromUtf8(manual.readAll());
    const qsizetype from = page.indexOf(QLatin1String("\n.SH OPTIONS"));
    // The search starts one character further on, or it would find the OPTIONS heading again. The
    // next heading closes the section, which keeps tagged entries of other sections out of the
    // comparison.
    const qsizetype to = page.indexOf(QLatin1String("\n.SH"), from + 1);
    QVERIFY(from > 0 && to > from);
    // Each option of the manual is the tag line after .TP.
    const QSet<QString> inManual = optionsIn(page.mid(from, to - from),
        QRegularExpression(QStringLiteral(
            R"(\n\.TP\n\.B[IR]? (?:\\-([a-zA-Z]) ", " )?\\-\\-([a-z]+(?:\\-[a-z]+)*))")));
    // Counts an option when it opens an indented line, two spaces at least; options mentioned
    // later in a line are left out.
    const QSet<QString> inHelp = optionsIn(HelpText(),
        QRegularExpression(QStringLiteral(R"(\n {2,}(?:-([a-zA-Z]), )?--([a-z]+(?:-[a-z]+)*))"),
            QRegularExpression::MultilineOption));

    // A fixed list as well, because two texts that both forgot an option would still agree. A new
    // option goes here, in the help and in the manual. Forms such as --no-duplex are accepted by
    // the parser but are not listed, so they may not open an entry of their own.
    const QSet<QString> expected { "pdf", "print", "printer", "default-printer", "date", "weeks",
        "slot", "hours", "opening", "breaks", "closed", "zone", "paper", "holiday-names",
        "week-numbers", "duplex", "no-settings", "help", "h", "version", "V", "school-zone",
        "import-school-holidays", "calendar", "calendar-details" };
    QCOMPARE(inHelp, expected);
    QCOMPARE(inManual, inHelp);
    // Each long option is tried with the value "x". Other errors are fine, such as a wrong number
    // for --weeks: the parser just has to know the name. Single letters are skipped because "--h"
    // is not how they are written.
    for (const QString &option : inHelp) {
        if (option.size() > 1)
            QVERIFY2(!ParseCommandLine({ QStringLiteral("--") + option, QStringLiteral("x") })
                          .UsageError.startsWith(QLatin1String("option inconnue")),
                qPrintable(option));
    }
    // The manual carries the program's version in quotes, so a new version number has to be
    // entered there too.
    QVERIFY(page.contains(QStringLiteral("\"%1\"").arg(VersionText().trimmed())));
}

void TestCommandLine::windowOpensWithPresets_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QDate>("firstDay");
    QTest::addColumn<QString>("dayLetters");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QList<int>>("hours");
    QTest::addColumn<int>("zone");

    // Records the window's own defaults: today, slots of 20 minutes, 8 o'clock in each box and no
    // zone.
    QTest::newRow("no options: the window as always")
        << QStringList {} << g_today << QStringLiteral("MMJVSDL") << QStringLiteral("20")
        << QList<int> { 8, 8, 8, 8, 8, 8, 8 } << int(THolidayZone::None);
    // 4 January 2027 is a Monday, hence letters from L to D. The hours are in column order and
    // include both ends of the allowed range for the last two days.
    QTest::newRow("every preset") << QStringList { "--date=2027-01-04", "--slot", "15", "--hours",
        "7,8,9,10,11,12,0", "--zone=57" }
                                  << QDate(2027, 1, 4) << QStringLiteral("LMMJVSD")
                                  << QStringLiteral("15") << QList<int> { 7, 8, 9, 10, 11, 12, 0 }
                                  << int(THolidayZone::AlsaceMoselle);
    QTest::newRow("one hour for every day")
        << QStringList { "--hours=12" } << g_today << QStringLiteral("MMJVSDL")
        << QStringLiteral("20") << QList<int> { 12, 12, 12, 12, 12, 12, 12 }
        << int(THolidayZone::None);
}

void TestCommandLine::windowOpensWithPresets()
{
    QFETCH(QStringList, arguments);
    QFETCH(QDate, firstDay);
    QFETCH(QString, dayLetters);
    QFETCH(QString, slot);
    QFETCH(QList<int>, hours);
    QFETCH(int, zone);
    // Pinned before the window is built, or the rows without --date would start on the real day
    // and fail on any other than g_today.
    SetDateSourceForTesting(&today);

    const TCommandLine commandLine = ParseCommandLine(arguments);
    QCOMPARE(commandLine.UsageError, QString());
    TForm1 form;
    ApplyPresets(form, commandLine);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    Word y, m, d;
    DecodeDate(form.DateTimePicker1->DateTime(), y, m, d);
    QCOMPARE(QDate(y, m, d), firstDay);
    // The captions of the seven column headings joined from left to right show that the columns
    // follow the first day.
    QString letters;
    for (const TLabel *l : { form.Label5, form.Label6, form.Label7, form.Label8, form.Label9,
             form.Label10, form.Label11 })
        letters += l->Caption();
    QCOMPARE(letters, dayLetters);
    QCOMPARE(form.ComboBox1->Text(), slot);
    QList<int> values;
    for (const TSpinEdit *s : { form.SpinEdit1, form.SpinEdit2, form.SpinEdit3, form.SpinEdit4,
             form.SpinEdit5, form.SpinEdit6, form.SpinEdit7 })
        values << s->Value();
    QCOMPARE(values, hours);
    QCOMPARE(int(form.Zone), zone);
}

// Good Friday 2027 is red in Alsace-Moselle only; the window prints it so once preset.
void TestCommandLine::zonePresetReachesThePrintJob()
{
    // Made with FormatDateTime so that it follows the same day and month names as the printed
    // heading; the match below is exact.
    const QString goodFriday
        = FormatDateTime(QStringLiteral("dddd d mmm"), EncodeDate(2027, 3, 26));
    // The empty string means no --zone at all. The week from Monday 22 March contains the Friday
    // looked for, the 26th.
    for (const char *zone : { "", "alsace-moselle" }) {
        QStringList arguments { QStringLiteral("--date=2027-03-22") };
        if (*zone)
            arguments << QStringLiteral("--zone") << QLatin1String(zone);
        TForm1 form;
        ApplyPresets(form, ParseCommandLine(arguments));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto printer = std::make_unique<RecordingPrinter>();
        // SetPrinter() takes ownership, so this pointer is for reading the calls back and must not
        // be used once another printer is set, by the next pass or by cleanup().
        RecordingPrinter *recorded = printer.get();
        SetPrinter(std::move(printer));
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        // Empty until the heading is found, which keeps a heading that was not printed apart from
        // one printed in black.
        std::optional<QColor> colour;
        for (const auto &call : recorded->CallsOf(RecordingPrinter::TextOutOp)) {
            if (call.text == goodFriday)
                colour = call.font.Color;
        }
        QVERIFY2(colour, zone);
        QCOMPARE(*colour, *zone ? QColor(Qt::red) : QColor(Qt::black));
    }
}

void TestCommandLine::optionsOverrideTheSettings_data()
{
    QTest::addColumn<QStringList>("arguments");
    // slot, zone, names, numbering, school zone, calendar details
    QTest::addColumn<QString>("expected");

    // The saved choices as they are. Each later row differs from this one just in the values its
    // own options name.
    QTest::newRow("no options: the settings") << QStringList {} << "15 1 yes iso C occupe";
    QTest::newRow("--slot and --zone")
        << QStringList { "--slot=30", "--zone", "974" } << "30 5 yes iso C occupe";
    QTest::newRow("the --no- forms switch saved choices off") << QStringList { "--no-holiday-names",
        "--week-numbers", "tempadix" } << "15 1 no tempadix C occupe";
    QTest::newRow("--school-zone") << QStringList { "--school-zone=a" } << "15 1 yes iso A occupe";
    QTest::newRow("--school-zone aucune")
        << QStringList { "--school-zone", "aucune" } << "15 1 yes iso aucune occupe";
    QTest::newRow("--calendar-details titres")
        << QStringList { "--calendar-details", "titres" } << "15 1 yes iso C titres";
}

// The window and the batch run start from the settings; each option given wins over them.
void TestCommandLine::optionsOverrideTheSettings()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    TOfficeSettings saved;
    // 15 minutes and Alsace-Moselle differ from the window's own 20 minutes and no zone, so a
    // saved choice that was not applied would show.
    saved.Slot = QStringLiteral("15");
    saved.Zone = THolidayZone::AlsaceMoselle;
    saved.HolidayNames = true;
    saved.WeekNumbers = TWeekNumbering::Iso;
    saved.SchoolZone = TSchoolZone::C;
    saved.CalendarDetails = TCalendarDetails::BusyOnly;
    TForm1 form;
    // The order is the rule under test: settings first, options over them. The other way round the
    // saved values would replace the options.
    ApplySettings(form, saved);
    ApplyPresets(form, ParseCommandLine(arguments));
    // The first two arg() calls fill %1 and %2, and the last one fills %3 to %6 together.
    QCOMPARE(QStringLiteral("%1 %2 %3 %4 %5 %6")
                 .arg(form.ComboBox1->Text())
                 .arg(int(form.Zone))
                 .arg(QLatin1String(form.HolidayNames ? "yes" : "no"),
                     WeekNumberingName(form.WeekNumbers),
                     form.SchoolZone ? SchoolZoneName(*form.SchoolZone) : QStringLiteral("aucune"),
                     CalendarDetailsName(form.CalendarDetails)),
        expected);
}

void TestCommandLine::officeWeekOptionsOverTheFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // opening | breaks | closed

    // Wednesday has no opening in the saved week, which splits the opening into two ranges. Its
    // break is still stored, so the breaks read lun-ven.
    QTest::newRow("no options: the file's week")
        << QStringList {} << "lun-mar=8:00-19:00,jeu-ven=8:00-19:00 | lun-ven=12:30-14:00 | mer";
    // Monday to Friday lose their openings because the option replaces the whole value, not just
    // Saturday's. Their breaks stay, as the option gives those days no hours to conflict with.
    QTest::newRow("an option replaces the file's value whole")
        << QStringList { "--opening", "sam=9-12" } << "sam=9:00-12:00 | lun-ven=12:30-14:00 | mer";
    // Opening on Wednesday lifts its closing, and the break from 12:30 falls outside 8:00-12:00
    // and goes. The other four days keep theirs, in two ranges.
    QTest::newRow("the file's closed day and break give way to the opening given")
        << QStringList { "--opening", "mer=8-12" }
        << "mer=8:00-12:00 | lun-mar=12:30-14:00,jeu-ven=12:30-14:00 | ";
    // The break ends at 14:00, just when Monday now opens, so Monday loses it and Tuesday to
    // Friday keep it.
    QTest::newRow("the file's breaks give way where the opening given leaves them out")
        << QStringList { "--opening", "lun=14-19" }
        << "lun=14:00-19:00 | mar-ven=12:30-14:00 | mer";
}

// A week option replaces the file's value for one run; where the file's other values then
// contradict it for a day, the option wins that day.
void TestCommandLine::officeWeekOptionsOverTheFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    TOfficeSettings saved;
    SetOpening(saved.Week, ParseOpening(QStringLiteral("lun-ven=8-19")));
    SetBreaks(saved.Week, ParseBreaks(QStringLiteral("lun-ven=12:30-14")));
    SetClosed(saved.Week, ParseClosed(QStringLiteral("mer")));
    // Index 2 is Wednesday, counting from Monday as 0. The opening from "lun-ven" is removed
    // because the day was just closed, so the saved week does not contradict itself before an
    // option is applied.
    saved.Week[2].opening.reset();
    TForm1 form;
    ApplySettings(form, saved);
    const TCommandLine commandLine = ParseCommandLine(arguments);
    QCOMPARE(commandLine.UsageError, QString());
    ApplyPresets(form, commandLine);
    QCOMPARE(QStringLiteral("%1 | %2 | %3")
                 .arg(FormatOpening(form.OfficeWeek), FormatBreaks(form.OfficeWeek),
                     FormatClosed(form.OfficeWeek)),
        expected);
}

// The saved hours are the weekdays': each box takes its column's weekday, again when the date
// changes, except a box set by hand or by --hours, which keeps its value for the print.
void TestCommandLine::hourBoxesFollowTheWeekdays()
{
    TOfficeSettings saved;
    saved.FirstHours = { 9, 9, 9, 9, 9, 8, 8 }; // Monday to Friday 9, the weekend 8
    // Tuesday's opening takes precedence over its saved hour 9, and a box holds whole hours, so
    // 10:30 shows as 10.
    SetOpening(saved.Week, ParseOpening(QStringLiteral("mar=10:30-19")));
    TForm1 form;
    ApplySettings(form, saved);
    // In column order: the first box belongs to the date chosen, whatever weekday that is.
    TSpinEdit *const boxes[7] = { form.SpinEdit1, form.SpinEdit2, form.SpinEdit3, form.SpinEdit4,
        form.SpinEdit5, form.SpinEdit6, form.SpinEdit7 };
    const auto shown = [&boxes] {
        QStringList values;
        for (const TSpinEdit *box : boxes)
            values << box->Text();
        return values.join(u',');
    };
    form.DateTimePicker1->SetDate(EncodeDate(2027, 1, 6)); // a Wednesday
    // Wednesday to Friday 9, the weekend 8, Monday 9 and Tuesday 10 from its opening.
    QCOMPARE(shown(), QStringLiteral("9,9,9,8,8,9,10"));
    form.DateTimePicker1->SetDate(EncodeDate(2027, 1, 9)); // a Saturday
    QCOMPARE(shown(), QStringLiteral("8,8,9,10,9,9,9"));
    // The value set by hand belongs to the column, not to the weekday: the next date makes this
    // box Monday's, whose saved hour is 9, and it still shows 11.
    boxes[0]->SetText(QStringLiteral("11"));
    form.DateTimePicker1->SetDate(EncodeDate(2027, 1, 4)); // a Monday
    QCOMPARE(shown(), QStringLiteral("11,10,9,9,9,8,8"));

    ApplySettings(form, saved); // new settings: every box is the weekday's again
    QCOMPARE(shown(), QStringLiteral("9,10,9,9,9,8,8"));
    // --hours fixes all seven boxes, so the change of date below leaves them alone, and Tuesday
    // shows 7 in spite of its opening at 10:30.
    ApplyPresets(form, ParseCommandLine({ QStringLiteral("--hours=7") }));
    form.DateTimePicker1->SetDate(EncodeDate(2027, 1, 6));
    QCOMPARE(shown(), QStringLiteral("7,7,7,7,7,7,7"));
}

// A calendar whose name is Latin-1 on a UTF-8 system, as an office's older files are named, is
// found by the option and by the settings file, and a warning about it shows what it can.
void TestCommandLine::calendarNameNotUtf8_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments"); // NAME: the calendar's path
    QTest::addColumn<QByteArray>("settings"); // the settings file's lines; none: not read

    // NAME is a placeholder, as the path is known once the test has made its temporary folder.
    // Rows with several calendars put NAME last, since the test looks at the last one.
    QTest::newRow("option, its value apart")
        << QList<QByteArray> { "--calendar", "NAME" } << QByteArray();
    QTest::newRow("option with =") << QList<QByteArray> { "--calendar=NAME" } << QByteArray();
    QTest::newRow("the last of several options") << QList<QByteArray> { "--calendar",
        "/nulle/part.ics", "--no-calendar", "--calendar", "NAME", "--date", "2026-03-23" }
                                                 << QByteArray();
    QTest::newRow("the second of two options")
        << QList<QByteArray> { "--calendar", "/nulle/part.ics", "--calendar", "NAME" }
        << QByteArray();
    QTest::newRow("settings file")
        << QList<QByteArray>() << QByteArray("[planning]\ncalendar=NAME\n");
    QTest::newRow("settings file, the second of a list")
        << QList<QByteArray>() << QByteArray("[planning]\ncalendar=/nulle/part.ics,NAME\n");
    // The quotes and the comment must both be stripped from the value, while the space inside the
    // file name stays.
    QTest::newRow("settings file, quoted, a comment after it")
        << QList<QByteArray>() << QByteArray("[planning]\ncalendar = \"NAME\" ; agenda\n");
}

void TestCommandLine::calendarNameNotUtf8()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, settings);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // "é" in Latin-1, and a hex digit right after it for the settings file's escapes.
    const QByteArray name = QFile::encodeName(folder.path())
        + "/caf\xe9"
          "a ao\xfbt.ics";
    // Opened through the C library with the raw bytes: the name is not valid UTF-8, and a QFile
    // would need it as a QString first.
    FILE *file = std::fopen(name.constData(), "wb");
    QVERIFY(file);
    // One event of an hour on Tuesday 24 March 2026, in the week from Monday the 23rd that is
    // asked for below.
    const QByteArray calendar = "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:1\n"
                                "SUMMARY:Visite\nDTSTART:20260324T100000\nDURATION:PT1H\n"
                                "END:VEVENT\nEND:VCALENDAR\n";
    QCOMPARE(std::fwrite(calendar.constData(), 1, size_t(calendar.size()), file),
        size_t(calendar.size()));
    // Closing writes out what is still buffered, so a failure here would mean an incomplete
    // calendar.
    QCOMPARE(std::fclose(file), 0);

    std::optional<QStringList> calendars;
    // Rows without settings go through the command line as raw bytes, the others through a
    // settings file written in the same folder.
    if (settings.isEmpty()) {
        for (QByteArray &argument : arguments)
            argument.replace("NAME", name);
        calendars = ParseNativeCommandLine(arguments).Calendars;
    } else {
        const QString ini = folder.filePath(QStringLiteral("tempadix.conf"));
        QFile out(ini);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(settings.replace("NAME", name)) > 0);
        // Closed before it is read, so that the whole text is on disk for ReadSettings().
        out.close();
        const TSettingsRead read = ReadSettings(ini);
        QCOMPARE(read.Problems, QStringList());
        calendars = read.Settings.Calendars;
    }
    QVERIFY(calendars && !calendars->isEmpty());
    const std::optional<QString> path = calendars->last();
    // The path is held as a QString, yet must turn back into exactly the bytes on disk, or the
    // file could not be opened.
    QCOMPARE(NativeFileName(*path), name);
    TOfficeCalendar found(*path, QTimeZone("Europe/Paris"));
    // Index 1 is Tuesday, and one block proves that the file was found and read, not merely named.
    QCOMPARE(found.Week(QDate(2026, 3, 23))[1].blocks.size(), 1);
    QCOMPARE(found.Warning(), QString());

    // Deleted by its raw bytes as well; a new calendar object on the same path then has to report
    // the file as missing.
    QCOMPARE(::remove(name.constData()), 0);
    TOfficeCalendar missing(*path, QTimeZone("Europe/Paris"));
    const QString warning = missing.Warning();
    // Each byte that is not UTF-8, the é and the û, appears as one replacement character, and the
    // rest of the name stays readable.
    QVERIFY2(warning.contains(QStringLiteral("caf\uFFFDa ao\uFFFDt.ics")), qPrintable(warning));
    QVERIFY2(warning.endsWith(QStringLiteral("introuvable.")), qPrintable(warning));
}

// Starts a QApplication, which the windows opened by these tests need. The moc output is included
// after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
