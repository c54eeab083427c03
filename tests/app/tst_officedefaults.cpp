// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "form1.h"
#include "officesettings.h"
#include "settingsdialog.h"
#include "sysutils.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <cups/cups.h>
#include <unistd.h>

namespace {

// The values that differ between the rows, in one line.
QString describe(const TOfficeSettings &s)
{
    // Duplex has three states: the first test asks whether a value is set at all, the second which
    // one. Unset gives "duplex=", false gives "duplex=no". Calendars are joined with a bar because
    // a calendar's path may itself contain a comma.
    QString text = QStringLiteral("slot=%1 hours=%2 zone=%3 duplex=%4 calendar=%5")
                       .arg(s.Slot, FirstHoursText(s.FirstHours), HolidayZoneName(s.Zone),
                           !s.Duplex       ? QString()
                               : *s.Duplex ? QStringLiteral("yes")
                                           : QStringLiteral("no"),
                           s.Calendars.join(u'|'));
    // Opening hours and breaks appear only when there are some, so rows that don't concern them
    // can leave them out of the expected text.
    if (const QString opening = FormatOpening(s.Week); !opening.isEmpty())
        text += QStringLiteral(" opening=") + opening;
    if (const QString breaks = FormatBreaks(s.Week); !breaks.isEmpty())
        text += QStringLiteral(" breaks=") + breaks;
    return text;
}

// What describe() gives when neither file sets a usable value.
const QString Builtin = QStringLiteral("slot=20 hours=8 zone= duplex= calendar=");
// The keys expected to be locked when the whole planning group is. The test compares complete
// lists, so a key added to that group in the program has to be added here too; the order is free,
// as both sides are sorted.
const QStringList PlanningKeys = { "planning/slot", "planning/hours", "planning/zone",
    "planning/holiday-names", "planning/week-numbers", "planning/opening", "planning/breaks",
    "planning/closed", "planning/school-zone", "planning/calendar", "planning/calendar-details" };

// A file that cannot be opened gives the same empty result as an empty file, so the tests compare
// it with content that is not empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The office's defaults in a system file under each user's file, and the keys it locks.
class TestOfficeDefaults : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsBothFiles_data();
    void readsBothFiles();
    void firstFolderWithAFileWins_data();
    void firstFolderWithAFileWins();
    void unreadableSystemFile_data();
    void unreadableSystemFile();
    void lockedOptionsAreDropped_data();
    void lockedOptionsAreDropped();
    void saveNeverWritesALockedKey();
    void dialogShowsLockedFieldsReadOnly();
    void resetReturnsToTheOfficeValues();

private:
    // Collects the errors the program reports; cleanup() checks that none is left.
    TestEnvironment env;
    // Held by pointer so that init() can swap in a new folder. The old QTemporaryDir then deletes
    // its folder with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // "home" must stay the folder that init() puts into XDG_CONFIG_HOME, or the program would look
    // elsewhere than the tests write.
    QString userPath() const
    {
        return m_dir->filePath(QStringLiteral("home/tempadix/tempadix.conf"));
    }
    // The default folder is the one init() puts into XDG_CONFIG_DIRS. A test that sets its own
    // list of folders passes their names instead.
    QString systemPath(const QString &folder = QStringLiteral("xdg")) const
    {
        return m_dir->filePath(folder + QStringLiteral("/tempadix/tempadix.conf"));
    }
    // Creates missing parent folders first. A failed check returns from this helper alone: the
    // test is marked as failed, but its remaining lines still run. The file is flushed and closed
    // when the QFile goes out of scope, so a reader called next finds the full content.
    void write(const QString &path, const QByteArray &content)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
};

void TestOfficeDefaults::init()
{
    // A fresh folder per case: QSettings keeps what it read of a file by its name.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Both lookups are led into the temporary folder, so the settings of whoever runs the tests
    // are neither read nor changed.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("home"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_dir->filePath(QStringLiteral("xdg"))));
    // No spooler here: the dialog's listing fails at once instead of asking the machine's.
    qputenv("CUPS_SERVER", QFile::encodeName(m_dir->filePath(QStringLiteral("no-scheduler.sock"))));
    // CUPS remembers the server name once it has looked it up. Passing null drops that, so the
    // variable set above takes effect even after an earlier use.
    cupsSetServer(nullptr);
}

