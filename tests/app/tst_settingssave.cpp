// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendarfield.h"
#include "calendarsource.h"
#include "exceptions.h"
#include "form1.h"
#include "officesettings.h"
#include "settingsdialog.h"
#include "sysutils.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cups/cups.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// The dialog's field named so for screen readers.
QWidget *field(QWidget *dialog, const QString &name)
{
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (w->accessibleName() == name)
            return w;
    }
    return nullptr;
}

const QString AddCalendarFile = QStringLiteral("Ajouter un fichier de calendrier");
const QString AddCalendarAddress = QStringLiteral("Ajouter l'adresse d'un calendrier");
const QString RemoveCalendar = QStringLiteral("Retirer le calendrier choisi");

QStringList itemTexts(const QListWidget *list, int role = Qt::DisplayRole)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->data(role).toString();
    return texts;
}

} // namespace

// Saving from the Réglages window: only what the user changed is written, into the file the
// settings path names when it is one the user may replace; and the office calendar's row.
class TestSettingsSave : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dialogSaveKeepsTheFile_data();
    void dialogSaveKeepsTheFile();
    void savesThroughLinks_data();
    void savesThroughLinks();
    void calendarList_data();
    void calendarList();
    void calendarAddressRefused_data();
    void calendarAddressRefused();
    void calendarListLocked();

private:
    TestEnvironment env;
    std::unique_ptr<QTemporaryDir> m_config;
    QString path() const { return m_config->filePath(QStringLiteral("tempadix/tempadix.conf")); }
    // The file as a new start reads it. Read from a copy: QSettings takes a file rewritten at
    // the same size in the same millisecond for the one it read before.
    TOfficeSettings readBack() const
    {
        const QString copy = m_config->filePath(
            QStringLiteral("copy-%1.conf").arg(QRandomGenerator::global()->generate()));
        QFile::copy(path(), copy);
        return ReadSettings(copy).Settings;
    }
};

void TestSettingsSave::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    qputenv("XDG_CONFIG_HOME", m_config->path().toLocal8Bit());
    // No spooler here: the dialog's listing fails at once instead of asking the machine's.
    qputenv("CUPS_SERVER", m_config->filePath(QStringLiteral("no-scheduler.sock")).toLocal8Bit());
    cupsSetServer(nullptr);
}

void TestSettingsSave::cleanup()
{
    SetCalendarFileDialogForTesting(nullptr);
    SetPrinter(nullptr);
    QCOMPARE(env.TakeErrors(), QStringList());
}

