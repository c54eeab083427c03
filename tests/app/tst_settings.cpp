// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "cupsprinter.h"
#include "cupsscheduler.h"
#include "exceptions.h"
#include "form1.h"
#include "form1access.h"
#include "officesettings.h"
#include "recordingprinter.h"
#include "settingsdialog.h"
#include "sysutils.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <cups/cups.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The settings in one line, every field, so that a row shows at once what fell back.
QString describe(const TOfficeSettings &s)
{
    // All seven values go into one arg() call, which fills the places in a single pass, so a "%1"
    // inside a printer's name is not taken for a place. Duplex has three texts: empty for no
    // choice, "yes" and "no"; a plain bool would hide the difference between "one side" and "not
    // set".
    QString text = QStringLiteral("slot=%1 hours=%2 zone=%3 names=%4 weeks=%5 printer=%6 duplex=%7")
                       .arg(s.Slot, FirstHoursText(s.FirstHours), HolidayZoneName(s.Zone),
                           s.HolidayNames ? QStringLiteral("yes") : QStringLiteral("no"),
                           WeekNumberingName(s.WeekNumbers), s.PrinterName,
                           !s.Duplex       ? QString()
                               : *s.Duplex ? QStringLiteral("yes")
                                           : QStringLiteral("no"));
    // The office's week only where it is set, as the file writes it.
    for (const auto &[key, value] : { std::pair { "opening", FormatOpening(s.Week) },
             std::pair { "breaks", FormatBreaks(s.Week) },
             std::pair { "closed", FormatClosed(s.Week) } }) {
        // A part of the week that is not set formats to an empty text and adds nothing, so rows
        // without a week can be compared with Defaults as it stands. Each added part brings its
        // own leading blank, which is why the expected texts append " opening=..." and not
        // "opening=...".
        if (!value.isEmpty())
            text += QStringLiteral(" %1=%2").arg(QLatin1String(key), value);
    }
    // Shown only when the optional holds a zone, so "school-zone=aucune" and no key at all both
    // describe as Defaults.
    if (s.SchoolZone)
        text += QStringLiteral(" school-zone=%1").arg(SchoolZoneName(*s.SchoolZone));
    // Joined with "|" and not with a comma, because the calendars' own names may hold commas: a
    // list of "a" and "b.ics" must not look like the one name "a,b.ics".
    if (!s.Calendars.isEmpty())
        text += QStringLiteral(" calendar=%1").arg(s.Calendars.join(u'|'));
    // Titles is the default and is left out, so that the row with "calendar-details=titres"
    // describes as plain Defaults.
    if (s.CalendarDetails != TCalendarDetails::Titles)
        text += QStringLiteral(" details=%1").arg(CalendarDetailsName(s.CalendarDetails));
    return text;
}

// What describe() gives for a default-constructed TOfficeSettings; writtenSettingsReadBack()
// checks this by saving such settings and reading them again. "hours=8" stands for seven equal
// first hours, while seven hours that differ are listed one by one, Monday first. A change of any
// default in the program has to be made here too.
const QString Defaults
    = QStringLiteral("slot=20 hours=8 zone= names=no weeks=tempadix printer= duplex=");

// The example that the manual gives, comments included.
const QByteArray ManualExample = "[planning]\n"
                                 "slot=15                      ; as --slot\n"
                                 "hours=9,9,9,9,9,8,8          ; as --hours\n"
                                 "zone=alsace-moselle\n"
                                 "holiday-names=true\n"
                                 "week-numbers=iso\n"
                                 "[printing]\n"
                                 "printer=Accueil\n"
                                 "duplex=true\n";

TDateTime day(int y, int m, int d)
{
    return EncodeDate(Word(y), Word(m), Word(d));
}

// The texts that Imprimer draws for the week beginning on firstDay.
QStringList sheetTexts(TForm1 &form, TDateTime firstDay)
{
    // The reference is taken before the pointer is moved, since the owner is null afterwards. The
    // object itself stays where it is, so the reference is good for as long as the recorder is the
    // installed printer.
    auto owned = std::make_unique<RecordingPrinter>();
    RecordingPrinter &printer = *owned;
    auto previous = SetPrinter(std::move(owned));
    // The date has to be set before the button is pressed, as the sheet is drawn for the date in
    // the picker. A print that goes through also moves the picker on by seven days, so a caller
    // must not count on finding firstDay there afterwards.
    form.DateTimePicker1->SetDate(firstDay);
    form.Button1Click();
    QStringList texts;
    for (const RecordingPrinter::Call &c : printer.CallsOf(RecordingPrinter::TextOutOp))
        texts << c.text;
    // Putting the previous printer back destroys the recorder, and with it the recorded calls. The
    // texts are therefore copied into the list first, and the reference must not be used below.
    SetPrinter(std::move(previous));
    return texts;
}

