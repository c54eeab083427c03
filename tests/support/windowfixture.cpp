// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowfixture.h"

#include "datetime.h"
#include "pdffiledialog.h"
#include "shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHash>
#include <QtTest>

namespace {

// Prepares what the main window depends on, so that each test starts from the same state, and
// offers helpers to read the window's controls. initWindow() installs the replacements for the
// date, the desktop, the printer and the PDF dialog, and cleanupWindow() takes them out again. The
// window is created by showForm() in between and has to be destroyed before them. The pinned day
// lives in this global because the date source function takes no argument.
QDate g_today;

TDateTime pinnedToday()
{
    return EncodeDate(Word(g_today.year()), Word(g_today.month()), Word(g_today.day()));
}

} // namespace

void PinToday(QDate date)
{
    g_today = date;
    SetDateSourceForTesting(&pinnedToday);
}

QDate PinnedToday()
{
    return g_today;
}

QDate PickerDate(const TForm1 &f)
{
    // Only the date part of the picker's value is used; the time of day is dropped.
    Word y, m, d;
    DecodeDate(f.DateTimePicker1->DateTime(), y, m, d);
    return QDate(y, m, d);
}

QWidget *FormControl(TForm1 &f, const QString &name)
{
    // Built anew at each call, since the pointers belong to the form passed in.
    const QHash<QString, QWidget *> controls {
        { "window", &f },
        { "Label1", f.Label1 },
        { "Label2", f.Label2 },
        { "Label3", f.Label3 },
        { "Label4", f.Label4 },
        { "Label5", f.Label5 },
        { "Label6", f.Label6 },
        { "Label7", f.Label7 },
        { "Label8", f.Label8 },
        { "Label9", f.Label9 },
        { "Label10", f.Label10 },
        { "Label11", f.Label11 },
        { "DateTimePicker1", f.DateTimePicker1 },
        { "ComboBox1", f.ComboBox1 },
        { "Button1", f.Button1 },
        { "Button2", f.Button2 },
        { "SpinEdit1", f.SpinEdit1 },
        { "SpinEdit2", f.SpinEdit2 },
        { "SpinEdit3", f.SpinEdit3 },
        { "SpinEdit4", f.SpinEdit4 },
        { "SpinEdit5", f.SpinEdit5 },
        { "SpinEdit6", f.SpinEdit6 },
        { "SpinEdit7", f.SpinEdit7 },
    };
    return controls.value(name);
}

QString DayLetters(const TForm1 &f)
{
    QString s;
    for (const TLabel *l :
        { f.Label5, f.Label6, f.Label7, f.Label8, f.Label9, f.Label10, f.Label11 })
        s += l->Caption();
    return s;
}

QString HelpDocumentPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Lisez-moi.rtf");
}

bool PlaceHelpDocument()
{
    // QFile::copy() never overwrites, so a document left by an earlier test makes this fail;
    // WindowCommandsFixture::cleanupWindow() removes it.
    return QFile::copy(
        QStringLiteral(TEMPADIX_SOURCE_DIR "/app/Lisez-moi.rtf"), HelpDocumentPath());
}

void WindowFixture::initWindow(QDate today)
{
    // The environment comes first because it holds the application object and the French settings
    // that the rest of the test runs with.
    env = std::make_unique<TestEnvironment>();
    PinToday(today);
    recorder.urls.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    SetDesktopProgramLookupForTesting([](const QString &) { return true; });
    auto recording = std::make_unique<RecordingPrinter>();
    // The plain pointer is taken before ownership moves to the program, so that tests can still
    // inspect the recorded calls.
    printer = recording.get();
    SetPrinter(std::move(recording));
}

void WindowFixture::cleanupWindow()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    SetDesktopProgramLookupForTesting(nullptr);
    SetDateSourceForTesting(nullptr);
    SetPrinter(nullptr);
    // The recorder belonged to the program, so the pointer is cleared along with it.
    printer = nullptr;
    env.reset();
}

void WindowCommandsFixture::initWindow(QDate today)
{
    WindowFixture::initWindow(today);
    proposedPdfPaths.clear();
    chosenPdfPath = tempDir.filePath(QStringLiteral("semaine.pdf"));
    // The temporary folder lasts as long as the fixture, so a PDF saved by an earlier test could
    // still be there.
    QFile::remove(chosenPdfPath);
    SetPdfFileDialogForTesting([this](const QString &proposed) {
        proposedPdfPaths.append(proposed);
        // Read when the dialog is asked for, so a test may change chosenPdfPath after
        // initWindow().
        return chosenPdfPath;
    });
}

void WindowCommandsFixture::cleanupWindow()
{
    // The window goes before the application object and the printer it uses.
    form.reset();
    SetPdfFileDialogForTesting(nullptr);
    QFile::remove(HelpDocumentPath());
    WindowFixture::cleanupWindow();
}

TForm1 *WindowCommandsFixture::showForm()
{
    form = std::make_unique<TForm1>();
    form->show();
    // On a timeout the caller gets nullptr, but the form stays owned by the fixture until cleanup.
    if (!QTest::qWaitForWindowActive(form.get()))
        return nullptr;
    form->DateTimePicker1->setFocus(Qt::ActiveWindowFocusReason);
    return form.get();
}