void TestSettingsSave::dialogSaveKeepsTheFile_data()
{
    QTest::addColumn<QByteArray>("file"); // when the dialog opens
    QTest::addColumn<QByteArray>("meanwhile"); // written while it is open; null: untouched
    // The user's changes, fields by their accessible names: "name=text"; the calendars' list:
    // "calendar=PATH" a file added, "calendar=" every calendar removed.
    QTest::addColumn<QStringList>("edits");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QString>("notice"); // the information box once saved; empty: none

    const QString slot = QStringLiteral("Durée d'un rendez-vous, en minutes=");
    QTest::newRow("a comment, an unknown key and another section kept")
        << QByteArray("; Cabinet Dupont\n[planning]\nslot=15 ; court\ncolour=red\n\n"
                      "[other]\nkey=1\n")
        << QByteArray() << QStringList { slot + "30" }
        << QByteArray("; Cabinet Dupont\n[planning]\nslot=30 ; court\ncolour=red\n\n"
                      "[other]\nkey=1\n")
        << QString();
    // What the testers lost: values written while the dialog was open.
    QTest::newRow("values written meanwhile kept")
        << QByteArray("[planning]\nslot=15\n")
        << QByteArray("[planning]\nslot=15\nweek-numbers=iso\nzone=alsace-moselle\n")
        << QStringList { "Ouverture du lundi=8", "Fermeture du lundi=12" }
        << QByteArray("[planning]\nslot=15\nweek-numbers=iso\nzone=alsace-moselle\n"
                      "opening=lun=8:00-12:00\n")
        << QString();
    QTest::newRow("changed in both places: the dialog's value, and a notice")
        << QByteArray("[planning]\nslot=15\nhours=9\n")
        << QByteArray("[planning]\nslot=45\nhours=10\n") << QStringList { slot + "30" }
        << QByteArray("[planning]\nslot=30\nhours=10\n")
        << QStringLiteral("Durée d'un rendez-vous : « 45 »");
    QTest::newRow("the same value in both places: no notice")
        << QByteArray("[planning]\nslot=15\n") << QByteArray("[planning]\nslot=30\n")
        << QStringList { slot + "30" } << QByteArray("[planning]\nslot=30\n") << QString();
    QTest::newRow("a key given twice: its last line changed")
        << QByteArray("[planning]\nslot=15\nhours=9\nslot=20\n") << QByteArray()
        << QStringList { slot + "30" } << QByteArray("[planning]\nslot=15\nhours=9\nslot=30\n")
        << QString();
    QTest::newRow("a value going on to the next line replaced whole")
        << QByteArray("[planning]\nslot=\"1\n5\"\nhours=9\n") << QByteArray()
        << QStringList { slot + "30" } << QByteArray("[planning]\nslot=30\nhours=9\n") << QString();
    QTest::newRow("a missing section added")
        << QByteArray("[printing]\nprinter=Accueil\n") << QByteArray()
        << QStringList { slot + "30" }
        << QByteArray("[printing]\nprinter=Accueil\n\n[planning]\nslot=30\n") << QString();
    QTest::newRow("a key added after its section's last one, lines ending in CR LF")
        << QByteArray("[planning]\r\nslot=15\r\n; printing\r\n[printing]\r\nduplex=true")
        << QByteArray() << QStringList { "Zone des jours fériés=Alsace" }
        << QByteArray("[planning]\r\nslot=15\r\nzone=alsace-moselle\r\n; printing\r\n"
                      "[printing]\r\nduplex=true")
        << QString();
    QTest::newRow("the calendar kept when untouched")
        << QByteArray("[planning]\ncalendar=\"/srv/cabinet.ics\"\nslot=15\n") << QByteArray()
        << QStringList { slot + "30" }
        << QByteArray("[planning]\ncalendar=\"/srv/cabinet.ics\"\nslot=30\n") << QString();
    QTest::newRow("a calendar chosen")
        << QByteArray("[planning]\nslot=15\n\n[printing]\nduplex=true\n") << QByteArray()
        << QStringList { "calendar=/home/cabinet/Agenda; été.ics" }
        << QByteArray("[planning]\nslot=15\ncalendar=\"/home/cabinet/Agenda; été.ics\"\n\n"
                      "[printing]\nduplex=true\n")
        << QString();
    QTest::newRow("a second calendar added, a comma in its name")
        << QByteArray("[planning]\ncalendar=\"/srv/a.ics\"\n") << QByteArray()
        << QStringList { "calendar=/srv/b,c.ics" }
        << QByteArray("[planning]\ncalendar=/srv/a.ics,/srv/b\\,c.ics\n") << QString();
    QTest::newRow("the calendar removed")
        << QByteArray("[planning]\ncalendar=/srv/cabinet.ics ; le cabinet\n") << QByteArray()
        << QStringList { "calendar=" } << QByteArray("[planning]\ncalendar= ; le cabinet\n")
        << QString();
    QTest::newRow("the calendar removed meanwhile, chosen in the dialog")
        << QByteArray("[planning]\ncalendar=/srv/a.ics\n") << QByteArray("[planning]\n")
        << QStringList { "calendar=", "calendar=/srv/b.ics" }
        << QByteArray("[planning]\ncalendar=/srv/b.ics\n")
        << QStringLiteral("Calendriers du cabinet : vide");
    QTest::newRow("the calendar's titles left out")
        << QByteArray("[planning]\ncalendar=\"/srv/cabinet.ics\"\n") << QByteArray()
        << QStringList { FrenchSpacing(QStringLiteral("Détail du calendrier=« Occupé »")) }
        << QByteArray("[planning]\ncalendar=\"/srv/cabinet.ics\"\ncalendar-details=occupe\n")
        << QString();
    QTest::newRow("the calendar's titles back, the file's spelling replaced")
        << QByteArray("[planning]\ncalendar=/srv/cabinet.ics\ncalendar-details=OCCUPÉ\n")
        << QByteArray() << QStringList { "Détail du calendrier=Titres" }
        << QByteArray("[planning]\ncalendar=/srv/cabinet.ics\ncalendar-details=titres\n")
        << QString();
    QTest::newRow("nothing changed: the file untouched")
        << QByteArray("[planning]\nslot=15\n") << QByteArray("[planning]\nslot=45\n")
        << QStringList {} << QByteArray("[planning]\nslot=45\n") << QString();
}