// A small file system of its own (root only), unmounted when it goes out of scope.
class SmallFileSystem {
public:
    // The encoded folder name is kept because the destructor needs the same bytes again for the
    // unmount. The constructor does not fail: whoever makes the object must ask Mounted() before
    // relying on the small disk.
    explicit SmallFileSystem(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        // The check for root comes first, so that for an ordinary user mount() is not even tried.
        // The size limit makes the disk quick to fill, and keeps Fill() from eating the machine's
        // memory.
        m_mounted
            = geteuid() == 0 && ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallFileSystem()
    {
        // Only what this object mounted is unmounted. MNT_DETACH takes the file system out of the
        // tree at once, even if a file on it is still open, so the temporary folder below can be
        // deleted later.
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }

    // Fills it to the last byte.
    static void Fill(const QString &file)
    {
        // Unbuffered, so that write() tells at once that the disk is full. With a buffer, Qt would
        // accept the bytes and the shortage would show only at a later flush, which would keep the
        // loops below going.
        QFile filler(file);
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'x');
        // Whole blocks first, for speed, until one is refused; then single bytes, which take up
        // what a block could not. A partly written block still returns a positive count, so the
        // loop simply goes round once more. Both loops end only on a write that returns 0 or an
        // error.
        while (filler.write(block) > 0) { }
        while (filler.write(block.left(1)) > 0) { }
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace

// The office's settings file: reading every kind of file, writing it, the window and the sheet
// that follow it, and the dialog that edits it.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after each row of each test, so rows share neither
    // a settings folder nor collected errors. A slot whose name ends in _data is not a test: it
    // builds the rows for the slot of the same name without that ending.
    void init();
    void cleanup();
    void readsSettingsFiles_data();
    void readsSettingsFiles();
    void printerNames_data();
    void printerNames();
    void writtenSettingsReadBack();
    void savedTextsReadBack_data();
    void savedTextsReadBack();
    void calendarList_data();
    void calendarList();
    void writeFailureIsReported();
    void settingsFolder_data();
    void settingsFolder();
    void refusedSaveKeepsTheDialogOpen_data();
    void refusedSaveKeepsTheDialogOpen();
    void holidayNamesOnTheSheet_data();
    void holidayNamesOnTheSheet();
    void windowStartsFromTheFile_data();
    void windowStartsFromTheFile();
    void savedPrinterGoneIsAnErrorBox();
    void oneSidedQueueIsToldOnce();
    void pausedQueueIsTold_data();
    void pausedQueueIsTold();
    void dialogFromTheKeyboard();
    void dialogResetRemovesTheFile();
    void dialogRefusesBadValues_data();
    void dialogRefusesBadValues();
    void sidesChoiceHasThreeStates_data();
    void sidesChoiceHasThreeStates();
    void dialogListsTheQueues();
    void dialogStaysUsableWhileTheSpoolerIsSilent();
    void dialogNotesLeaveTheBoxesClear_data();
    void dialogNotesLeaveTheBoxesClear();
    void refusalInSightInASmallDialog_data();
    void refusalInSightInASmallDialog();
    void wheelChangesOnlyTheFocusedField_data();
    void wheelChangesOnlyTheFocusedField();
    void closedDayGreysItsHours();
    void breaksHintFollowsTheDay_data();
    void breaksHintFollowsTheDay();
    void dialogFitsTheScreen_data();
    void dialogFitsTheScreen();

private:
    // Gathers the texts of the boxes shown during a test. TakeErrors() hands them over and empties
    // the list, so a test that expects a box must take it; whatever is left makes cleanup() fail.
    TestEnvironment env;
    // HOME as it was when the suite began. Some tests replace or unset it, and cleanup() puts this
    // value back for the next one.
    const QByteArray m_home = qgetenv("HOME");
    // Replaced by init(). Giving it a new folder destroys the old QTemporaryDir, which deletes its
    // folder with all that the last row wrote.
    std::unique_ptr<QTemporaryDir> m_config;
    // The place where SettingsFilePath() looks once init() has pointed XDG_CONFIG_HOME at the
    // folder. It only forms the name: neither the file nor its "tempadix" folder exists until
    // something writes them.
    QString path() const { return m_config->filePath(QStringLiteral("tempadix/tempadix.conf")); }
    // Creates the folder first, since opening a QFile does not. A QVERIFY that fails in here
    // records the failure but returns from this helper only, so the calling test runs on with the
    // file missing.
    void writeFile(const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

void TestSettings::init()
{
    // A fresh folder per case: QSettings keeps what it read of a file by its name.
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    // Points the program at the temporary folder, so that saving or resetting in a test cannot
    // touch the settings of the person who runs the suite.
    qputenv("XDG_CONFIG_HOME", m_config->path().toLocal8Bit());
    // No spooler here: the dialog's listing fails at once instead of asking the machine's.
    qputenv("CUPS_SERVER", m_config->filePath(QStringLiteral("no-scheduler.sock")).toLocal8Bit());
    // A null name makes libcups forget the server it settled on earlier and work out the default
    // again, which is when it looks at CUPS_SERVER. Without this call, a server remembered from an
    // earlier row would still be asked.
    cupsSetServer(nullptr);
}

void TestSettings::cleanup()
{
    // Only HOME needs restoring here, because init() sets XDG_CONFIG_HOME and CUPS_SERVER afresh
    // for each row.
    qputenv("HOME", m_home);
    // A check that fails returns from its test at once, before the line that restores the printer.
    // This removes a recorder left behind that way, so it does not serve the next row.
    SetPrinter(nullptr);
    // Any box that a test did not ask for counts as a failure, even when all its own checks
    // passed.
    QCOMPARE(env.TakeErrors(), QStringList());
}

void TestSettings::readsSettingsFiles_data()
{
    // null: no file; "<folder>", "<pipe>", "<device>": a folder, a named pipe, a link to a
    // device in its place.
    QTest::addColumn<QByteArray>("content");
    // The whole of describe(), so that a value that fell back, or one that changed although its
    // key was fine, shows up in the comparison.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("problems"); // what the warning must name, one per problem

    // A row without a fourth argument expects no problem at all. The number of entries matters as
    // much as their texts, because the test compares it with the number of problems reported.
    const auto row = [](const char *name, const QByteArray &content, const QString &expected,
                         const QStringList &problems = {}) {
        QTest::newRow(name) << content << expected << problems;
    };
    // A default-constructed QByteArray is null, and stands for no file; the next row's
    // QByteArray("") is empty but not null, and gives a file of no bytes. The test tells them
    // apart with isNull(), so isEmpty() would not do there.
    row("no file", QByteArray(), Defaults);
    row("empty file", QByteArray(""), Defaults);
    row("the manual's example", ManualExample,
        QStringLiteral("slot=15 hours=9,9,9,9,9,8,8 zone=alsace-moselle names=yes weeks=iso "
                       "printer=Accueil duplex=yes"));
    row("some keys only", "[planning]\nslot=30\n[printing]\nduplex=true\n",
        QStringLiteral("slot=30 hours=8 zone= names=no weeks=tempadix printer= duplex=yes"));
    // Other spellings are accepted and come back in one form: 974 is read as "reunion" and ISO as
    // "iso". The hours run from 0 to 12 here, both ends being valid, and the printer's name keeps
    // its instance after the slash.
    row("as the program writes it",
        "[planning]\nhours=\"7,8,9,10,11,12,0\"\nzone=974\nweek-numbers=ISO\n"
        "[printing]\nprinter=Accueil/recto\n",
        QStringLiteral("slot=20 hours=7,8,9,10,11,12,0 zone=reunion names=no weeks=iso "
                       "printer=Accueil/recto duplex="));
    // For these three keys an empty value means "not set" and raises no problem. That is not so
    // everywhere: an empty week-numbers is one of the problems in the row where every value is
    // bad.
    row("empty zone, printer and duplex", "[planning]\nzone=\n[printing]\nprinter=\nduplex=\n",
        Defaults);
    // One side asked for, unlike no choice, where the printer's default stands.
    row("one-sided", "[printing]\nduplex=false\n",
        QStringLiteral("slot=20 hours=8 zone= names=no weeks=tempadix printer= duplex=no"));
    // The line without "=" is both reported and kept as the printer's name, whole. One problem is
    // expected, so the blank in that name is not reported a second time.
    row("printer line without =", "[printing]\nprinter Accueil\n",
        QStringLiteral("slot=20 hours=8 zone= names=no weeks=tempadix printer=printer Accueil "
                       "duplex="),
        { "ligne sans « = », ignorée : « printer Accueil »" });
    // The bad slot goes back to 20 while hours=9 from the same section is still taken: a value is
    // refused by itself, not with its neighbours.
    row("slot 0", "[planning]\nslot=0\nhours=9\n",
        QStringLiteral("slot=20 hours=9 zone= names=no weeks=tempadix printer= duplex="),
        { "[planning] slot = « 0 »" });
    row("slot text", "[planning]\nslot=vingt\n", Defaults, { "[planning] slot = « vingt »" });
    // One hour out of range refuses the whole list. The six good 8s cannot show this by
    // themselves, as 8 is the default too, but the problem quotes all seven values. The slot that
    // comes after the bad line is still read.
    row("hour 13", "[planning]\nhours=8,8,8,8,8,8,13\nslot=15\n",
        QStringLiteral("slot=15 hours=8 zone= names=no weeks=tempadix printer= duplex="),
        { "[planning] hours = « 8,8,8,8,8,8,13 »" });
    // The list takes either one hour for all days or seven, one for each; six values are refused
    // as a whole instead of being filled up.
    row("six hours", "[planning]\nhours=8,8,8,8,8,8\n", Defaults,
        { "[planning] hours = « 8,8,8,8,8,8 »" });
    row("unknown zone", "[planning]\nzone=bretagne\n", Defaults,
        { "[planning] zone = « bretagne »" });
    row("holiday names maybe", "[planning]\nholiday-names=peut-être\n", Defaults,
        { "[planning] holiday-names = « peut-être »" });
    row("US weeks", "[planning]\nweek-numbers=us\n", Defaults,
        { "[planning] week-numbers = « us »" });
    row("calendar shown busy only, accent and case as typed",
        "[planning]\ncalendar=/a.ics\ncalendar-details=Occupé\n",
        Defaults + QStringLiteral(" calendar=/a.ics details=occupe"));
    row("calendar with its titles", "[planning]\ncalendar-details=titres\n", Defaults);
    row("calendar details unknown", "[planning]\ncalendar-details=privé\n", Defaults,
        { "[planning] calendar-details = « privé » : titres ou occupe" });
    // A printer that cannot be a queue's is kept: printing stops with an error naming it.
    row("printer with a blank", "[printing]\nprinter=Salle d'attente\nduplex=oui\n",
        QStringLiteral("slot=20 hours=8 zone= names=no weeks=tempadix printer=Salle d'attente "
                       "duplex=yes"),
        { "[printing] printer = « Salle d'attente »" });
    // Seven bad values give seven problems in a single reading, so the first one does not stop the
    // rest from being checked. Six fields fall back to their defaults, and only the printer's name
    // is kept as it was written.
    row("every value bad",
        "[planning]\nslot=-5\nhours=x\nzone=?\nholiday-names=2\nweek-numbers=\n"
        "[printing]\nprinter=a/b/c\nduplex=both\n",
        QStringLiteral("slot=20 hours=8 zone= names=no weeks=tempadix printer=a/b/c duplex="),
        { "[planning] slot", "[planning] hours", "[planning] zone", "[planning] holiday-names",
            "[planning] week-numbers", "[printing] printer", "[printing] duplex" });
    // Both unknown keys are named in one problem, hence a single entry, and the known slot beside
    // them is still read. The key from the unknown section is listed first although it comes last
    // in the file.
    row("unknown keys", "[planning]\nslot=15\ncolour=red\n[other]\nkey=1\n",
        QStringLiteral("slot=15 hours=8 zone= names=no weeks=tempadix printer= duplex="),
        { "réglage(s) inconnu(s), ignoré(s) : « [other] key », « [planning] colour »" });
    // The literal is split after \x7f because a hex escape takes every hex digit that follows it,
    // and the E of "ELF" is one.
    static const char junk[] = "\x7f"
                               "ELF\x02\x01\x01\0\0\0\xff\xfe=\n\x01\x02";
    // The length is passed because the bytes include zeros, at which a constructor from a plain C
    // string would stop; the 1 taken off is the literal's closing zero. The first expected text is
    // empty and so is contained in any warning: for that problem only its existence is checked.
    row("binary junk", QByteArray(junk, sizeof junk - 1), Defaults, { "", "ligne sans « = »" });
    // The three names in angle brackets are markers for the test function, which puts the folder,
    // pipe or link in place and writes no file.
    row("a folder in its place", QByteArray("<folder>"), Defaults,
        { "le fichier n'a pas pu être lu" });
    // Read in place, these would stop the start for ever, or fill the memory.
    row("a named pipe in its place", QByteArray("<pipe>"), Defaults,
        { "le fichier n'a pas pu être lu (ce n'est pas un fichier ordinaire)" });
    row("a link to a device", QByteArray("<device>"), Defaults,
        { "le fichier n'a pas pu être lu (ce n'est pas un fichier ordinaire)" });
    // The first part is 19 bytes long, so 1048576 - 19 - 1 = 1048556 semicolons and one line end
    // bring the file to 1 MiB exactly. The line of semicolons is a comment, which is why slot=15
    // is still the only setting.
    const QByteArray settings = "[planning]\nslot=15\n";
    const QByteArray oneMebibyte
        = settings + QByteArray(1024 * 1024 - settings.size() - 1, ';') + '\n';
    row("1 MiB", oneMebibyte,
        QStringLiteral("slot=15 hours=8 zone= names=no weeks=tempadix printer= duplex="));
    // A single byte more and the file is not used at all: the slot is back at 20 although its line
    // is among the first bytes.
    row("1 MiB and one byte", oneMebibyte + '\n', Defaults,
        { "le fichier est trop grand (plus de 1\u00a0Mio)" });
    // A message quotes the start of a long value only; past 64 KiB a value is not read at all.
    const QByteArray longHours = "lun=8" + QByteArray(1000, '0') + "-9";
    // Quotes stop after 60 characters: "lun=8" and 55 zeros for the whole value, then "8" and 59
    // zeros for the time inside it. If the limit changes in the program, both counts change here.
    row("a long bad value, quoted by its start", "[planning]\nopening=" + longHours + "\n",
        Defaults,
        { "[planning] opening = « lun=8" + QString(55, u'0') + "… » : « 8" + QString(59, u'0')
            + "… » n'est pas une heure" });
    // Here the file is well below 1 MiB and only the one value is too long. It is dropped and its
    // length reported, while the slot of the same section stays.
    row("a value over 64 KiB", "[planning]\nslot=15\ncalendar=" + QByteArray(70000, 'x') + "\n",
        QStringLiteral("slot=15 hours=8 zone= names=no weeks=tempadix printer= duplex="),
        { "[planning] calendar : valeur de 70\u202f000 caractères, ignorée (65\u202f536 au "
          "plus)" });
    // The reader keeps the last one; the user is told which.
    row("a key twice", "[planning]\nslot=15\nhours=9\nslot=30\n",
        QStringLiteral("slot=30 hours=9 zone= names=no weeks=tempadix printer= duplex="),
        { "[planning] slot : donné 2 fois ; la dernière valeur, « 30 », est gardée" });
    row("a section twice",
        "[printing]\nduplex=false\n[planning]\nzone=guyane\n[printing]\n"
        "duplex = true\n",
        QStringLiteral("slot=20 hours=8 zone=guyane names=no weeks=tempadix printer= duplex=yes"),
        { "[printing] duplex : donné 2 fois ; la dernière valeur, « true », est gardée" });
    // Two problems for one key: it is given twice, and the value kept is bad. The result is the
    // default 20, not the 15 given first, so a refused last value does not bring an earlier one
    // back.
    row("a key twice, the last one bad", "[planning]\nslot=15\nslot=0\n", Defaults,
        { "[planning] slot : donné 2 fois", "[planning] slot = « 0 »" });
    // A backslash at the end of a line joins the next one to it, so the file holds one slot with
    // the value "15slot=30". That is not a number, and the slot becomes 20, neither 15 nor 30.
    row("a value that goes on to the next line", "[planning]\nslot=15\\\nslot=30\n", Defaults,
        { "[planning] slot = « 15slot=30 »" });
    // The office's week, in the notation of the options.
    row("a physiotherapist's week",
        "[planning]\nopening=lun-ven=8:00-19:00,sam=9h-12h\nbreaks=lun-ven=12:30-14:00,sam=\n"
        "closed=dim\n",
        Defaults
            + QStringLiteral(" opening=lun-ven=8:00-19:00,sam=9:00-12:00 "
                             "breaks=lun-ven=12:30-14:00,sam= closed=dim"));
    // The first break ends at 13:00 and the second begins at 12:30, so they overlap and the breaks
    // are refused. The opening is a value of its own and stays, with 8-19 written out as
    // 8:00-19:00.
    row("a week value unreadable", "[planning]\nopening=lun-ven=8-19\nbreaks=lun=12-13+12:30-14\n",
        Defaults + QStringLiteral(" opening=lun-ven=8:00-19:00"),
        { "[planning] breaks = « lun=12-13+12:30-14 » : les pauses 12:00-13:00 et 12:30-14:00 "
          "du lundi se chevauchent" });
    // Each value is readable alone, and only together do they contradict each other. Then just the
    // day concerned goes back to its default: Wednesday leaves both lists, so lun-ven splits into
    // lun-mar and jeu-ven, and closed keeps only Sunday.
    row("a closed day with hours", "[planning]\nopening=lun-ven=8-19\nclosed=mer,dim\n",
        Defaults + QStringLiteral(" opening=lun-mar=8:00-19:00,jeu-ven=8:00-19:00 closed=dim"),
        { "le mercredi est fermé mais a des heures d'ouverture (8:00-19:00) ; le mercredi "
          "garde les réglages d'origine" });
    row("a school zone", "[planning]\nschool-zone=Zone B\n",
        Defaults + QStringLiteral(" school-zone=B"));
    row("a school zone by its académie", "[planning]\nschool-zone=Lyon\n",
        Defaults + QStringLiteral(" school-zone=A"));
    row("the office's calendar", "[planning]\ncalendar=\"/srv/agenda; cabinet.ics\"\n",
        Defaults + QStringLiteral(" calendar=/srv/agenda; cabinet.ics"));
    row("no school zone", "[planning]\nschool-zone=aucune\n", Defaults);
    row("an unknown school zone", "[planning]\nschool-zone=D\n", Defaults,
        { "[planning] school-zone = « D » : aucune, ou une zone parmi A, B, C, corse, "
          "guadeloupe, guyane, martinique, mayotte, reunion" });
    // Saturday closes at 12:00 and its break would begin at 12:30. The whole day goes back to its
    // default, so its opening hours vanish from the result along with the break, and the other
    // five days keep theirs.
    row("a break after closing", "[planning]\nopening=sam=9-12\nbreaks=lun-sam=12:30-14\n",
        Defaults + QStringLiteral(" breaks=lun-ven=12:30-14:00"),
        { "la pause 12:30-14:00 du samedi sort des heures d'ouverture (9:00-12:00) ; le samedi "
          "garde les réglages d'origine" });
}

// Each bad value falls back to its default and is named; the file is left as it was; the
// window and the sheet show what was read.
void TestSettings::readsSettingsFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QFETCH(QStringList, problems);
    // For the markers the folder above the file has to be made here, since writeFile(), which
    // otherwise makes it, is not called. A null content does not start with "<", so the row
    // without a file goes past all the branches and leaves the folder absent too.
    const bool special = content.startsWith('<');
    if (special)
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
    if (content == "<folder>")
        QVERIFY(QDir().mkpath(path()));
    else if (content == "<pipe>")
        QCOMPARE(mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    else if (content == "<device>")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path()));
    else if (!content.isNull())
        writeFile(content);

    const TSettingsRead read = ReadSettings(path());
    QCOMPARE(describe(read.Settings), expected);
    const QString warning = read.Warning();
    // Without problems the warning must be empty as well: a start with a good file must have
    // nothing to put in a box.
    if (problems.isEmpty()) {
        QCOMPARE(read.Problems, QStringList());
        QCOMPARE(warning, QString());
    } else {
        // The number is compared before the texts, so that a problem nobody expected fails the row
        // even when all the expected ones are there. The whole warning is printed on failure, to
        // show which one it was.
        QVERIFY2(read.Problems.size() == problems.size(), qPrintable(warning));
        // However long the values, each problem stays a line a box can show.
        for (const QString &problem : read.Problems)
            QVERIFY2(problem.size() <= 300, qPrintable(problem.left(300)));
        for (const QString &problem : problems)
            QVERIFY2(warning.contains(problem), qPrintable(warning));
        QVERIFY(warning.startsWith(QStringLiteral("Le fichier de réglages « %1 »").arg(path())));
    }
    // Reading must not rewrite the file, not even to tidy a bad value: the bytes must be those the
    // row put there. For a row without a file, reading must not create one.
    if (!content.isNull() && !special) {
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    } else if (content.isNull()) {
        QVERIFY(!QFileInfo::exists(path()));
    }

    TForm1 form;
    ApplySettings(form, read.Settings);
    QCOMPARE(form.ComboBox1->Text(), read.Settings.Slot);
    // The seven boxes are the columns of the sheet from left to right. Which weekday a box stands
    // for depends on the date shown, so it is worked out below and not fixed here.
    const TSpinEdit *spins[7] = { form.SpinEdit1, form.SpinEdit2, form.SpinEdit3, form.SpinEdit4,
        form.SpinEdit5, form.SpinEdit6, form.SpinEdit7 };
    // The hours are the weekdays', Monday first; each box, a column of the week shown.
    const TDateTime first = form.DateTimePicker1->DateTime();
    for (int i = 0; i < 7; ++i) {
        // DayOfWeek() counts from Sunday as 1, while the settings count from Monday as 0. Monday
        // gives (2 + 5) % 7 = 0 and Sunday (1 + 5) % 7 = 6, so the test holds on whatever day it
        // is run.
        const size_t weekday = size_t((DayOfWeek(first + i) + 5) % 7);
        const auto &opening = read.Settings.Week[weekday].opening;
        // Opening hours win over the first hour, and are kept in minutes: 8:30 is 510, and 510 /
        // 60 gives the row of 8. A later opening, say 13:00 or 780, would give 13 and is held at
        // 12, the last first hour that the file accepts as well.
        QCOMPARE(spins[i]->Value(),
            opening ? std::min(opening->from / 60, 12) : read.Settings.FirstHours[weekday]);
    }
    // 3 May 2027: 8 May is a Saturday holiday; 2027 begins on a Friday, so the two numberings
    // differ by one (ISO 18, the described one 19).
    // Both zones known around that week, the bridge of Ascension in it.
    TForm1Access::SetSchoolHolidays(form,
        "A,Vacances de printemps,2027-04-10,2027-04-26\nA,Pont de l'Ascension,2027-05-06,"
        "2027-05-10\nA,Vacances d'été,2027-07-03,\nB,Vacances de printemps,2027-04-17,"
        "2027-05-03\nB,Pont de l'Ascension,2027-05-06,2027-05-10\nB,Vacances d'été,2027-07-03,\n");
    // The calendar file is read at printing, and tested there.
    QCOMPARE(form.Calendars, read.Settings.Calendars);
    // The rows name calendar files that do not exist, and printing would go and read them. With
    // the list emptied, the sheet depends only on the settings that are checked here.
    form.Calendars.clear();
    const QStringList texts = sheetTexts(form, day(2027, 5, 3));
    // Equality with the setting checks both directions: the name must be there when holiday names
    // are on, and must be absent when they are off.
    QCOMPARE(texts.contains(QStringLiteral("Victoire 1945")), read.Settings.HolidayNames);
    // The school holidays given above cover zones A and B only. A new row with another school zone
    // would need lines of its own there, or the bridge would not be drawn and this comparison
    // would fail.
    QCOMPARE(texts.contains(QStringLiteral("Pont de l'Ascension")),
        read.Settings.SchoolZone.has_value());
    QVERIFY(texts.contains(read.Settings.WeekNumbers == TWeekNumbering::Iso
            ? QStringLiteral("Semaine n° 18")
            : QStringLiteral("Semaine n° 19")));
}

void TestSettings::printerNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // The limit counts bytes and not characters. 127 times "a" is 127 bytes and passes, one more
    // does not, and 127 times "é" is refused because each takes two bytes in UTF-8, 254 in all.
    const QString longest(127, u'a');
    QTest::newRow("queue") << QStringLiteral("Accueil") << true;
    QTest::newRow("queue and instance") << QStringLiteral("Accueil/recto") << true;
    QTest::newRow("accents and punctuation") << QStringLiteral("Salle_d-attente.2é") << true;
    QTest::newRow("127 bytes") << longest << true;
    QTest::newRow("128 bytes") << longest + u'a' << false;
    QTest::newRow("127 characters, more bytes") << QString(127, u'é') << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("empty instance") << QStringLiteral("Accueil/") << false;
    QTest::newRow("two slashes") << QStringLiteral("a/b/c") << false;
    QTest::newRow("blank") << QStringLiteral("Salle 2") << false;
    QTest::newRow("tab") << QStringLiteral("Salle\t2") << false;
    QTest::newRow("no-break space") << QStringLiteral("Salle\u00a02") << true;
    QTest::newRow("control character") << QStringLiteral("Salle\u00072") << false;
    QTest::newRow("hash") << QStringLiteral("Salle#2") << false;
    QTest::newRow("quote") << QStringLiteral("Salle'2") << false;
    QTest::newRow("double quote") << QStringLiteral("Salle\"2") << false;
    QTest::newRow("backslash") << QStringLiteral("Salle\\2") << false;
}