void TestOfficeDefaults::cleanup()
{
    SetPrinter(nullptr);
    // No test in this class takes errors itself, so an error reported at any point during a test
    // makes it fail here.
    QCOMPARE(env.TakeErrors(), QStringList());
}

void TestOfficeDefaults::readsBothFiles_data()
{
    QTest::addColumn<QByteArray>("system"); // null: none
    QTest::addColumn<QByteArray>("user"); // null: none
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("locked");
    QTest::addColumn<QStringList>("problems"); // what the warning names

    // A zone may be given as a number: 57 reads back as alsace-moselle.
    QTest::newRow("the office's value where the user has none")
        << QByteArray("[planning]\nslot=30\nzone=57\n") << QByteArray()
        << "slot=30 hours=8 zone=alsace-moselle duplex= calendar=" << QStringList()
        << QStringList();
    // The user's file replaces single keys, not whole groups: slot=15 wins over 30, while the zone
    // it doesn't mention stays the office's.
    QTest::newRow("the user's value over the office's, key by key")
        << QByteArray("[planning]\nslot=30\nzone=57\n") << QByteArray("[planning]\nslot=15\n")
        << "slot=15 hours=8 zone=alsace-moselle duplex= calendar=" << QStringList()
        << QStringList();
    QTest::newRow("no system file: the user's file as always")
        << QByteArray() << QByteArray("[planning]\nslot=15\n")
        << "slot=15 hours=8 zone= duplex= calendar=" << QStringList() << QStringList();
    // The empty "zone=" in the user's file counts as a choice and clears the office's 57. The slot
    // stays 30, and its double entry raises no warning because the key is ignored.
    QTest::newRow("a locked key: the user's value ignored, unsaid, even given twice")
        << QByteArray("[planning]\nslot[$i]=30\nzone=57\n")
        << QByteArray("[planning]\nslot=15\nslot=10\nzone=\n")
        << "slot=30 hours=8 zone= duplex= calendar=" << QStringList { "planning/slot" }
        << QStringList();
    QTest::newRow("a locked key with blanks around its mark")
        << QByteArray("[printing]\nduplex[$i] = true\n") << QByteArray("[printing]\nduplex=false\n")
        << "slot=20 hours=8 zone= duplex=yes calendar=" << QStringList { "printing/duplex" }
        << QStringList();
    // A key the office leaves unset in a locked group is locked at its built-in value.
    QTest::newRow("a locked group")
        << QByteArray("[planning][$i]\nslot=30\n[printing]\nduplex=true\n")
        << QByteArray("[planning]\nslot=15\nhours=9\n[printing]\nduplex=false\n")
        << "slot=30 hours=8 zone= duplex=no calendar=" << PlanningKeys << QStringList();
    // The lock also reaches keys the office's file doesn't mention: the user's slot=15 loses to
    // the built-in 20.
    QTest::newRow("the whole file locked")
        << QByteArray("[$i]\n[printing]\nduplex=true\n")
        << QByteArray("[planning]\nslot=15\n[printing]\nduplex=false\n")
        << "slot=20 hours=8 zone= duplex=yes calendar="
        << PlanningKeys + QStringList { "printing/printer", "printing/duplex" } << QStringList();
    // The text after an unquoted semicolon is dropped from both values and group headers. The zone
    // carries no mark, so the user's empty value clears it, while the calendar stays because the
    // user sets none.
    QTest::newRow("the manual's example, comments after the marks")
        << QByteArray("[planning]\n"
                      "slot[$i]=20              ; imposée à tous les postes\n"
                      "zone=alsace-moselle      ; proposée\n"
                      "calendar=\"/srv/cabinet/agenda.ics\"\n"
                      "[printing][$i]           ; imprimante et recto verso imposés\n"
                      "printer=Accueil\n"
                      "duplex=true\n")
        << QByteArray("[planning]\nslot=15\nzone=\n[printing]\nduplex=false\n")
        << "slot=20 hours=8 zone= duplex=yes calendar=/srv/cabinet/agenda.ics"
        << QStringList { "planning/slot", "printing/printer", "printing/duplex" } << QStringList();
    // The user's breaks would win over the day's opening hours: not over locked ones.
    QTest::newRow("a day whose user values contradict the office's locked ones keeps the office's")
        << QByteArray("[planning]\nopening[$i]=lun-ven=8:00-12:00\n")
        << QByteArray("[planning]\nbreaks=lun=14:00-15:00,mar=9:00-9:30\n")
        << "slot=20 hours=8 zone= duplex= calendar= opening=lun-ven=8:00-12:00 "
           "breaks=mar=9:00-9:30"
        << QStringList { "planning/opening" }
        << QStringList {
               "le lundi contredit les réglages fixés par le cabinet et garde les siens"
           };
    // A line that begins with a semicolon is a comment, and inside quotes the mark, the equals
    // sign and the semicolon are plain characters. So the user's slot=15 counts and the path is
    // kept whole.
    QTest::newRow("a mark in a comment or a quoted value locks nothing")
        << QByteArray("; slot[$i]=30\n[planning]\ncalendar=\"/srv/a[$i]=b;c.ics\"\n")
        << QByteArray("[planning]\nslot=15\n")
        << "slot=15 hours=8 zone= duplex= calendar=/srv/a[$i]=b;c.ics" << QStringList()
        << QStringList();
    // Two levels of escaping meet here: the C++ literal puts \"A\" into the file, and the reader
    // turns that into "A". The quotes around the value keep its semicolon from starting a comment.
    QTest::newRow("a locked value quoted and escaped as the user's file writes it")
        << QByteArray("[planning]\ncalendar[$i]=\"/srv/cabinet \\\"A\\\";2.ics\"\n")
        << QByteArray("[planning]\ncalendar=/home/moi.ics\n")
        << "slot=20 hours=8 zone= duplex= calendar=/srv/cabinet \"A\";2.ics"
        << QStringList { "planning/calendar" } << QStringList();
    // In the file a comma after a backslash belongs to the name, while a bare comma separates two
    // entries. The result is two calendars, the first with a comma in its path.
    QTest::newRow("a list of calendars locked")
        << QByteArray("[planning]\ncalendar[$i]=/srv/Dr Martin\\, été.ics,https://x.org/b.ics\n")
        << QByteArray("[planning]\ncalendar=/home/moi.ics\n")
        << "slot=20 hours=8 zone= duplex= calendar=/srv/Dr Martin, été.ics|https://x.org/b.ics"
        << QStringList { "planning/calendar" } << QStringList();
    // A bad value costs its own key alone: the slot falls back to 20, and zone=57 from the same
    // file still counts.
    QTest::newRow("a bad system value: the built-in default, named with the system file")
        << QByteArray("[planning]\nslot=abc\nzone=57\n") << QByteArray()
        << "slot=20 hours=8 zone=alsace-moselle duplex= calendar=" << QStringList()
        << QStringList { "Le fichier de réglages du cabinet «\u00a0%system\u00a0»",
               "[planning] slot = «\u00a0abc\u00a0»" };
    // The lock holds even though the value is refused, so the result is the built-in 20 and not
    // the user's 15.
    QTest::newRow("a bad locked system value: the built-in default, still locked")
        << QByteArray("[planning]\nslot[$i]=500\n") << QByteArray("[planning]\nslot=15\n")
        << Builtin << QStringList { "planning/slot" }
        << QStringList { "[planning] slot = «\u00a0500\u00a0»" };
    // A bad user value falls back one level, to the office's 30, and not to the built-in 20.
    QTest::newRow("a bad user value: the office's value, named with the user's file")
        << QByteArray("[planning]\nslot=30\n") << QByteArray("[planning]\nslot=abc\n")
        << "slot=30 hours=8 zone= duplex= calendar=" << QStringList()
        << QStringList { "Le fichier de réglages «\u00a0%user\u00a0» contient des erreurs\u00a0; "
                         "les réglages du cabinet les remplacent",
               "[planning] slot = «\u00a0abc\u00a0»" };
}