// The window then takes what the file holds: its calendar is not lost with the save.
void TestSettingsSave::dialogSaveKeepsTheFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, meanwhile);
    QFETCH(QStringList, edits);
    QFETCH(QByteArray, saved);
    QFETCH(QString, notice);
    write(path(), file);
    TForm1 form;
    ApplySettings(form, ReadSettings(path()).Settings);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.SettingsClick();
    auto *dialog = form.findChild<TSettingsDialog *>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    if (!meanwhile.isNull()) {
        write(path(), meanwhile);
        // Later, as it is when someone edits the file by hand.
        QFile touched(path());
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(
            QDateTime::currentDateTime().addSecs(2), QFileDevice::FileModificationTime));
    }
    for (const QString &edit : edits) {
        const QString name = edit.section(u'=', 0, 0);
        const QString text = edit.section(u'=', 1);
        if (name == QLatin1String("calendar")) {
            SetCalendarFileDialogForTesting([text](const QString &) { return text; });
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("calendarList"));
            auto *add = qobject_cast<QPushButton *>(field(dialog, AddCalendarFile));
            auto *remove = qobject_cast<QPushButton *>(field(dialog, RemoveCalendar));
            QVERIFY(list && add && remove);
            if (!text.isEmpty())
                add->click();
            while (text.isEmpty() && list->count() > 0) {
                list->setCurrentRow(0);
                remove->click();
            }
            continue;
        }
        QWidget *w = field(dialog, name);
        QVERIFY2(w, qPrintable(name));
        if (auto *list = qobject_cast<QComboBox *>(w); list && !list->isEditable()) {
            const int index = list->findText(text, Qt::MatchStartsWith);
            QVERIFY2(index >= 0, qPrintable(text));
            list->setCurrentIndex(index);
        } else if (list) {
            list->setCurrentText(text);
        } else {
            qobject_cast<QLineEdit *>(w)->setText(text);
        }
    }
    QTest::keyClick(dialog, Qt::Key_Return);
    QTRY_VERIFY(!dialog || !dialog->isVisible());

    QCOMPARE(contents(path()), saved);
    const QStringList boxes = env.TakeErrors();
    if (notice.isEmpty()) {
        QCOMPARE(boxes, QStringList());
    } else {
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(QStringLiteral("Pendant que la fenêtre « Réglages » "
                                                         "était ouverte, le fichier « %1 » a "
                                                         "aussi été modifié.")
                                              .arg(path())),
            qPrintable(boxes.first()));
        QVERIFY2(boxes.first().contains(QStringLiteral("\n- ") + notice + u'\n'),
            qPrintable(boxes.first()));
    }
    const TOfficeSettings now = readBack();
    QCOMPARE(form.Calendars, now.Calendars);
    QCOMPARE(form.ComboBox1->Text(), now.Slot);
    QCOMPARE(form.Zone, now.Zone);
    QCOMPARE(form.WeekNumbers, now.WeekNumbers);
    QCOMPARE(form.CalendarDetails, now.CalendarDetails);
    QCOMPARE(form.OfficeWeek, now.Week);
}