void TestSettings::printerNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(IsPrinterName(name), accepted);
}

void TestSettings::writtenSettingsReadBack()
{
    // Starts from a file that is not settings at all, to show that saving replaces what is there
    // and neither merges with it nor trips over it.
    writeFile("junk\x01\x02 that the user saves over\n");
    TOfficeSettings s;
    s.Slot = QStringLiteral("45");
    // Seven different hours, with both ends of the range among them, so that a list shifted by a
    // day or written in another order could not read back the same.
    s.FirstHours = { 7, 8, 9, 10, 11, 12, 0 };
    s.Zone = THolidayZone::Guadeloupe;
    s.HolidayNames = true;
    s.WeekNumbers = TWeekNumbering::Iso;
    s.PrinterName
        = QStringLiteral("Accueil,rdc;2/recto"); // what INI files read as lists and comments
    s.Duplex = true;
    s.SchoolZone = TSchoolZone::Reunion;
    s.Calendars = QStringList { QStringLiteral("/home/cabinet/Agenda, été; 2027.ics"),
        QStringLiteral("https://cal.example.org/cabinet.ics") };
    WriteSettings(path(), s);
    const TSettingsRead read = ReadSettings(path());
    QCOMPARE(read.Problems, QStringList());
    // Both sides go through describe(), so each field it prints is compared, not just the ones
    // that were likely to suffer from the INI syntax.
    QCOMPARE(describe(read.Settings), describe(s));
    // Nothing is left beside it: the file was replaced whole.
    QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files),
        QStringList { QStringLiteral("tempadix.conf") });

    // Saved over the full settings above, the defaults must leave no trace of them: a key that was
    // merely skipped in writing, and so kept its old value, would show here.
    WriteSettings(path(), TOfficeSettings {});
    QCOMPARE(describe(ReadSettings(path()).Settings), Defaults);
    RemoveSettings(path());
    QVERIFY(!QFileInfo::exists(path()));
    RemoveSettings(path()); // already gone: no error
}

// The free texts, a path and a printer's name, as the office's file may hold them: saving them
// again must keep them as they were, whatever INI syntax they contain.
void TestSettings::savedTextsReadBack_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("printer");
    // There are two layers of escapes. The C++ literal \\\" puts \" in the file, and the file's
    // own syntax reads that as a plain quote inside a quoted value.
    QTest::newRow("quotes in the calendar's path")
        << QByteArray("[planning]\ncalendar=\"/srv/agenda \\\"cabinet\\\".ics\"\n")
        << "/srv/agenda \"cabinet\".ics" << QString();
    QTest::newRow("backslash in the calendar's path")
        << QByteArray("[planning]\ncalendar=/srv/agenda\\\\2027.ics\n") << "/srv/agenda\\2027.ics"
        << QString();
    // "@@" is how the file writes a text that begins with "@".
    QTest::newRow("calendar's path beginning with @@")
        << QByteArray("[planning]\ncalendar=@@@agenda.ics\n") << "@@agenda.ics" << QString();
    // The file holds \n followed by the letter b. If saving wrote the break as the hex escape \xa,
    // the b would be read as one more digit of it, giving one character \xab in place of the break
    // and the b.
    QTest::newRow("line break before a hex digit")
        << QByteArray("[planning]\ncalendar=\"/srv/a\\nb.ics\"\n") << "/srv/a\nb.ics" << QString();
    // A printer named on a line without "=" is kept as written.
    QTest::newRow("printer's line ending with a backslash")
        << QByteArray("[printing]\nprinter \\\n") << QString() << "printer \\";
}