// Follows the program's own chain: find the system file, read it with its locks, then lay the
// user's file over it. The rows fix the merged values, the locked keys and the wording of the
// warning.
void TestOfficeDefaults::readsBothFiles()
{
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, user);
    QFETCH(QString, expected);
    QFETCH(QStringList, locked);
    QFETCH(QStringList, problems);
    // Null and empty differ: a null array means that no file is created at all.
    if (!system.isNull())
        write(systemPath(), system);
    if (!user.isNull())
        write(userPath(), user);

    const QString found = SystemSettingsFilePath();
    // When no folder has a file, the lookup gives an empty string, and ReadSystemSettings() must
    // cope with that.
    QCOMPARE(found, system.isNull() ? QString() : systemPath());
    const TSettingsRead read = ReadSettings(SettingsFilePath(), ReadSystemSettings(found));
    QCOMPARE(describe(read.Settings), expected);
    QStringList gotLocked = read.Office.Locked;
    // Sorted on both sides, since the order in which locked keys are listed is not part of what is
    // tested.
    gotLocked.sort();
    locked.sort();
    QCOMPARE(gotLocked, locked);
    const QString warning = read.Warning();
    // Taken by value because the placeholders are replaced in it. The real paths are known only at
    // run time, as init() makes a new folder for each row.
    for (QString problem : problems) {
        problem.replace(QStringLiteral("%system"), systemPath())
            .replace(QStringLiteral("%user"), userPath());
        QVERIFY2(FrenchSpacing(warning).contains(problem), qPrintable(warning));
    }
    // A row without problems demands no warning at all, so a superfluous one fails too.
    if (problems.isEmpty())
        QCOMPARE(warning, QString());
    // Read only: neither file is touched.
    if (!system.isNull())
        QCOMPARE(readAll(systemPath()), system);
}

