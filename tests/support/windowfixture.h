// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "form1.h"
#include "recordingprinter.h"
#include "testsupport.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

// Makes date the program's today, until another date source is set.
void PinToday(QDate date);
// The day PinToday() last set.
QDate PinnedToday();

// The first day the window's date field holds.
QDate PickerDate(const TForm1 &f);
// The window's control of that name (as its members are named), the window itself for
// "window", nullptr for any other name.
QWidget *FormControl(TForm1 &f, const QString &name);
// The seven day letters above the hour boxes, left to right.
QString DayLetters(const TForm1 &f);

// Where the window looks for its help document: beside the running program, as installed.
QString HelpDocumentPath();
// Copies the program's help document there; false when the copy failed (one already there).
bool PlaceHelpDocument();

// Records the URLs the desktop is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// What the main window reaches beyond itself, replaced for each test: the French environment
// whose error boxes are recorded, a pinned today, a desktop that has a program for everything
// and only records the files it is asked to open, and a recording printer.
// A suite derives from it, calls initWindow() from init() and cleanupWindow() from cleanup().
class WindowFixture {
protected:
    void initWindow(QDate today);
    void cleanupWindow();

    std::unique_ptr<TestEnvironment> env;
    UrlRecorder recorder;
    RecordingPrinter *printer = nullptr; // owned by the program once set
};

// The same for suites that run the window's commands: "Enregistrer en PDF" gets chosenPdfPath
// from its dialog (no file there at first) and records what it proposed; the help document a
// test placed beside the program is removed afterwards. The window is shown by showForm().
class WindowCommandsFixture : protected WindowFixture {
protected:
    void initWindow(QDate today);
    void cleanupWindow();
    // The window shown, active, with the focus in its date field; nullptr if it never became
    // active.
    TForm1 *showForm();

    std::unique_ptr<TForm1> form;
    QTemporaryDir tempDir;
    QString chosenPdfPath;
    QStringList proposedPdfPaths;
};