void TestSettingsSave::savesThroughLinks_data()
{
    // What the settings path is: "link:TARGET" a symbolic link to TARGET, where <own> stands
    // for a file of the user's own, <other> for another user's (root only), <absent> for a
    // name with nothing there; "pipe" and "folder" those in the file's place.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("refusal"); // the reason given; empty: written in place

    QTest::newRow("a link to a file of one's own") << "link:<own>" << QString();
    QTest::newRow("a link to a device")
        << "link:/dev/null"
        << "c'est un lien vers « /dev/null », qui n'est pas un fichier ordinaire";
    QTest::newRow("a link to another user's file") << "link:<other>"
                                                   << "qui appartient à l'utilisateur « nobody »";
    QTest::newRow("a dangling link") << "link:<absent>"
                                     << "c'est un lien vers un fichier absent";
    QTest::newRow("a link to itself")
        << "link:tempadix.conf"
        << "c'est un lien qui mène à lui-même, par une boucle de liens";
    QTest::newRow("a named pipe in its place") << "pipe"
                                               << "ce n'est pas un fichier ordinaire";
    QTest::newRow("a folder in its place") << "folder"
                                           << "c'est un dossier";
    QTest::newRow("another user's file in its place") << "<other>"
                                                      << "il appartient à l'utilisateur « nobody »";
}

// A save through a link writes the file it names and keeps the link; a save that would replace
// anything but a regular file of the user's own writes nothing, by either writer.
void TestSettingsSave::savesThroughLinks()
{
    QFETCH(QString, setting);
    QFETCH(QString, refusal);
    const bool other = setting.contains(QLatin1String("<other>"));
    if (other && geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
    const QString elsewhere = m_config->filePath(QStringLiteral("cabinet/réglages.conf"));
    const QByteArray original = "; le cabinet\n[planning]\nslot=15\n";
    QString target = setting.section(u':', 1);
    if (target == QLatin1String("<own>") || target == QLatin1String("<other>")
        || setting == QLatin1String("<other>")) {
        const QString file = setting.startsWith(QLatin1String("link:")) ? elsewhere : path();
        write(file, original);
        if (other)
            QCOMPARE(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
        target = file;
    } else if (target == QLatin1String("<absent>")) {
        target = elsewhere;
    }
    if (setting.startsWith(QLatin1String("link:")))
        QVERIFY(QFile::link(target, path()));
    else if (setting == QLatin1String("pipe"))
        QCOMPARE(mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    else if (setting == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path()));
    struct stat before { };
    const bool targetExisted = ::stat(QFile::encodeName(target).constData(), &before) == 0;

    TOfficeSettings shown;
    shown.Slot = QStringLiteral("15");
    TOfficeSettings edited = shown;
    edited.Slot = QStringLiteral("30");
    const std::function<void()> writers[] = { [&] { WriteChangedSettings(path(), shown, edited); },
        [&] { WriteSettings(path(), edited); } };
    // The first keeps the file's other lines; the second writes it whole.
    const QByteArray written[] = { "; le cabinet\n[planning]\nslot=30\n", QByteArray() };
    const auto entries = [](const QString &folder) {
        return QDir(folder).entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    for (int i = 0; i < 2; ++i) {
        QString error;
        try {
            writers[i]();
        } catch (const Exception &e) {
            error = e.Message();
        }
        const bool link = setting.startsWith(QLatin1String("link:"));
        QCOMPARE(QFileInfo(path()).isSymLink(), link);
        // Nothing is left beside either file.
        QCOMPARE(entries(QFileInfo(path()).absolutePath()),
            QStringList { QStringLiteral("tempadix.conf") });
        if (link && targetExisted && target.startsWith(m_config->path()))
            QCOMPARE(entries(QFileInfo(target).absolutePath()),
                QStringList { QFileInfo(target).fileName() });
        if (refusal.isEmpty()) {
            QCOMPARE(error, QString());
            if (!written[i].isNull())
                QCOMPARE(contents(target), written[i]);
            QVERIFY(contents(target).contains("\nslot=30\n"));
            continue;
        }
        QVERIFY2(error.startsWith(QStringLiteral("Les réglages n'ont pas pu être enregistrés dans "
                                                 "« %1 » : ")
                                      .arg(path())),
            qPrintable(error));
        QVERIFY2(error.contains(refusal), qPrintable(error));
        // Untouched: the same file, its owner and its bytes; nothing made where nothing was.
        struct stat after { };
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &after) == 0, targetExisted);
        if (targetExisted) {
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_uid, before.st_uid);
            QCOMPARE(after.st_mode, before.st_mode);
            if (S_ISREG(after.st_mode))
                QCOMPARE(contents(target), original);
        }
    }
}