void TestOfficeDefaults::firstFolderWithAFileWins_data()
{
    QTest::addColumn<QString>("dirs"); // XDG_CONFIG_DIRS, "%" standing for the test's folder
    QTest::addColumn<QStringList>("having"); // the folders that have a file
    QTest::addColumn<QString>("expected"); // the folder whose file is read; empty: none

    QTest::newRow("the first that has one") << "%/a:%/b:%/c" << QStringList { "b", "c" } << "b";
    QTest::newRow("the first of two that have one") << "%/a:%/b" << QStringList { "a", "b" } << "a";
    // Folder "a" does have a file and the test runs inside the temporary folder, so a lookup that
    // accepted relative entries would find it and give the wrong path.
    QTest::newRow("relative folders ignored") << "a:%/b" << QStringList { "a", "b" } << "b";
    // The two leading colons and the trailing one make empty entries, which must be passed over
    // without ending the search.
    QTest::newRow("empty entries skipped") << "::%/b:" << QStringList { "b" } << "b";
    QTest::newRow("none has one") << "%/a:%/b" << QStringList() << QString();
}

void TestOfficeDefaults::firstFolderWithAFileWins()
{
    QFETCH(QString, dirs);
    QFETCH(QStringList, having);
    QFETCH(QString, expected);
    // The folder's letter as the slot value merely makes the files differ. The test compares the
    // path found and doesn't read the content.
    for (const QString &folder : having)
        write(systemPath(folder), "[planning]\nslot=" + folder.toUtf8() + "\n");
    // With a folder /tmp/x, "%/a:%/b" becomes "/tmp/x/a:/tmp/x/b".
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dirs.replace(u'%', m_dir->path())));
    // The relative folder would be the one the test runs in.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QCOMPARE(SystemSettingsFilePath(), expected.isEmpty() ? QString() : systemPath(expected));
}

void TestOfficeDefaults::unreadableSystemFile_data()
{
    // Selects how the test makes the system file unusable.
    QTest::addColumn<QString>("kind");
    // The start of the expected message: the test uses startsWith(), so more detail may follow.
    QTest::addColumn<QString>("problem");

    QTest::newRow("a folder") << "folder"
                              << "le fichier n'a pas pu être lu (c'est un dossier)";
    QTest::newRow("too large") << "large"
                               << "le fichier est trop grand";
    QTest::newRow("no permission") << "unreadable"
                                   << "le fichier n'a pas pu être lu";
}