void TestSettings::savedTextsReadBack()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, calendar);
    QFETCH(QString, printer);
    writeFile(content);
    const TOfficeSettings office = ReadSettings(path()).Settings;
    // Joining an empty list gives an empty text, which compares equal to the null QString() of the
    // rows that expect no calendar.
    QCOMPARE(office.Calendars.join(u'|'), calendar);
    QCOMPARE(office.PrinterName, printer);
    // Saved beside it: QSettings would take the same name for the file it already read.
    const QString saved = m_config->filePath(QStringLiteral("saved.conf"));
    WriteSettings(saved, office);
    const TSettingsRead read = ReadSettings(saved);
    QCOMPARE(read.Settings.Calendars.join(u'|'), calendar);
    QCOMPARE(read.Settings.PrinterName, printer);
    // The rest of the settings must survive the trip too; the two texts above are compared by
    // themselves first so that a failure names the one at fault.
    QCOMPARE(describe(read.Settings), describe(office));
    // Nothing else of it is wrong: a line break, for one, stays inside its value. (A printer's
    // name that no queue can have is named again.)
    if (IsPrinterName(printer) || printer.isEmpty())
        QCOMPARE(read.Problems, QStringList());
}

// The calendars in calendar=, a list where a "\," is a comma of a name; a file of an older
// version, whose one value names an existing file with a comma, still names that file. Saved
// again, each list reads back the same.
void TestSettings::calendarList_data()
{
    QTest::addColumn<QByteArray>("line"); // DIR: a folder of the test's, where `existing` are
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("calendars");

    QTest::newRow("one file") << QByteArray("calendar=/srv/a.ics") << QStringList {}
                              << QStringList { "/srv/a.ics" };
    QTest::newRow("one file, quoted as before") << QByteArray("calendar=\"/srv/a.ics\" ; agenda")
                                                << QStringList {} << QStringList { "/srv/a.ics" };
    // Blanks around the commas belong to the list and not to the names. An address is treated like
    // a path here: it is split off and kept as written.
    QTest::newRow("several, blanks around them")
        << QByteArray("calendar=/srv/a.ics , https://cal.example.org/b.ics,webcal://x.org/c")
        << QStringList {}
        << QStringList { "/srv/a.ics", "https://cal.example.org/b.ics", "webcal://x.org/c" };
    QTest::newRow("a comma and a backslash in names")
        << QByteArray("calendar=/srv/Dr Martin\\, été.ics,/srv/a\\\\b.ics") << QStringList {}
        << QStringList { "/srv/Dr Martin, été.ics", "/srv/a\\b.ics" };
    // Within quotes the comma takes two backslashes in the file where the bare list takes one,
    // because the quoted value is unescaped before the list is split. The quotes themselves are
    // needed for the semicolon, which would otherwise begin a comment.
    QTest::newRow("a quoted list, a semicolon in a name")
        << QByteArray("calendar=\"/srv/a\\\\,b;c.ics,/srv/d.ics\"") << QStringList {}
        << QStringList { "/srv/a,b;c.ics", "/srv/d.ics" };
    // The comma here has no backslash, and what decides is the disk: the row creates a file of
    // that full name, so the value is one calendar. The row below with the same kind of value but
    // no such file gives two.
    QTest::newRow("an older file's name with a comma, quoted")
        << QByteArray("calendar=\"DIR/Agenda, été.ics\"") << QStringList { "Agenda, été.ics" }
        << QStringList { "DIR/Agenda, été.ics" };
    QTest::newRow("an older file's name with a comma, bare") << QByteArray(
        "calendar=DIR/a,b.ics") << QStringList { "a,b.ics" } << QStringList { "DIR/a,b.ics" };
    QTest::newRow("a comma, no such file: two calendars") << QByteArray(
        "calendar=\"DIR/a,b.ics\"") << QStringList {} << QStringList { "DIR/a", "b.ics" };
    QTest::newRow("empty") << QByteArray("calendar=") << QStringList {} << QStringList {};
    // Empty pieces between commas are dropped without a problem, so a stray comma does not turn
    // into a calendar with no name.
    QTest::newRow("commas alone") << QByteArray("calendar= , ,") << QStringList {}
                                  << QStringList {};
}

void TestSettings::calendarList()
{
    QFETCH(QByteArray, line);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, calendars);
    const QString dir = m_config->filePath(QStringLiteral("calendars"));
    QVERIFY(QDir().mkpath(dir));
    // The files are left empty: only their existence matters to how the list is split, and nothing
    // here reads a calendar.
    for (const QString &name : existing) {
        QFile file(QDir(dir).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The temporary folder has another name in each run, so the rows say DIR and it is replaced
    // both in the expected names and in the line of the file.
    for (QString &calendar : calendars)
        calendar.replace(QLatin1String("DIR"), dir);
    writeFile("[planning]\n" + line.replace("DIR", dir.toUtf8()) + '\n');
    const TSettingsRead read = ReadSettings(path());
    QCOMPARE(read.Problems, QStringList());
    QCOMPARE(read.Settings.Calendars, calendars);

    // The second half starts from the expected list and not from the file's text. A name such as
    // "/srv/Dr Martin, été.ics" exists nowhere, so it reads back as one calendar only if saving
    // has marked its comma.
    TOfficeSettings s;
    s.Calendars = calendars;
    WriteSettings(path(), s);
    QCOMPARE(ReadSettings(path()).Settings.Calendars, calendars);
}

void TestSettings::writeFailureIsReported()
{
    // A file where the settings' folder should be.
    QFile blocker(m_config->filePath(QStringLiteral("tempadix")));
    // A plain file of that name keeps the folder from being created. Taking away the write
    // permission would not do as well, since root may write all the same.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        WriteSettings(path(), TOfficeSettings {});
        // Reached only when no exception came; without it, a save that fails in silence would pass
        // this test.
        QFAIL("no error");
    } catch (const Exception &e) {
        // Only the beginning is compared, as the rest of the message is left free to give the
        // cause.
        QVERIFY2(e.Message().startsWith(QStringLiteral("Les réglages n'ont pas pu être "
                                                       "enregistrés")),
            qPrintable(e.Message()));
    }
}

void TestSettings::settingsFolder_data()
{
    QTest::addColumn<QByteArray>("configHome"); // null: unset
    QTest::addColumn<QByteArray>("home"); // null: unset
    QTest::addColumn<QString>("expected"); // empty: no folder for the settings

    const QString file = QStringLiteral("/tempadix/tempadix.conf");
    QTest::newRow("XDG_CONFIG_HOME")
        << QByteArray("/srv/conf") << QByteArray("/home/a") << "/srv/conf" + file;
    QTest::newRow("no XDG_CONFIG_HOME")
        << QByteArray() << QByteArray("/home/a") << "/home/a/.config" + file;
    // A variable that is set but empty counts as unset, and so does a relative one in the next
    // row: both fall back to .config under HOME.
    QTest::newRow("empty XDG_CONFIG_HOME")
        << QByteArray("") << QByteArray("/home/a") << "/home/a/.config" + file;
    QTest::newRow("relative XDG_CONFIG_HOME, ignored")
        << QByteArray("conf") << QByteArray("/home/a") << "/home/a/.config" + file;
    QTest::newRow("no HOME, XDG_CONFIG_HOME")
        << QByteArray("/srv/conf") << QByteArray() << "/srv/conf" + file;
    // With neither variable giving an absolute path the result is an empty name. Callers must be
    // ready for it, and refusedSaveKeepsTheDialogOpen() shows what saving does then.
    QTest::newRow("no HOME") << QByteArray() << QByteArray() << QString();
    QTest::newRow("relative HOME") << QByteArray() << QByteArray("home/a") << QString();
    QTest::newRow("no HOME, relative XDG_CONFIG_HOME")
        << QByteArray("conf") << QByteArray() << QString();
}

// The XDG base directory rules; without a home, no settings file rather than one in "/".
void TestSettings::settingsFolder()
{
    QFETCH(QByteArray, configHome);
    QFETCH(QByteArray, home);
    QFETCH(QString, expected);
    // Keeps the difference between an unset variable and an empty one, which the rows express by a
    // null and an empty QByteArray. HOME is put back by cleanup(), and XDG_CONFIG_HOME is set
    // again by init().
    const auto set = [](const char *name, const QByteArray &value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    set("XDG_CONFIG_HOME", configHome);
    set("HOME", home);
    QCOMPARE(SettingsFilePath(), expected);
    // An empty file name must read as no file, giving the defaults, so that the program can start
    // in such a session.
    if (expected.isEmpty())
        QCOMPARE(describe(ReadSettings(SettingsFilePath()).Settings), Defaults);
}

void TestSettings::refusedSaveKeepsTheDialogOpen_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("error"); // the box, <file> standing for the settings file
    QTest::newRow("a full disk") << "full disk"
                                 << "Les réglages n'ont pas pu être enregistrés dans « <file> » : "
                                    "plus de place sur le disque.";
    QTest::newRow("no folder for the settings")
        << "no home"
        << "Les réglages n'ont pas pu être enregistrés : aucun dossier ne peut les recevoir, car "
           "ni HOME ni XDG_CONFIG_HOME ne donnent un chemin absolu.";
}

// "Enregistrer" that cannot save says so and why, keeps the dialog open with the user's values,
// and leaves the file and the window as they were.
void TestSettings::refusedSaveKeepsTheDialogOpen()
{
    QFETCH(QString, refusal);
    QFETCH(QString, error);
    std::unique_ptr<SmallFileSystem> disk;
    // The small disk is mounted over the test's own folder, so the settings and whatever is
    // written beside them while saving land on it. The settings are written before it is filled,
    // or there would be no room for them. The disk is a local object and is unmounted before
    // init() deletes the folder.
    if (refusal == QLatin1String("full disk")) {
        disk = std::make_unique<SmallFileSystem>(m_config->path());
        if (!disk->Mounted())
            QSKIP("mounting a small file system needs root");
        writeFile(ManualExample);
        // The filler lies beside the "tempadix" folder and not in it, so that the listing at the
        // end can expect the settings file alone.
        SmallFileSystem::Fill(m_config->filePath(QStringLiteral("filler")));
    } else {
        qunsetenv("HOME");
        qunsetenv("XDG_CONFIG_HOME");
    }
    const QString file = SettingsFilePath();

    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The window is given the file's values first, so that there is something to lose: the checks
    // below compare against the slot it shows now.
    ApplySettings(form, ReadSettings(file).Settings);
    const QString slot = form.ComboBox1->Text();
    form.SettingsClick();
    auto *dialog = form.findChild<TSettingsDialog *>();
    QVERIFY(dialog);
    // The window system gives the dialog the focus some time after it is shown. The key press
    // further down goes to the focused widget, so it must not be sent before that widget is one of
    // the dialog's.
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog);
    // The slot's list is the first combo box made in the dialog, and the dialog tests rely on that
    // order. The new text is typed in only; nothing has been saved at this point.
    dialog->findChildren<QComboBox *>().at(0)->setCurrentText(QStringLiteral("45"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(env.TakeErrors(), QStringList { error.replace("<file>", file) });
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->Settings()->Slot, QStringLiteral("45"));
    QCOMPARE(form.ComboBox1->Text(), slot);
    if (disk) {
        QFile kept(file);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), ManualExample);
        // Hidden files are listed too, so that a temporary file left behind by the failed save is
        // seen even if its name begins with a dot.
        QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("tempadix.conf") });
    } else {
        // This is the path that an empty home joined with "/.config" would give, at the root of
        // the disk.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/.config/tempadix")));
    }
    dialog->reject();
}