void TestSettingsSave::calendarList_data()
{
    QTest::addColumn<QStringList>("calendars"); // in force when the dialog opens
    // "file": Ajouter un fichier…, `given` the chooser's answer (empty: cancelled);
    // "address": Ajouter une adresse…, `given` typed; "remove": Suppr on the last entry.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("shown");

    const QString a = QStringLiteral("/srv/cabinet/Agenda.ics");
    const QString b = QStringLiteral("/srv/cabinet/Dr Martin, été.ics");
    const QString web = QStringLiteral("https://cal.example.org/cabinet.ics");
    QTest::newRow("none, a file added")
        << QStringList {} << "file" << a << QStringList { a } << QStringList { "Agenda.ics" };
    QTest::newRow("a file added after another")
        << QStringList { a } << "file" << b << QStringList { a, b }
        << QStringList { "Agenda.ics", "Dr Martin, été.ics" };
    QTest::newRow("the chooser cancelled") << QStringList { a } << "file" << QString()
                                           << QStringList { a } << QStringList { "Agenda.ics" };
    QTest::newRow("a file already listed: not twice")
        << QStringList { a, b } << "file" << a << QStringList { a, b }
        << QStringList { "Agenda.ics", "Dr Martin, été.ics" };
    QTest::newRow("an address added")
        << QStringList { a } << "address" << web << QStringList { a, web }
        << QStringList { "Agenda.ics", web };
    // The user name stays in the settings, for the login; the list shows the address alone.
    QTest::newRow("an address with a user name")
        << QStringList {} << "address"
        << QStringLiteral("  webcal://dupont@cal.example.org/remote.php/dav/cabinet?export ")
        << QStringList { "webcal://dupont@cal.example.org/remote.php/dav/cabinet?export" }
        << QStringList { "webcal://cal.example.org/remote.php/dav/cabinet?export" };
    QTest::newRow("the last one removed") << QStringList { a, web } << "remove" << QString()
                                          << QStringList { a } << QStringList { "Agenda.ics" };
    QTest::newRow("the only one removed")
        << QStringList { a } << "remove" << QString() << QStringList {} << QStringList {};
}

// From the keyboard: the caption's mnemonic goes to the list, named for screen readers; the
// buttons add a file or an address, Suppr removes the entry chosen. Each file shows its name,
// its whole path as the tooltip and to screen readers. What the sheet shows of the calendars
// can be chosen only while there is one.
void TestSettingsSave::calendarList()
{
    QFETCH(QStringList, calendars);
    QFETCH(QString, action);
    QFETCH(QString, given);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, shown);
    TOfficeSettings settings;
    settings.Calendars = calendars;
    TSettingsDialog dialog(settings);
    QWidget *details = field(&dialog, QStringLiteral("Détail du calendrier"));
    QVERIFY(details);
    QCOMPARE(details->isEnabled(), !calendars.isEmpty());
    QString asked = QStringLiteral("<not asked>");
    SetCalendarFileDialogForTesting([&](const QString &current) {
        asked = current;
        return given;
    });
    dialog.show();
    QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == &dialog);
    QTest::keyClick(&dialog, Qt::Key_L, Qt::AltModifier);
    auto *list = qobject_cast<QListWidget *>(QApplication::focusWidget());
    QVERIFY(list);
    QCOMPARE(list->accessibleName(), QStringLiteral("Calendriers du cabinet"));
    if (action == QLatin1String("remove")) {
        list->setCurrentRow(list->count() - 1);
        QTest::keyClick(list, Qt::Key_Delete);
    } else {
        auto *button = qobject_cast<QPushButton *>(
            field(&dialog, action == QLatin1String("file") ? AddCalendarFile : AddCalendarAddress));
        QVERIFY(button);
        button->setFocus(Qt::TabFocusReason);
        bool typed = false;
        if (action == QLatin1String("address")) {
            QTimer::singleShot(0, [&] {
                auto *ask
                    = qobject_cast<TCalendarAddressDialog *>(QApplication::activeModalWidget());
                QVERIFY(ask);
                // A failure below must not leave the test waiting on the dialog.
                const auto close = qScopeGuard([ask, &typed] {
                    if (!typed)
                        ask->reject();
                });
                auto *edit = ask->findChild<QLineEdit *>(QStringLiteral("calendarAddress"));
                QVERIFY(edit);
                QTRY_VERIFY(edit->hasFocus());
                QTest::keyClicks(edit, given);
                typed = true;
                QTest::keyClick(edit, Qt::Key_Return);
            });
        }
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(typed, action == QLatin1String("address"));
        if (action == QLatin1String("file"))
            QCOMPARE(asked, calendars.value(calendars.size() - 1));
    }
    QCOMPARE(dialog.Settings()->Calendars, expected);
    QCOMPARE(details->isEnabled(), !expected.isEmpty());
    QCOMPARE(itemTexts(list), shown);
    for (int i = 0; i < list->count(); ++i) {
        if (!IsCalendarAddress(expected[i])) {
            QCOMPARE(list->item(i)->toolTip(), expected[i]);
            QCOMPARE(list->item(i)->data(Qt::AccessibleDescriptionRole).toString(), expected[i]);
        }
    }
    auto *remove = qobject_cast<QPushButton *>(field(&dialog, RemoveCalendar));
    QVERIFY(remove);
    QCOMPARE(remove->isEnabled(), !expected.isEmpty());
}