// Said once, ignored, and the user's own file still read: the program starts all the same.
void TestOfficeDefaults::unreadableSystemFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    if (kind == QLatin1String("folder")) {
        // Makes a folder with the file's own name, so the path exists but cannot be read as a
        // file.
        QVERIFY(QDir().mkpath(systemPath()));
    } else if (kind == QLatin1String("large")) {
        // The two valid lines take 23 bytes, so with the added line feeds the file is 23 bytes
        // over the limit. Blank lines do no harm in themselves, which leaves the size as the
        // reason for the refusal.
        write(systemPath(), "[planning]\nslot[$i]=30\n" + QByteArray(MaxSettingsFileSize, '\n'));
    } else {
        // Permission bits don't stop root, so the file would be read and the expected problem
        // would not arise.
        if (geteuid() == 0)
            QSKIP("root reads any file");
        write(systemPath(), "[planning]\nslot[$i]=30\n");
        QVERIFY(QFile::setPermissions(systemPath(), QFileDevice::WriteOwner));
    }
    write(userPath(), "[planning]\nslot=15\n");
    const TOfficeDefaults office = ReadSystemSettings(SystemSettingsFilePath());
    // The path is kept although reading failed, because the warning checked below has to name the
    // file.
    QCOMPARE(office.Path, systemPath());
    QCOMPARE(office.Problems.size(), 1);
    QVERIFY2(office.Problems.first().startsWith(problem), qPrintable(office.Problems.first()));
    // In two of the rows the file holds a lock on the slot. None of a refused file may count, so
    // the user's slot=15 applies.
    QCOMPARE(office.Locked, QStringList());
    const TSettingsRead read = ReadSettings(SettingsFilePath(), office);
    QCOMPARE(describe(read.Settings), QStringLiteral("slot=15 hours=8 zone= duplex= calendar="));
    QVERIFY(read.Warning().startsWith(
        QStringLiteral("Le fichier de réglages du cabinet « %1 »").arg(systemPath())));
}

void TestOfficeDefaults::lockedOptionsAreDropped_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("locked");
    QTest::addColumn<QStringList>("dropped"); // the options named on standard error
    QTest::addColumn<QString>("kept"); // what is left: slot, zone, printer, default printer

    // The two spaces before "no" are not a slip: the empty printer name stands between them.
    QTest::newRow("an unlocked option overrides")
        << QStringList { "--slot=15", "--zone=57" } << QStringList { "planning/hours" }
        << QStringList() << "15 alsace-moselle  no";
    QTest::newRow("a locked option is dropped, the others kept")
        << QStringList { "--slot=15", "--zone=57" } << QStringList { "planning/slot" }
        << QStringList { "--slot" } << "- alsace-moselle  no";
    // The message must repeat the spelling the user typed, although the lock is on
    // planning/calendar and printing/duplex. --print is not a setting, so it isn't dropped.
    QTest::newRow("the negative spelling is named as given")
        << QStringList { "--no-calendar", "--no-duplex", "--print" }
        << QStringList { "planning/calendar", "printing/duplex" }
        << QStringList { "--no-calendar", "--no-duplex" } << "- -  no";
    QTest::newRow("a locked printer drops both ways to choose one")
        << QStringList { "--print", "--printer=Accueil" } << QStringList { "printing/printer" }
        << QStringList { "--printer" } << "- -  no";
    QTest::newRow("a locked printer and the default printer")
        << QStringList { "--print", "--default-printer" } << QStringList { "printing/printer" }
        << QStringList { "--default-printer" } << "- -  no";
}

void TestOfficeDefaults::lockedOptionsAreDropped()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, locked);
    QFETCH(QStringList, dropped);
    QFETCH(QString, kept);
    TCommandLine commandLine = ParseCommandLine(arguments);
    // The arguments must be valid to begin with, so that what is missing afterwards was removed by
    // the lock and not by the parser.
    QCOMPARE(commandLine.UsageError, QString());
    TOfficeDefaults office;
    // The list of locked keys is all that is filled in here, so no settings file is needed.
    office.Locked = locked;
    // Changes the command line in place and returns one message for each option it removes.
    const QStringList messages = DropLockedOptions(commandLine, office);
    // The sizes are compared first because the loop uses the same index in both lists.
    QCOMPARE(messages.size(), dropped.size());
    for (qsizetype i = 0; i < dropped.size(); ++i)
        QCOMPARE(messages[i],
            QStringLiteral("L'option «\u00a0%1\u00a0» est ignorée\u00a0: ce réglage est fixé par "
                           "le cabinet.")
                .arg(dropped[i]));
    // A dash marks an option that is absent, which keeps it apart from one that was given with a
    // value.
    QCOMPARE(QStringLiteral("%1 %2 %3 %4")
                 .arg(commandLine.Slot.value_or(QStringLiteral("-")),
                     commandLine.Zone ? HolidayZoneName(*commandLine.Zone) : QStringLiteral("-"),
                     commandLine.PrinterName,
                     commandLine.DefaultPrinter ? QStringLiteral("yes") : QStringLiteral("no")),
        kept);
    // The text above shows neither calendars nor duplex, so these two are checked apart: if the
    // key is locked, the option must be gone.
    QVERIFY(!commandLine.Calendars || !locked.contains(QStringLiteral("planning/calendar")));
    QVERIFY(!commandLine.Duplex || !locked.contains(QStringLiteral("printing/duplex")));
}