void TestSettings::holidayNamesOnTheSheet_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("zone");
    QTest::addColumn<QString>("name"); // empty: none is drawn; one line per holiday

    // The date is that of the sheet's first column, so a row tests one day. Zones are passed as
    // numbers, as the column is an int, and are turned back into THolidayZone in the test.
    QTest::newRow("Ascension, a Thursday") << QDate(2026, 5, 14) << 0 << "Ascension";
    QTest::newRow("Easter Monday") << QDate(2026, 4, 6) << 0 << "Lundi de Pâques";
    QTest::newRow("8 May on a Friday") << QDate(2026, 5, 8) << 0 << "Victoire 1945";
    QTest::newRow("14 July on a Sunday: nothing") << QDate(2024, 7, 14) << 0 << "";
    QTest::newRow("Good Friday in Alsace-Moselle")
        << QDate(2026, 4, 3) << int(THolidayZone::AlsaceMoselle) << "Vendredi saint";
    QTest::newRow("Good Friday elsewhere: a working day") << QDate(2026, 4, 3) << 0 << "";
    QTest::newRow("abolition in Guadeloupe")
        << QDate(2026, 5, 27) << int(THolidayZone::Guadeloupe) << "Abolition de l'esclavage";
    QTest::newRow("a working day") << QDate(2026, 5, 12) << 0 << "";
    // The Guyane date carries two holidays at once, and the line break in the expected text
    // separates them in the order they must be drawn, the more general one first.
    QTest::newRow("abolition on Whit Monday in Guyane") << QDate(
        2030, 6, 10) << int(THolidayZone::Guyane) << "Lundi de Pentecôte\nAbolition de l'esclavage";
    QTest::newRow("Ascension on 1 May") << QDate(2008, 5, 1) << 0 << "Fête du Travail\nAscension";
}

// Under the header, in small type, inside the column, in the column's colour.
void TestSettings::holidayNamesOnTheSheet()
{
    QFETCH(QDate, date);
    QFETCH(int, zone);
    QFETCH(QString, name);
    TForm1 form;
    form.HolidayNames = true;
    form.Zone = THolidayZone(zone);
    auto previous = SetPrinter(std::make_unique<RecordingPrinter>(4760, 6814));
    // The cast is sound because the line above has just installed a RecordingPrinter, and
    // Printer() returns the installed one.
    auto &recording = static_cast<RecordingPrinter &>(Printer());
    form.DateTimePicker1->SetDate(day(date.year(), date.month(), date.day()));
    form.Button1Click();
    const QList<RecordingPrinter::Call> texts = recording.CallsOf(RecordingPrinter::TextOutOp);
    // Column 1's header, then its name if any, then its first hour label.
    const RecordingPrinter::Call &header = texts.at(0);
    // Without a name the second text on the sheet is already the first hour label, "8", since the
    // form's hours are at their default. That is how an unexpected name would be noticed.
    const RecordingPrinter::Call &next = texts.at(1);
    // Gives the conversion from the sheet's units to the printer's, so the limits below follow the
    // page size given to the recorder.
    TSheetUnits &sheet = TForm1Access::Sheet(form);
    if (name.isEmpty()) {
        QCOMPARE(next.text, QStringLiteral("8"));
    } else {
        const QStringList lines = name.split(u'\n');
        // Starts at the header's own position, so the first name must lie below the header;
        // afterwards it moves down 60 units with each name, so that a second one printed over the
        // first fails.
        int above = header.y1;
        for (int i = 0; i < lines.size(); ++i) {
            const RecordingPrinter::Call &line = texts.at(1 + i);
            QCOMPARE(line.text, lines.at(i));
            QCOMPARE(line.x1, header.x1);
            QVERIFY(line.y1 > above);
            // The name must end above the mark 300 units below the header's top. A single name is
            // allowed a height of 100 units and each of two names 65, so two names have to be set
            // smaller or closer to fit in the same room.
            QVERIFY(line.y1 + sheet.ByHeight(lines.size() > 1 ? 65 : 100)
                < header.y1 + sheet.ByHeight(300));
            QVERIFY(line.font.Size < 10);
            QCOMPARE(line.font.Color, QColor(255, 0, 0));
            above = line.y1 + sheet.ByHeight(60); // each below the one before, not over it
        }
        // The hour labels must begin directly after the last name, which also shows that no
        // further name was drawn.
        QCOMPARE(texts.at(1 + lines.size()).text, QStringLiteral("8"));
    }
    SetPrinter(std::move(previous));
}

void TestSettings::windowStartsFromTheFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("hour");
    QTest::addColumn<bool>("warned");
    // The same file serves all three rows: its slot is bad and its hours are good. So the first
    // row shows the slot at the default 20 beside hour 9 from the file, the second has 45 from the
    // option and still warns, and the third shows both defaults and no box.
    QTest::newRow("the file, its bad value named in one box")
        << QStringList {} << "20" << 9 << true;
    QTest::newRow("an option over the file") << QStringList { "--slot=45" } << "45" << 9 << true;
    QTest::newRow("--no-settings: the file unread")
        << QStringList { "--no-settings" } << "20" << 8 << false;
}

void TestSettings::windowStartsFromTheFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, slot);
    QFETCH(int, hour);
    QFETCH(bool, warned);
    writeFile("[planning]\nslot=abc\nhours=9\n");
    const TCommandLine commandLine = ParseCommandLine(arguments);
    TForm1 form;
    // The settings are read and applied before the window is shown, and the warning is passed
    // along to be shown later. Both therefore come from the one reading of the file.
    StartWindow(form, commandLine, ReadStartSettings(commandLine));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(50); // the box comes once the window is up
    const QStringList boxes = env.TakeErrors();
    QCOMPARE(boxes.size(), warned ? 1 : 0);
    if (warned)
        QVERIFY2(boxes.first().contains(QStringLiteral("[planning] slot = « abc »")),
            qPrintable(boxes.first()));
    QCOMPARE(form.ComboBox1->Text(), slot);
    // hours=9 sets all seven days alike, so it does not matter which weekday the fourth column
    // shows on the day of the run.
    QCOMPARE(form.SpinEdit4->Value(), hour);
}

// Never a silent fall-back on the default printer.
void TestSettings::savedPrinterGoneIsAnErrorBox()
{
    // Where no scheduler can be run, the test ends here without having checked anything; the other
    // tests with a real spooler begin the same way.
    if (!CupsScheduler::CanRun())
        return;
    CupsScheduler scheduler;
    // The queue that exists is the default one. It would take the job if the program fell back on
    // it, which the job count below then shows. The second argument says that the queue can print
    // on both sides.
    QVERIFY2(scheduler.Start() && scheduler.AddQueue(QStringLiteral("default"), true),
        qPrintable(scheduler.Error()));
    writeFile("[printing]\nprinter=Accueil\n");
    const TCommandLine commandLine = ParseCommandLine({});
    TForm1 form;
    StartWindow(form, commandLine, ReadStartSettings(commandLine));
    const TDateTime before = form.DateTimePicker1->DateTime();
    // RunHandler() stands for the press of the button in the running program, where a failure of
    // the handler has to end in a box, as the check below expects. Calling Button1Click() bare is
    // kept for tests in which printing works.
    RunHandler([&form] { form.Button1Click(); });
    QCOMPARE(env.TakeErrors(),
        QStringList { QStringLiteral("L'imprimante « Accueil » est introuvable.") });
    QCOMPARE(scheduler.JobCount(), 0);
    // Nothing was printed, so the date must stay on the week that still has to be. After a print
    // that is accepted it moves on by seven days.
    QCOMPARE(form.DateTimePicker1->DateTime(), before);
}

// Two-sided asked of a queue that cannot: each week prints one-sided, and the window says so
// once, after the job.
void TestSettings::oneSidedQueueIsToldOnce()
{
    if (!CupsScheduler::CanRun())
        return;
    CupsScheduler scheduler;
    QVERIFY2(scheduler.Start() && scheduler.AddQueue(QStringLiteral("Accueil"), false),
        qPrintable(scheduler.Error()));
    writeFile("[printing]\nprinter=Accueil\nduplex=true\n");
    const TCommandLine commandLine = ParseCommandLine({});
    TForm1 form;
    StartWindow(form, commandLine, ReadStartSettings(commandLine));
    const QString told = QStringLiteral("L'imprimante « Accueil » n'imprime pas en recto verso : "
                                        "le planning lui a été envoyé en recto seul");
    // The same print is asked for twice: the first time the notice is expected, the second time
    // nothing, although the queue has not changed.
    for (const QStringList &expected : { QStringList { told }, QStringList {} }) {
        RunHandler([&form] { form.Button1Click(); });
        QTest::qWait(50); // the notice comes once the job is over
        QCOMPARE(env.TakeErrors(), expected);
    }
    // Two jobs, one for each turn of the loop: the notice does not replace the print, and its
    // absence the second time does not mean that the job was dropped.
    QVERIFY2(scheduler.WaitForFinishedJobs(2, 60000), qPrintable(scheduler.LogTail()));
    for (const CupsScheduler::Job &job : scheduler.Jobs()) {
        QCOMPARE(job.queue, QStringLiteral("Accueil"));
        // Any other value is accepted, including none, since a job may leave out its sides when it
        // prints on one.
        QVERIFY(job.sides != QLatin1String("two-sided-long-edge"));
    }
}

void TestSettings::pausedQueueIsTold_data()
{
    // What the administrator did to the queue: "" nothing, "-" cupsdisable without a reason,
    // otherwise cupsdisable with that reason.
    QTest::addColumn<QString>("disabled");
    QTest::addColumn<QStringList>("told");
    const QString later = QStringLiteral(" : le planning lui a été envoyé et sera imprimé quand "
                                         "elle reprendra");
    QTest::newRow("running") << QString() << QStringList();
    const QString paused = QStringLiteral("L'imprimante « default » est en pause");
    QTest::newRow("paused") << QStringLiteral("-") << QStringList { paused + later };
    QTest::newRow("paused, with a reason")
        << QStringLiteral("Bourrage papier")
        << QStringList { paused + QStringLiteral(" (« Bourrage papier »)") + later };
}