// An address that cannot be a calendar's is refused inside the dialog, with why, and the text
// stays there to be corrected.
void TestSettingsSave::calendarAddressRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("problem"); // the start of the message

    const QString scheme = QStringLiteral("L'adresse doit commencer par https://");
    QTest::newRow("nothing typed") << QString() << "Tapez l'adresse du calendrier";
    QTest::newRow("another scheme") << "ftp://cal.example.org/a.ics" << scheme;
    QTest::newRow("a file's path") << "/srv/cabinet/agenda.ics" << scheme;
    QTest::newRow("a password") << "https://dupont:secret@cal.example.org/a.ics"
                                << "Le mot de passe ne s'écrit pas dans l'adresse";
    QTest::newRow("an empty password") << "https://dupont:@cal.example.org/a.ics"
                                       << "Le mot de passe ne s'écrit pas dans l'adresse";
    QTest::newRow("no server") << "https:///agenda.ics"
                               << "Cette adresse n'est pas valable";
    QTest::newRow("a space") << "https://cal.example.org/mon agenda.ics"
                             << "Cette adresse n'est pas valable";
}

void TestSettingsSave::calendarAddressRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, problem);
    TCalendarAddressDialog dialog;
    dialog.show();
    auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("calendarAddress"));
    QVERIFY(edit);
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    auto *said = dialog.findChild<QLabel *>(QStringLiteral("addressProblem"));
    QVERIFY(said && said->isVisible());
    QVERIFY2(said->text().startsWith(FrenchSpacing(problem)), qPrintable(said->text()));
    QCOMPARE(edit->text(), typed);
    QCOMPARE(edit->accessibleDescription(), said->text());
    QVERIFY(!said->text().contains(QLatin1String("secret")));
}

// Locked by the office: the list is read, not changed; Suppr does nothing.
void TestSettingsSave::calendarListLocked()
{
    TOfficeSettings settings;
    settings.Calendars = QStringList { QStringLiteral("/srv/a.ics"), QStringLiteral("/srv/b.ics") };
    TSettingsDialog dialog(settings, nullptr, { QString::fromLatin1(SettingsKeyCalendar) });
    dialog.show();
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("calendarList"));
    QVERIFY(list);
    QVERIFY(list->isEnabled());
    QVERIFY2(list->accessibleDescription().startsWith(QStringLiteral("Réglé par le cabinet")),
        qPrintable(list->accessibleDescription()));
    for (const QString &name : { AddCalendarFile, AddCalendarAddress, RemoveCalendar }) {
        QWidget *button = field(&dialog, name);
        QVERIFY(button);
        QVERIFY2(!button->isEnabled(), qPrintable(name));
    }
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(dialog.Settings()->Calendars, settings.Calendars);
    QCOMPARE(itemTexts(list), (QStringList { "a.ics", "b.ics" }));
}

QTEST_MAIN(TestSettingsSave)
#include "tst_settingssave.moc"