// Even asked to, the save leaves a locked key as the user's file has it: the reader would
// ignore what it wrote.
void TestOfficeDefaults::saveNeverWritesALockedKey()
{
    // The comment after the value is part of the test: the user's line has to survive the save
    // byte for byte.
    const QByteArray user = "[planning]\nslot=15 ; mine\n";
    write(systemPath(), "[planning]\nslot[$i]=30\n[printing][$i]\nduplex=true\n");
    write(userPath(), user);
    const TOfficeDefaults office = ReadSystemSettings(SystemSettingsFilePath());
    // The merged values, as the dialog would show them: slot 30 and duplex on from the office, not
    // the 15 in the user's file.
    const TOfficeSettings shown = ReadSettings(userPath(), office).Settings;
    TOfficeSettings edited = shown;
    edited.Slot = QStringLiteral("45");
    edited.Duplex = false;
    edited.Zone = THolidayZone::AlsaceMoselle;
    // The save works from the difference between shown and edited. Three values differ, but slot
    // and duplex are locked, so the zone is the one line added to the file.
    const TSettingsChange change = WriteChangedSettings(userPath(), shown, edited, office);
    QCOMPARE(readAll(userPath()), user + "zone=alsace-moselle\n");
    // The result holds the values in force after the save: slot is 30 again, not the 45 that was
    // asked for.
    QCOMPARE(describe(change.Settings),
        QStringLiteral("slot=30 hours=8 zone=alsace-moselle duplex=yes calendar="));
    QCOMPARE(change.Notice(), QString());
}

void TestOfficeDefaults::dialogShowsLockedFieldsReadOnly()
{
    // Covers the cases side by side: a locked key, an office value that is merely proposed (zone),
    // a lock on one part of the week (breaks) and a whole locked group.
    write(systemPath(),
        "[planning]\nslot[$i]=30\nzone=57\nbreaks[$i]=lun-ven=12:00-14:00\n[printing][$i]\n"
        "duplex=true\n");
    write(userPath(), "[planning]\nslot=15\n");
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.SettingsClick();
    auto *dialog = form.findChild<TSettingsDialog *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QComboBox *slot = nullptr;
    QComboBox *zone = nullptr;
    QCheckBox *duplex = nullptr;
    // The widgets are found by traits a user can see, not by member names, so the test needs no
    // access to the dialog's inside.
    for (QComboBox *list : dialog->findChildren<QComboBox *>()) {
        if (list->isEditable()) // the only list one may type in
            slot = list;
        if (list->itemText(0).contains(QStringLiteral("jours fériés")))
            zone = list;
    }
    for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) {
        if (box->accessibleName().startsWith(QLatin1String("Recto verso")))
            duplex = box;
    }
    // Stops here if a trait no longer matches, before the pointers are used.
    QVERIFY(slot);
    QVERIFY(zone);
    QVERIFY(duplex);
    // The office's values shown, the locked ones greyed and said to be the office's.
    QCOMPARE(slot->currentText(), QStringLiteral("30"));
    QCOMPARE(duplex->checkState(), Qt::Checked);
    for (QWidget *field : std::initializer_list<QWidget *> { slot, duplex }) {
        QVERIFY(!field->isEnabled());
        QCOMPARE(field->toolTip(), QStringLiteral("Réglé par le cabinet"));
        QVERIFY2(field->accessibleDescription().startsWith(QStringLiteral("Réglé par le cabinet")),
            qPrintable(field->accessibleDescription()));
    }
    // The zone comes from the office's file too, but without a lock it must remain editable.
    QVERIFY(zone->isEnabled());
    // Typed fields stay in Tab's reach, read-only.
    QLineEdit *mondayBreaks = nullptr;
    // The breaks are locked for Monday to Friday as a single key; Monday's field stands for the
    // column.
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
        if (edit->accessibleName() == QStringLiteral("Pauses du lundi"))
            mondayBreaks = edit;
    }
    QVERIFY(mondayBreaks);
    QVERIFY(mondayBreaks->isReadOnly() && mondayBreaks->isEnabled());
    QCOMPARE(mondayBreaks->text(), QStringLiteral("12:00-14:00"));
    QCOMPARE(mondayBreaks->toolTip(), QStringLiteral("Réglé par le cabinet"));
    QStringList notes;
    for (QLabel *note : dialog->findChildren<QLabel *>(QStringLiteral("lockedNote"))) {
        QVERIFY(note->isVisible());
        notes << note->text();
    }
    // Sorted so that the order of the widgets in the dialog doesn't matter. The plain text comes
    // before the longer one that begins with it.
    notes.sort();
    // The slot, the week's column, the printer and the sides.
    QCOMPARE(notes,
        QStringList({ "Réglé par le cabinet", "Réglé par le cabinet", "Réglé par le cabinet",
            "Réglé par le cabinet\u00a0: pauses" }));

    // Index 0 is the entry for no zone. The save has to write it as an empty "zone=", because
    // without that line the office's 57 would apply again.
    zone->setCurrentIndex(0);
    QTest::keyClick(dialog, Qt::Key_Return);
    QTRY_VERIFY(!dialog->isVisible());
    // Only the change the user could make: the locked keys stay out of the user's file.
    QCOMPARE(readAll(userPath()), QByteArray("[planning]\nslot=15\nzone=\n"));
    // The main window keeps the locked 30 after the dialog is accepted, although the user's file
    // still says 15.
    QCOMPARE(form.ComboBox1->Text(), QStringLiteral("30"));
    QCOMPARE(form.Zone, THolidayZone::None);
}