// A stopped queue takes the job and prints nothing until it is resumed: the window says so
// once the job is over, for the default printer of a start without settings too.
void TestSettings::pausedQueueIsTold()
{
    QFETCH(QString, disabled);
    QFETCH(QStringList, told);
    if (!CupsScheduler::CanRun())
        return;
    CupsScheduler scheduler;
    QVERIFY2(scheduler.Start() && scheduler.AddQueue(QStringLiteral("default"), true),
        qPrintable(scheduler.Error()));
    // The "-" of the row becomes a null reason here. An empty text could not be used for that in
    // the rows, as it already stands for a queue left running.
    if (!disabled.isEmpty())
        QVERIFY2(scheduler.DisableQueue(QStringLiteral("default"),
                     disabled == QLatin1String("-") ? QString() : disabled),
            qPrintable(scheduler.Error()));
    const TCommandLine commandLine = ParseCommandLine({});
    TForm1 form;
    StartWindow(form, commandLine, ReadStartSettings(commandLine));
    const TDateTime before = form.DateTimePicker1->DateTime();
    RunHandler([&form] { form.Button1Click(); });
    QTest::qWait(50); // the notice comes once the job is over
    QCOMPARE(env.TakeErrors(), told);
    // Taken all the same: the date moves on, and the job waits in the queue.
    QCOMPARE(form.DateTimePicker1->DateTime(), before + 7);
    // With the queue running, the job must come to its end. With the queue paused there is no end
    // to wait for, so the list is read directly and must hold one job that is not finished.
    if (disabled.isEmpty()) {
        QVERIFY2(scheduler.WaitForFinishedJobs(1, 60000), qPrintable(scheduler.LogTail()));
        QVERIFY(scheduler.Jobs().value(0).completed);
    } else {
        const QList<CupsScheduler::Job> jobs = scheduler.Jobs();
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().queue, QStringLiteral("default"));
        QVERIFY(!jobs.first().finished);
    }
}

// Ctrl+, opens the dialog; every value is set from the keyboard; Enter saves, and the window
// takes the values at once.
void TestSettings::dialogFromTheKeyboard()
{
    TForm1 form;
    // The form is a local object, so the main form is set back to null on the last line of the
    // test, before the form is destroyed.
    Application()->SetMainForm(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const TDateTime shown = form.DateTimePicker1->DateTime();
    // From the date field, where the window puts the focus at start.
    form.DateTimePicker1->setFocus(Qt::ActiveWindowFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), form.DateTimePicker1);
    QTest::keyClick(form.DateTimePicker1, Qt::Key_Comma, Qt::ControlModifier);
    TSettingsDialog *dialog = nullptr;
    // The dialog may be made some time after the key press, so the search itself is part of the
    // condition and is repeated until a visible dialog is found.
    QTRY_VERIFY((dialog = form.findChild<TSettingsDialog *>()) && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Réglages — Tempadix"));
    // The window system activates it a moment after it is shown.
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog);
    // The first field has the focus: the slot length.
    QWidget *focus = QApplication::focusWidget();
    QCOMPARE(focus, dialog->findChildren<QComboBox *>().at(0));
    // The field holds a value already; selecting all of it first makes the typed digits replace it
    // instead of adding to it.
    QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("15"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The week table, a day after the other: first hour, opening, closing, breaks, closed.
    const auto type = [](const QString &text) {
        QWidget *field = QApplication::focusWidget();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    };
    // Each turn types one day and leaves the focus on the next day's hour box, so the loop also
    // checks the order in which Tab visits the table. Monday alone gets hours and breaks, and
    // Sunday alone is closed, with the space bar. The first hours are i + 6, from 6 on Monday to
    // 12 on Sunday.
    for (int i = 0; i < 7; ++i) {
        QWidget *spin = QApplication::focusWidget();
        // If Tab led elsewhere, the texts would go into wrong fields and the failure would show
        // much later. Checking the kind and the name of the field stops the test at the day where
        // the order broke.
        QVERIFY(qobject_cast<QSpinBox *>(spin));
        QCOMPARE(
            spin->accessibleName(), QStringLiteral("Heure de début du ") + WeekdayFrenchName(i));
        type(QString::number(i + 6));
        QTest::keyClick(spin, Qt::Key_Tab);
        if (i == 0)
            type(QStringLiteral("8:30"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (i == 0)
            type(QStringLiteral("12"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->accessibleName(),
            QStringLiteral("Pauses du ") + WeekdayFrenchName(i));
        if (i == 0)
            type(QStringLiteral("10-10h30"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (i == 6)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Alt with the underlined letter puts the focus on the field; the arrow key after it goes to
    // whatever widget then has the focus. The order of the entries matters, as one step down must
    // reach the expected one.
    QTest::keyClick(dialog, Qt::Key_Z, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // Alsace-Moselle
    // A check box's mnemonic clicks it a moment later, as a pressed button shows.
    QCheckBox *names = nullptr;
    QCheckBox *duplex = nullptr;
    // The week table has check boxes of its own, one for each day, so the two that are needed are
    // found by their labels.
    for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
        if (box->text().startsWith(QStringLiteral("&Noms")))
            names = box;
        else if (box->text().startsWith(QStringLiteral("Recto")))
            duplex = box;
    }
    QVERIFY(names && duplex);
    QTest::keyClick(dialog, Qt::Key_A, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // zone A, after "Aucune"
    QTest::keyClick(dialog, Qt::Key_N, Qt::AltModifier); // holiday names on
    QTRY_VERIFY(names->isChecked());
    QTest::keyClick(dialog, Qt::Key_S, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // ISO 8601
    // From the printer's own default to two-sided.
    QCOMPARE(duplex->checkState(), Qt::PartiallyChecked);
    // A box with three states goes from partly checked to checked at a click, so one press is
    // enough to ask for two sides.
    QTest::keyClick(dialog, Qt::Key_V, Qt::AltModifier);
    QTRY_COMPARE(duplex->checkState(), Qt::Checked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!dialog || !dialog->isVisible());

    const TSettingsRead read = ReadSettings(path());
    QCOMPARE(read.Problems, QStringList());
    // What was typed comes back in the file's notation: "12" as 12:00 and 10-10h30 as 10:00-10:30.
    // Sunday's first hour 12 is saved although the day is closed, so it is not lost when the day
    // is opened again.
    QCOMPARE(describe(read.Settings),
        QStringLiteral("slot=15 hours=6,7,8,9,10,11,12 zone=alsace-moselle names=yes weeks=iso "
                       "printer= duplex=yes opening=lun=8:30-12:00 breaks=lun=10:00-10:30 "
                       "closed=dim school-zone=A"));
    QCOMPARE(form.ComboBox1->Text(), QStringLiteral("15"));
    // Each column's box takes its weekday's first hour: Monday's from its opening.
    const TSpinEdit *spins[7] = { form.SpinEdit1, form.SpinEdit2, form.SpinEdit3, form.SpinEdit4,
        form.SpinEdit5, form.SpinEdit6, form.SpinEdit7 };
    for (int n = 0; n < 7; ++n) {
        const int weekday = (DayOfWeek(shown + n) + 5) % 7;
        // Monday shows 8, from its opening at 8:30, and not the 6 that was typed as its first
        // hour. The other days have no opening and show theirs, for instance Thursday, weekday 3,
        // shows 9.
        QCOMPARE(spins[n]->Value(), weekday == 0 ? 8 : weekday + 6);
    }
    QCOMPARE(form.OfficeWeek[6].closed, true);
    QCOMPARE(form.Zone, THolidayZone::AlsaceMoselle);
    QCOMPARE(form.SchoolZone, TSchoolZone::A);
    QVERIFY(form.HolidayNames);
    QCOMPARE(form.WeekNumbers, TWeekNumbering::Iso);
    // Taking the new settings must not move the window to another week.
    QCOMPARE(form.DateTimePicker1->DateTime(), shown);
    Application()->SetMainForm(nullptr);
}

void TestSettings::dialogResetRemovesTheFile()
{
    writeFile(ManualExample);
    TForm1 form;
    ApplySettings(form, ReadSettings(path()).Settings);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.SettingsClick();
    TSettingsDialog *dialog = form.findChild<TSettingsDialog *>();
    QVERIFY(dialog);
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog);
    QCOMPARE(describe(*dialog->Settings()), describe(ReadSettings(path()).Settings));
    // Rétablir asks first, naming the file; Enter takes the default, Annuler: nothing goes.
    const QString question = QStringLiteral(
        "Rétablir les réglages d'origine\u00a0? Le fichier «\u00a0%1\u00a0» sera supprimé.")
                                 .arg(path());
    // Becomes null when the dialog is deleted, so the check at the end of the loop can ask about a
    // dialog that may be gone. The plain pointer may be used only as long as the reset has not
    // been confirmed.
    const QPointer<TSettingsDialog> alive(dialog);
    // The refusal comes first because it must leave file and dialog as they were, ready for the
    // second turn, which confirms and ends both.
    for (const bool confirm : { false, true }) {
        // The mnemonic clicks a moment later, and the question then waits in its own loop.
        QString asked, byDefault;
        QTimer answer;
        // The question runs an event loop of its own, and the test's next line would not be
        // reached while it is open. A timer goes on running in that loop: it looks every 10 ms for
        // the box, and answers from within once it is there.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the answer is given, so that it does not fire again while the box is
            // closing. It is also the sign the test waits for below. The texts are read before the
            // click, as long as the box is still there.
            answer.stop();
            asked = box->text();
            byDefault = box->defaultButton() ? box->defaultButton()->text() : QString();
            for (QAbstractButton *b : box->buttons()) {
                if (confirm && box->buttonRole(b) == QMessageBox::DestructiveRole)
                    b->click();
            }
            // Enter is pressed on the box itself, without naming a button, so this shows what the
            // default button does and not merely which one it is.
            if (!confirm)
                QTest::keyClick(box, Qt::Key_Return);
        });
        answer.start(10);
        // After the first question has closed, the dialog has to be the active window again, or
        // its Alt shortcut would not work in the second turn.
        dialog->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY(!answer.isActive());
        QCOMPARE(asked, question);
        QCOMPARE(byDefault, QStringLiteral("Annuler"));
        QTRY_COMPARE(QFileInfo::exists(path()), !confirm);
        QTRY_COMPARE(alive && alive->isVisible(), !confirm); // closed, and gone, once done
    }
    QTRY_VERIFY(!QFileInfo::exists(path()));
    // The window must follow the reset at once: the manual's example had given it 15 minutes, 9
    // o'clock, a zone, holiday names and ISO weeks.
    QCOMPARE(form.ComboBox1->Text(), QStringLiteral("20"));
    QCOMPARE(form.SpinEdit1->Value(), 8);
    QCOMPARE(form.Zone, THolidayZone::None);
    QVERIFY(!form.HolidayNames);
    QCOMPARE(form.WeekNumbers, TWeekNumbering::Tempadix);
}

void TestSettings::dialogRefusesBadValues_data()
{
    // Fields by their accessible names: "=" gives a text, "x" checks a box.
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");

    QTest::newRow("slot 0") << QStringList { "Durée d'un rendez-vous, en minutes=0" }
                            << "« 0 » n'est pas une durée de rendez-vous correcte"
                            << "Durée d'un rendez-vous, en minutes";
    // The focus expected is on the field that is missing, not on the one that was filled in, so
    // that the user can type right away.
    QTest::newRow("opening without closing")
        << QStringList { "Ouverture du lundi=8" } << "Il manque l'heure de fermeture du lundi."
        << "Fermeture du lundi";
    QTest::newRow("not a time") << QStringList { "Ouverture du mardi=8h75",
        "Fermeture du mardi=12" }
                                << "Heures d'ouverture du mardi : « 8h75 » n'est pas une heure"
                                << "Ouverture du mardi";
    QTest::newRow("closing before opening")
        << QStringList { "Ouverture du mercredi=14", "Fermeture du mercredi=9" }
        << "« 14-9 » finit avant de commencer"
        << "Ouverture du mercredi";
    QTest::newRow("overlapping breaks")
        << QStringList { "Pauses du jeudi=12-13+12:30-14" }
        << "Pauses du jeudi : les pauses 12:00-13:00 et 12:30-14:00 du jeudi se chevauchent"
        << "Pauses du jeudi";
    QTest::newRow("a break after closing")
        << QStringList { "Ouverture du vendredi=8", "Fermeture du vendredi=12",
               "Pauses du vendredi=13-14" }
        << "La pause 13:00-14:00 du vendredi sort des heures d'ouverture (8:00-12:00)."
        << "Pauses du vendredi";
}

// A refused value keeps the dialog open, says why under the fields and puts the focus on it;
// nothing is saved.
void TestSettings::dialogRefusesBadValues()
{
    QFETCH(QStringList, edits);
    QFETCH(QString, message);
    QFETCH(QString, focus);

    TSettingsDialog dialog(TOfficeSettings {});
    bool saved = false;
    // Stands in for the real saving and only notes that it was called. A refused value must be
    // stopped before that point.
    dialog.OnSave = [&saved](const TOfficeSettings &, const TOfficeSettings &) {
        saved = true;
        return QString();
    };
    dialog.show();
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == &dialog);
    // Finds a field by the name that screen readers are given, which the rows use too. It returns
    // null when there is none, and the callers check this so that a renamed field is reported by
    // its name.
    const auto field = [&dialog](const QString &name) -> QWidget * {
        for (QWidget *w : dialog.findChildren<QWidget *>()) {
            if (w->accessibleName() == name)
                return w;
        }
        return nullptr;
    };
    for (const QString &edit : edits) {
        if (edit.endsWith(u'x')) {
            auto *box = qobject_cast<QCheckBox *>(field(edit.chopped(1)));
            QVERIFY2(box, qPrintable(edit));
            box->setChecked(true);
            continue;
        }
        // The name is what comes before the first "=", and the text is all that follows it,
        // further "=" signs included.
        const QString name = edit.section(u'=', 0, 0);
        const QString text = edit.section(u'=', 1);
        QWidget *w = field(name);
        QVERIFY2(w, qPrintable(name));
        // The slot is an editable list and the other fields in these rows are plain text fields,
        // so the text is set in one of two ways.
        if (auto *list = qobject_cast<QComboBox *>(w))
            list->setCurrentText(text);
        else
            qobject_cast<QLineEdit *>(w)->setText(text);
    }
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(!saved);
    QVERIFY(dialog.isVisible());
    QVERIFY(!QFileInfo::exists(path()));
    bool shown = false;
    // Any visible label may carry the message, so the test does not depend on which one does. The
    // expected text goes through FrenchSpacing() because the dialog shows it that way, and the
    // plain blanks typed in the rows would not match.
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        shown = shown || (label->isVisible() && label->text().contains(FrenchSpacing(message)));
    QVERIFY2(shown, qPrintable(message));
    QTRY_COMPARE(QApplication::focusWidget(), field(focus));
}

void TestSettings::sidesChoiceHasThreeStates_data()
{
    QTest::addColumn<std::optional<bool>>("duplex");
    QTest::addColumn<int>("state"); // the dialog's box
    // The partly checked state stands for the missing choice. If it were saved as unchecked,
    // opening the dialog and pressing Enter would turn "the printer's default" into "one side".
    QTest::newRow("the printer's default") << std::optional<bool>() << int(Qt::PartiallyChecked);
    QTest::newRow("two-sided") << std::optional<bool>(true) << int(Qt::Checked);
    QTest::newRow("one-sided") << std::optional<bool>(false) << int(Qt::Unchecked);
}

// Each choice goes through the file and the dialog as it is: one side is not "no choice".
void TestSettings::sidesChoiceHasThreeStates()
{
    QFETCH(std::optional<bool>, duplex);
    QFETCH(int, state);
    TOfficeSettings s;
    s.Duplex = duplex;
    WriteSettings(path(), s);
    const TSettingsRead read = ReadSettings(path());
    QCOMPARE(read.Problems, QStringList());
    QCOMPARE(read.Settings.Duplex, duplex);
    TSettingsDialog dialog(read.Settings);
    // The box for the sides is the last check box made in the dialog. Nothing is changed in it
    // here: the dialog must give back exactly what it was opened with.
    QCheckBox *box = dialog.findChildren<QCheckBox *>().last();
    QCOMPARE(int(box->checkState()), state);
    QCOMPARE(dialog.Settings()->Duplex, duplex);
}

// The printer is chosen among the spooler's queues, from the keyboard.
void TestSettings::dialogListsTheQueues()
{
    if (!CupsScheduler::CanRun())
        return;
    CupsScheduler scheduler;
    QVERIFY2(scheduler.Start() && scheduler.AddQueue(QStringLiteral("Etage"), true)
            && scheduler.AddQueue(QStringLiteral("Accueil"), false),
        qPrintable(scheduler.Error()));
    TOfficeSettings saved;
    saved.PrinterName = QStringLiteral("Ancienne"); // saved, gone since: still shown
    TSettingsDialog dialog(saved);
    dialog.show();
    QComboBox *printer = dialog.findChildren<QComboBox *>().last();
    // Read afresh at each try, since the queues are added to the list only when the spooler has
    // answered.
    const auto items = [printer] {
        QStringList texts;
        for (int i = 0; i < printer->count(); ++i)
            texts << printer->itemText(i);
        return texts;
    };
    // The system's default comes first, then the saved name that no longer exists, then the queues
    // in alphabetical order: Etage was added before Accueil and yet comes after it. The key
    // presses below depend on this order.
    QTRY_COMPARE(items(),
        (QStringList { "Imprimante par défaut du système", "Ancienne", "Accueil", "Etage" }));
    QCOMPARE(printer->currentText(), QStringLiteral("Ancienne"));
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == &dialog);
    QTest::keyClick(&dialog, Qt::Key_I, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), printer);
    QTest::keyClick(printer, Qt::Key_Down);
    // One step down from Ancienne, the third entry. Home then goes to the first entry, whose
    // printer name is empty: the text shown for the system's default is not saved as a name.
    QCOMPARE(dialog.Settings()->PrinterName, QStringLiteral("Accueil"));
    QTest::keyClick(printer, Qt::Key_Home);
    QCOMPARE(dialog.Settings()->PrinterName, QString());
}

// The listing waits for the spooler within a bound, while the dialog takes the user's keys.
void TestSettings::dialogStaysUsableWhileTheSpoolerIsSilent()
{
    if (!CupsScheduler::CanRun())
        return;
    CupsScheduler scheduler;
    QVERIFY2(scheduler.Start() && scheduler.AddQueue(QStringLiteral("Accueil"), true),
        qPrintable(scheduler.Error()));
    QVERIFY(scheduler.Pause());
    TSettingsDialog dialog(TOfficeSettings {});
    // The wait has to outlast the 500 ms of the timer below, so that the click falls within it,
    // and still be short enough for the test to see it end.
    dialog.QueueTimeout = 1500;
    QCheckBox *names = nullptr;
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>()) {
        if (box->text().startsWith(QStringLiteral("&Noms")))
            names = box;
    }
    QVERIFY(names);
    auto *note = dialog.findChild<QLabel *>(QStringLiteral("printerNote"));
    QVERIFY(note);
    bool clickedDuringTheWait = false;
    // Runs while the dialog waits for the spooler.
    QTimer::singleShot(500, &dialog, [&] {
        // The note's text at this very moment proves that the listing was still going on when the
        // click came. A click after its end would pass without showing anything.
        clickedDuringTheWait = note->text() == QStringLiteral("Recherche des imprimantes…");
        QTest::mouseClick(names, Qt::LeftButton);
    });
    dialog.show();
    QTRY_VERIFY(clickedDuringTheWait);
    QVERIFY(names->isChecked());
    QTRY_VERIFY2(note->text().startsWith(QStringLiteral("Les imprimantes n'ont pas pu être "
                                                        "listées")),
        qPrintable(note->text()));
    // The scheduler is woken before its object goes out of scope at the end of the test.
    QVERIFY(scheduler.Resume());
}

void TestSettings::dialogNotesLeaveTheBoxesClear_data()
{
    QTest::addColumn<bool>("moduleMissing");
    QTest::addColumn<QString>("slot"); // typed, then saved; empty: not saved
    QTest::newRow("the printer module missing") << true << "";
    QTest::newRow("a refused slot") << false << "0";
    QTest::newRow("both") << true << "0";
}

// A note of several lines pushes the boxes below it down, the window growing for it, instead
// of being drawn over them.
void TestSettings::dialogNotesLeaveTheBoxesClear()
{
    QFETCH(bool, moduleMissing);
    QFETCH(QString, slot);
    if (moduleMissing)
        SetLinkedSpooler(nullptr);
    // A guard, because a failed check returns from the middle of the test: the linked spooler is
    // put back in any case, and the tests that follow can list and print again.
    const auto relink = qScopeGuard([] { SetLinkedSpooler(&LinkedSpooler()); });
    TSettingsDialog dialog(TOfficeSettings {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *note = dialog.findChild<QLabel *>(QStringLiteral("printerNote"));
    // The note appears in both cases. Without the module nothing can be asked, and with it the
    // server that init() names does not exist, so the listing fails at once.
    QTRY_VERIFY(note->text().startsWith(QStringLiteral("Les imprimantes n'ont pas pu")));
    if (moduleMissing)
        QVERIFY2(note->text().contains(QLatin1String(SpoolerModuleFile)), qPrintable(note->text()));
    if (!slot.isEmpty()) {
        dialog.findChildren<QComboBox *>().at(0)->setCurrentText(slot);
        QTest::keyClick(&dialog, Qt::Key_Return);
    }
    // Lets the layout take in the new texts before anything is measured; until then the positions
    // are those from before the notes.
    QCoreApplication::processEvents();
    QVERIFY(dialog.isVisible());

    QList<QWidget *> shown;
    // Only direct children are compared with one another: a widget inside another one covers it by
    // nature.
    for (QWidget *w : dialog.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // The screen readers' notification takes no room on the screen.
        if (w->isVisible() && !w->isWindow() && !w->size().isEmpty())
            shown << w;
    }
    for (QWidget *w : shown) {
        QVERIFY2(dialog.rect().contains(w->geometry()), qPrintable(w->objectName()));
        // A wrapped label can lie within the dialog and still have its last lines cut off. Its
        // height is therefore compared with the height its text needs at its present width.
        if (auto *label = qobject_cast<QLabel *>(w); label && label->wordWrap())
            QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                qPrintable(label->text()));
        for (QWidget *other : shown) {
            if (other != w)
                QVERIFY2(!w->geometry().intersects(other->geometry()),
                    qPrintable(
                        QStringLiteral("%1 %2 over %3 %4")
                            .arg(QLatin1String(w->metaObject()->className()), w->objectName(),
                                QLatin1String(other->metaObject()->className()),
                                other->objectName())));
        }
    }
}

namespace {

// The first widget with that accessible name, or null. The names must therefore be unique within
// the dialog, as they are for a person who finds the fields by them.
QWidget *namedField(QWidget *dialog, const QString &name)
{
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (w->accessibleName() == name)
            return w;
    }
    return nullptr;
}

} // namespace

void TestSettings::refusalInSightInASmallDialog_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::newRow("the week's last row") << "Pauses du dimanche"
                                         << "12-13+12:30-14";
    QTest::newRow("the first field") << "Durée d'un rendez-vous, en minutes"
                                     << "0";
}

// In a dialog too small for its fields, scrolled to its end, a refused value's message and its
// field are both in sight.
void TestSettings::refusalInSightInASmallDialog()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    TSettingsDialog dialog(TOfficeSettings {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The height is forced well below what the fields need, and the test waits until the scroll
    // bar has a range before it goes on.
    dialog.resize(dialog.minimumSizeHint().width(), 300);
    auto *scroll = dialog.findChild<QScrollArea *>(QStringLiteral("settingsScroll"));
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    // Starts half-way down, so the dialog has to bring the refused field into view by itself, be
    // it the first one or one in the table's last row.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    QWidget *w = namedField(&dialog, field);
    QVERIFY(w);
    if (auto *list = qobject_cast<QComboBox *>(w))
        list->setCurrentText(text);
    else
        qobject_cast<QLineEdit *>(w)->setText(text);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    auto *message = dialog.findChild<QLabel *>(QStringLiteral("refusal"));
    QVERIFY(message && message->isVisible());
    QVERIFY(!message->text().isEmpty());
    // The label's place is turned into the dialog's coordinates, since geometry() would only give
    // it within its parent.
    const QRect seen(message->mapTo(&dialog, QPoint()), message->size());
    QVERIFY2(dialog.rect().contains(seen),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(seen.x())
                       .arg(seen.y())
                       .arg(seen.width())
                       .arg(seen.height())));
    QVERIFY(message->height() >= message->heightForWidth(message->width()));
    // The field is measured against the viewport and not the dialog: what matters is the part of
    // the scrolled contents that can be seen. Both its top and its bottom must be inside, so a
    // field half cut off fails.
    const QRect place(w->mapTo(scroll->viewport(), QPoint()), w->size());
    QVERIFY(place.top() >= 0 && place.bottom() <= scroll->viewport()->rect().bottom());
}

void TestSettings::wheelChangesOnlyTheFocusedField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("focused");
    QTest::newRow("school zone, unfocused") << "Zone des vacances scolaires" << false;
    QTest::newRow("school zone, focused") << "Zone des vacances scolaires" << true;
    QTest::newRow("hour box, unfocused") << "Heure de début du jeudi" << false;
    QTest::newRow("hour box, focused") << "Heure de début du jeudi" << true;
    QTest::newRow("slot, unfocused") << "Durée d'un rendez-vous, en minutes" << false;
}