void TestOfficeDefaults::resetReturnsToTheOfficeValues()
{
    // The user's file overrides slot and zone but not hours, so the reset has two values to bring
    // back and one to leave as it is.
    write(systemPath(), "[planning]\nslot=30\nhours=9\nzone=57\n");
    write(userPath(), "[planning]\nslot=15\nzone=68\n");
    TForm1 form;
    ApplySettings(form, ReadSettings(userPath(), ReadSystemSettings(systemPath())).Settings);
    // Proves that the user's value is in force before the reset; otherwise the checks at the end
    // could pass without any change.
    QCOMPARE(form.ComboBox1->Text(), QStringLiteral("15"));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.SettingsClick();
    // A QPointer becomes null if the dialog is deleted when it closes, which the wait further down
    // allows for.
    const QPointer<TSettingsDialog> dialog = form.findChild<TSettingsDialog *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QString asked;
    QTimer answer;
    // The question is a modal box, so the test may be held up inside the key press until it is
    // answered. The timer still fires from the box's event loop and looks every 10 ms until the
    // box is there.
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the click so that a further tick cannot answer twice. The test also takes
        // the stopped timer as the sign that the question was asked.
        answer.stop();
        asked = box->text();
        for (QAbstractButton *b : box->buttons()) {
            // Chosen by role, so the test doesn't depend on the button's caption.
            if (box->buttonRole(b) == QMessageBox::DestructiveRole)
                b->click();
        }
    });
    answer.start(10);
    dialog->activateWindow();
    // Alt+R works as a shortcut only in the active window, so the key must wait until the dialog
    // has become that.
    QTRY_COMPARE(QApplication::activeWindow(), dialog.data());
    QTest::keyClick(dialog, Qt::Key_R, Qt::AltModifier);
    QTRY_VERIFY(!answer.isActive());
    QCOMPARE(asked,
        QStringLiteral(
            "Rétablir les réglages du cabinet\u00a0? Le fichier «\u00a0%1\u00a0» sera supprimé.")
            .arg(userPath()));
    QTRY_VERIFY(!dialog || !dialog->isVisible());
    // The reset deletes the user's file and must leave the office's file in place.
    QVERIFY(!QFileInfo::exists(userPath()));
    QVERIFY(QFileInfo::exists(systemPath()));
    // The office's values, not the built-in ones.
    QCOMPARE(form.ComboBox1->Text(), QStringLiteral("30"));
    // 9 and the slot's 30 differ from the built-in 8 and 20, so a reset that skipped the office's
    // file would be noticed.
    QCOMPARE(form.SpinEdit1->Value(), 9);
    QCOMPARE(form.Zone, THolidayZone::AlsaceMoselle);
}

// Defines a main() of its own, so this file builds into a separate program from the main window's
// tests.
QTEST_MAIN(TestOfficeDefaults)
#include "tst_officedefaults.moc"