// Scrolling the dialog with the wheel over a list or an hour box leaves it as it was and
// scrolls on; the wheel changes only the field the keyboard is in.
void TestSettings::wheelChangesOnlyTheFocusedField()
{
    QFETCH(QString, field);
    QFETCH(bool, focused);
    TSettingsDialog dialog(TOfficeSettings {});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.resize(dialog.minimumSizeHint().width(), 300);
    QWidget *w = namedField(&dialog, field);
    QVERIFY(w);
    auto *scroll = dialog.findChild<QScrollArea *>(QStringLiteral("settingsScroll"));
    QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
    scroll->ensureWidgetVisible(w);
    // In the unfocused rows the focus is moved away on purpose. The dialog opens with it in the
    // slot's list, which would make the row about that very field wrong.
    if (focused)
        w->setFocus();
    else
        dialog.findChildren<QCheckBox *>().last()->setFocus();
    QCoreApplication::processEvents();
    // Lists and hour boxes are read through one function, so the same comparison serves both kinds
    // of field.
    const auto value = [w] {
        if (auto *list = qobject_cast<QComboBox *>(w))
            return list->currentText();
        return qobject_cast<QSpinBox *>(w)->text();
    };
    const QString before = value();
    // The event needs the position twice, within the widget and on the screen. A delta of -120 is
    // one notch of an ordinary wheel, and both kinds of field have room to move that way: the list
    // stands at its first entry and the hour at 8.
    const QPoint at = w->rect().center();
    // Towards the user: down the list, down the window.
    QWheelEvent wheel(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    // The value must change exactly when the field had the focus. The next check makes sure that
    // the wheel does not bring the focus along, as a second notch would then change the field.
    QCOMPARE(value() != before, focused);
    QCOMPARE(w->hasFocus(), focused);
    // Left to the field's parents: the scroll area scrolls.
    QCOMPARE(wheel.isAccepted(), focused);
}

// Fermé greys the day's hours and breaks, which are then not read; unchecked, they are back.
void TestSettings::closedDayGreysItsHours()
{
    // The dialog is not shown at all: texts, enabled states and Settings() work without a window,
    // so there is nothing to wait for.
    TSettingsDialog dialog(TOfficeSettings {});
    qobject_cast<QLineEdit *>(namedField(&dialog, QStringLiteral("Ouverture du samedi")))
        ->setText(QStringLiteral("9:00"));
    qobject_cast<QLineEdit *>(namedField(&dialog, QStringLiteral("Fermeture du samedi")))
        ->setText(QStringLiteral("12:00"));
    auto *closed
        = qobject_cast<QCheckBox *>(namedField(&dialog, QStringLiteral("Fermé le samedi")));
    const QStringList hours { "Ouverture du samedi", "Fermeture du samedi", "Pauses du samedi" };
    // Checked first, then unchecked, with the texts typed only once before. The second turn thus
    // shows that greying the fields did not erase them.
    for (bool shut : { true, false }) {
        closed->setChecked(shut);
        for (const QString &name : hours)
            QCOMPARE(namedField(&dialog, name)->isEnabled(), !shut);
        // Friday's field stands for the other days, which must not follow Saturday's box.
        QVERIFY(namedField(&dialog, QStringLiteral("Ouverture du vendredi"))->isEnabled());
        const auto settings = dialog.Settings();
        QVERIFY(settings);
        // Day 5 is Saturday, counted from Monday as 0. The opening must be missing while the day
        // is closed, even though both texts are still in their fields, so the two never contradict
        // each other in the file.
        QCOMPARE(settings->Week[5].closed, shut);
        QCOMPARE(settings->Week[5].opening.has_value(), !shut);
    }
}

void TestSettings::breaksHintFollowsTheDay_data()
{
    QTest::addColumn<QString>("opens");
    QTest::addColumn<QString>("closes");
    QTest::addColumn<int>("firstHour");
    QTest::addColumn<QString>("hint");
    QTest::newRow("the plain column") << ""
                                      << "" << 8 << "12 h et 13 h";
    QTest::newRow("a plain column from noon") << ""
                                              << "" << 12 << "12 h et 13 h";
    QTest::newRow("a whole day") << "8:00"
                                 << "19:00" << 8 << "12 h et 13 h";
    // An hour is named only if the day reaches into it. Closing at 12:00 leaves out both, closing
    // at 13:00 keeps 12 h alone, and opening at 13:00 keeps 13 h alone.
    QTest::newRow("a morning") << "9:00"
                               << "12:00" << 8 << "aucune";
    QTest::newRow("a morning to 13:00") << "8:00"
                                        << "13:00" << 8 << "12 h";
    QTest::newRow("an afternoon") << "13:00"
                                  << "19:00" << 8 << "13 h";
    QTest::newRow("an evening") << "15:00"
                                << "20:00" << 8 << "aucune";
    // With an opening but no closing the day cannot be worked out yet, and the hint stays as for a
    // plain column instead of changing at each key.
    QTest::newRow("hours not read yet") << "9"
                                        << "" << 8 << "12 h et 13 h";
}

// An empty breaks field shades the rows of 12 h and 13 h the day has: its hint names those
// only, and a morning is not shown a lunch.
void TestSettings::breaksHintFollowsTheDay()
{
    QFETCH(QString, opens);
    QFETCH(QString, closes);
    QFETCH(int, firstHour);
    QFETCH(QString, hint);
    TSettingsDialog dialog(TOfficeSettings {});
    // The first hour is set before the two times; the hint is read after the last change, so it
    // has to follow each of the three fields as it is edited.
    qobject_cast<QSpinBox *>(namedField(&dialog, QStringLiteral("Heure de début du samedi")))
        ->setValue(firstHour);
    qobject_cast<QLineEdit *>(namedField(&dialog, QStringLiteral("Ouverture du samedi")))
        ->setText(opens);
    qobject_cast<QLineEdit *>(namedField(&dialog, QStringLiteral("Fermeture du samedi")))
        ->setText(closes);
    auto *breaks
        = qobject_cast<QLineEdit *>(namedField(&dialog, QStringLiteral("Pauses du samedi")));
    QCOMPARE(breaks->placeholderText(), hint);
    // The tooltip is held to the same rule: it may speak of both lunch hours only when the hint
    // names both.
    QCOMPARE(breaks->toolTip().contains(QStringLiteral("12 h et de 13 h")),
        hint == QLatin1String("12 h et 13 h"));
}

void TestSettings::dialogFitsTheScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("points"); // the program's font; 0: as it is
    QTest::addColumn<bool>("scrolls");
    // The screens of screens-1600x1200-1366x768.json, where the suite runs a second time.
    QTest::newRow("1600x1200") << "screen-1600x1200" << 0 << false;
    // The four rows differ in the room and in the size of the type, and only the small screen with
    // large type is expected to scroll.
    QTest::newRow("1366x768") << "screen-1366x768" << 0 << false;
    QTest::newRow("1600x1200 at 20 pt") << "screen-1600x1200" << 20 << false;
    QTest::newRow("1366x768 at 20 pt") << "screen-1366x768" << 20 << true;
}

// The dialog opens at the size of its fields, within the screen's free area: on a large screen
// nothing scrolls, on a small one it fills the height and scrolls.
void TestSettings::dialogFitsTheScreen()
{
    QFETCH(QString, screen);
    QFETCH(int, points);
    QFETCH(bool, scrolls);
    QScreen *on = nullptr;
    for (QScreen *s : QGuiApplication::screens()) {
        if (s->name() == screen)
            on = s;
    }
    // An ordinary run has no screens of these names and skips the rows; they count only when the
    // suite is run on the two screens.
    if (!on)
        QSKIP("run on the two screens of screens-1600x1200-1366x768.json");
    const QFont font = QApplication::font();
    // The font belongs to the whole program, so it is put back by a guard even if a check fails.
    // The lambda holds its own copy of the font it restores.
    const auto restore = qScopeGuard([font] { QApplication::setFont(font); });
    if (points) {
        // Set before the dialog is made, so that its fields are measured with the large type from
        // the beginning.
        QFont large = font;
        large.setPointSize(points);
        QApplication::setFont(large);
    }
    TSettingsDialog dialog(TOfficeSettings {});
    // Screen and position are both given before show(), because the opening size is bounded by the
    // free area of the screen the dialog opens on.
    dialog.setScreen(on);
    dialog.move(on->availableGeometry().topLeft());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.screen(), on);
    const QSize room = on->availableSize();
    QVERIFY2(dialog.width() <= room.width() && dialog.height() <= room.height(),
        qPrintable(QStringLiteral("%1x%2").arg(dialog.width()).arg(dialog.height())));
    auto *scroll = dialog.findChild<QScrollArea *>(QStringLiteral("settingsScroll"));
    QCoreApplication::processEvents();
    QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);
    // Scrolling sideways is not accepted in any row, not even where the height has to scroll.
    QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
    // A dialog that scrolls should at least use the room there is, so it must take more than nine
    // tenths of the free height.
    if (scrolls)
        QVERIFY(dialog.height() > room.height() * 0.9);
}

// Supplies main() with a QApplication, which widgets need. The class is declared in a .cpp file,
// so the code that moc makes for Q_OBJECT has to be included after it, by the line below.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
