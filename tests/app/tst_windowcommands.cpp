// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutbox.h"
#include "exceptions.h"
#include "form1.h"
#include "helpwindow.h"
#include "pdfcanvas.h"
#include "pdffiledialog.h"
#include "pdftools.h"
#include "previewwindow.h"
#include "recordingprinter.h"
#include "shell.h"
#include "testsupport.h"
#include "windowfixture.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The pages the recording printer was asked to draw, drawn again by the PDF canvas.
QList<QPicture> replay(const RecordingPrinter &printer, QSize page)
{
    // The first pass only finds how many pages there are. The list grows to the highest page
    // number seen, so a page on which nothing was drawn still gets an empty picture.
    QList<QPicture> pages;
    for (const RecordingPrinter::Call &call : printer.Calls()) {
        // Page 0 marks calls recorded outside a page; they have nothing to be drawn on.
        if (call.page == 0)
            continue;
        while (pages.size() < call.page)
            pages.append(QPicture());
    }
    TPdfCanvas canvas(600);
    for (int n = 0; n < pages.size(); ++n) {
        // The painter records into the page's picture, and the canvas only borrows it for this
        // round of the loop.
        QPainter painter(&pages[n]);
        canvas.SetPainter(&painter);
        for (const RecordingPrinter::Call &call : printer.Calls()) {
            if (call.page != n + 1)
                continue;
            // Each recorded call carries the font, pen and brush it was made with. They are set
            // every time, or a call would be drawn with what the one before it left behind.
            canvas.Font = call.font;
            canvas.Pen = call.pen;
            canvas.Brush = call.brush;
            switch (call.op) {
            case RecordingPrinter::TextOutOp:
                // The recorded text already ends with the suffix, while TextOutWithin takes the
                // two apart. With a text of 10 characters and a suffix of 3, the first 7 are
                // passed as the text.
                if (call.within)
                    canvas.TextOutWithin(call.x1, call.y1, call.x2,
                        call.text.chopped(call.suffix.size()), call.suffix);
                else
                    canvas.TextOut(call.x1, call.y1, call.text);
                break;
            case RecordingPrinter::LineOp:
                canvas.Line(call.x1, call.y1, call.x2, call.y2);
                break;
            case RecordingPrinter::FillRectOp:
                canvas.FillRect(call.x1, call.y1, call.x2, call.y2);
                break;
            case RecordingPrinter::RectangleOp:
                canvas.Rectangle(call.x1, call.y1, call.x2, call.y2);
                break;
            // The remaining kinds of call draw nothing and are passed over.
            default:
                break;
            }
        }
        // The canvas lets go of the painter before it ends, so it never holds a pointer to a
        // finished one. The picture is complete only after end().
        canvas.SetPainter(nullptr);
        painter.end();
        // Replaces the rectangle the picture works out from what was drawn, so that it stands for
        // the whole sheet with its blank margins.
        pages[n].setBoundingRect(QRect(QPoint(0, 0), page));
    }
    return pages;
}

// Every painter call a page holds, as the picture stores them.
QByteArray bytes(const QPicture &page)
{
    // The data is binary and may contain zero bytes, so the length is passed and not left to a
    // terminator.
    return QByteArray(page.data(), page.size());
}

} // namespace

// Qt Test calls init() and cleanup() around every data row, not just every test, so each row
// starts from a fresh fixture with the date pinned to 16 December 2026. State set on the fixture
// by one row must not be counted on in the next.
class tst_WindowCommands : public QObject, protected WindowCommandsFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void shortcutsRunTheirCommands_data();
    void shortcutsRunTheirCommands();
    void rightClickOpensTheMenu_data();
    void rightClickOpensTheMenu();
    void tooltipsNameTheShortcuts();
    void previewDrawsWhatImprimerPrints_data();
    void previewDrawsWhatImprimerPrints();
    void previewNeedsNoSpooler();
    void previewOfBadInputIsImprimersError();
    void previewButtons_data();
    void previewButtons();
    void previewZooms();
    void saveAsPdf_data();
    void saveAsPdf();
    void saveWritesSpecialFilesInPlace_data();
    void saveWritesSpecialFilesInPlace();
    void saveDialogProposesTheWeek_data();
    void saveDialogProposesTheWeek();
    void helpFallsBackToTheProgramsOwn_data();
    void helpFallsBackToTheProgramsOwn();
    void helpWhenTheDesktopsProgramCannotStart_data();
    void helpWhenTheDesktopsProgramCannotStart();
    void aboutBoxTellsVersionLicenceAndHomepage();

private:
    TPreviewWindow *openPreview(TForm1 &f);
};

void tst_WindowCommands::init()
{
    // No help document beside the program: the help rows place it themselves.
    initWindow(QDate(2026, 12, 16)); // a Wednesday of week 51
}

void tst_WindowCommands::cleanup()
{
    cleanupWindow();
}

// Opens the preview by its shortcut, as a user would. The search follows at once, so the command
// has to create the window before the key press returns. The result is null when no preview came
// up, and the window belongs to the form.
TPreviewWindow *tst_WindowCommands::openPreview(TForm1 &f)
{
    QTest::keyClick(&f, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    return f.findChild<TPreviewWindow *>();
}

void tst_WindowCommands::shortcutsRunTheirCommands_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("submitted");
    QTest::addColumn<bool>("pdfSaved");
    QTest::addColumn<bool>("previewShown");
    QTest::addColumn<bool>("helpOpened");
    QTest::addColumn<int>("daysMoved");
    // Printing and saving move the date on by a week, ready for the next sheet. Preview and help
    // leave it where it is.
    QTest::newRow("Ctrl+P prints")
        << QKeyCombination(Qt::CTRL, Qt::Key_P) << 1 << false << false << false << 7;
    QTest::newRow("Ctrl+Maj+P previews")
        << QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_P) << 0 << false << true << false << 0;
    QTest::newRow("Ctrl+S saves") << QKeyCombination(Qt::CTRL, Qt::Key_S) << 0 << true << false
                                  << false << 7;
    QTest::newRow("F1 helps") << QKeyCombination(Qt::Key_F1) << 0 << false << false << true << 0;
}

void tst_WindowCommands::shortcutsRunTheirCommands()
{
    QFETCH(QKeyCombination, key);
    QFETCH(int, submitted);
    QFETCH(bool, pdfSaved);
    QFETCH(bool, previewShown);
    QFETCH(bool, helpOpened);
    QFETCH(int, daysMoved);
    // Placed in every row before the form appears, so that F1 goes to the desktop, where the
    // recorder catches the address.
    QVERIFY(PlaceHelpDocument());
    TForm1 *f = showForm();
    QVERIFY(f);
    // Typed past its maximum and not yet left: the command clamps it as a click would.
    f->SpinEdit3->setFocus(Qt::TabFocusReason);
    // With the old text selected, the typed digits replace it and the field holds exactly "15".
    f->SpinEdit3->selectAll();
    QTest::keyClicks(f->SpinEdit3, QStringLiteral("15"));

    // Sent to the widget with the focus, not to the form: the shortcut must work while the cursor
    // stands in a field, and the spin edit must not swallow it.
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());

    QCOMPARE(env->TakeErrors(), QStringList());
    QCOMPARE(printer->Submitted(), submitted);
    QCOMPARE(QFileInfo::exists(chosenPdfPath), pdfSaved);
    QCOMPARE(f->findChild<TPreviewWindow *>() != nullptr, previewShown);
    QCOMPARE(recorder.urls.size(), helpOpened ? 1 : 0);
    QCOMPARE(PickerDate(*f), PinnedToday().addDays(daysMoved));
    // Help does not use the fields, so nothing is asked of the text in the F1 row. For the other
    // commands 15 must have become 12, though the focus never left the field.
    if (submitted || pdfSaved || previewShown)
        QCOMPARE(f->SpinEdit3->Text(), QStringLiteral("12"));
}

void tst_WindowCommands::rightClickOpensTheMenu_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("window background") << "background";
    QTest::newRow("Imprimer button") << "Button1";
    QTest::newRow("a label") << "Label4";
}

void tst_WindowCommands::rightClickOpensTheMenu()
{
    QFETCH(QString, where);
    TForm1 *f = showForm();
    QVERIFY(f);
    QWidget *target = f;
    QPoint pos(200, 80); // between the controls
    if (where == QLatin1String("Button1")) {
        target = f->Button1;
        pos = f->Button1->rect().center();
    } else if (where == QLatin1String("Label4")) {
        target = f->Label4;
        pos = f->Label4->rect().center();
    }
    // Guards the fixed position: should a control ever cover it, the background row would quietly
    // test that control instead.
    QVERIFY(where != QLatin1String("background") || f->childAt(pos) == nullptr);
    // The position is relative to the target and the global one is derived from it. A button or
    // label that ignores the event passes it on to its parent, so the same menu opens everywhere.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    QApplication::sendEvent(target, &event);

    QMenu *menu = f->findChild<QMenu *>();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QStringList texts;
    for (QAction *a : menu->actions()) {
        // Separators are actions too. They are left out of the texts but still count in the
        // positions used further down.
        if (!a->isSeparator())
            texts << a->text();
    }
    QCOMPARE(texts,
        (QStringList { QStringLiteral("A&perçu avant impression…"),
            QStringLiteral("&Enregistrer en PDF…"), QStringLiteral("&Imprimer"),
            QStringLiteral("&Aide"), QStringLiteral("&Réglages…"),
            QStringLiteral("À pr&opos de Tempadix") }));

    // Choosing an entry runs its command.
    QAction *print = menu->actions().at(3);
    QCOMPARE(print->text(), QStringLiteral("&Imprimer"));
    menu->setActiveAction(print);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(printer->Submitted(), 1);
    QCOMPARE(PickerDate(*f), PinnedToday().addDays(7));
    QCOMPARE(env->TakeErrors(), QStringList());
}

void tst_WindowCommands::tooltipsNameTheShortcuts()
{
    // Never shown: the tooltips must be complete once the form is constructed.
    TForm1 f;
    const QString print = f.Button1->toolTip();
    const QString help = f.Button2->toolTip();
    // The print button's tooltip must also name the preview and PDF shortcuts. "Maj" is the French
    // name of the Shift key.
    for (const QString &part : { QStringLiteral("Ctrl+P"), QStringLiteral("Clic droit"),
             QStringLiteral("Ctrl+Maj+P"), QStringLiteral("Ctrl+S") })
        QVERIFY2(print.contains(part), qPrintable(print));
    QVERIFY2(help.contains(QStringLiteral("F1")), qPrintable(help));
    QVERIFY2(help.contains(QStringLiteral("Clic droit")), qPrintable(help));
}

void tst_WindowCommands::previewDrawsWhatImprimerPrints_data()
{
    QTest::addColumn<QDate>("firstDay");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("firstHour");
    QTest::newRow("a plain week") << QDate(2026, 12, 16) << "20" << 8;
    // Christmas and a Sunday in red, quarter hours from 7.
    QTest::newRow("holidays, quarter hours") << QDate(2026, 12, 21) << "15" << 7;
    // Slots of 45 minutes do not fall on every hour: from midnight they start at 0:00, 0:45, 1:30,
    // 2:15 and only then at 3:00.
    QTest::newRow("long slots, from midnight") << QDate(2027, 5, 3) << "45" << 0;
}

void tst_WindowCommands::previewDrawsWhatImprimerPrints()
{
    QFETCH(QDate, firstDay);
    QFETCH(QString, slot);
    QFETCH(int, firstHour);
    TForm1 *f = showForm();
    QVERIFY(f);
    // The week is set through the form's own controls, so preview and print read the same input.
    f->DateTimePicker1->SetDate(EncodeDate(firstDay.year(), firstDay.month(), firstDay.day()));
    f->ComboBox1->SetText(slot);
    f->SpinEdit2->SetValue(firstHour);

    TPreviewWindow *preview = openPreview(*f);
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->windowTitle(), QStringLiteral("Aperçu avant impression — Tempadix"));
    // Nothing moved, nothing reached the printer.
    QCOMPARE(PickerDate(*f), firstDay);
    QVERIFY(printer->Calls().isEmpty());
    // This list is a copy that outlives the window, which is closed before the comparison.
    const QList<QPicture> pages = preview->Pages();
    QCOMPARE(pages.size(), 2);
    preview->close();

    // Printing comes second because it moves the date on by a week. The other way round, the
    // preview would show a different week.
    f->Button1Click();
    QCOMPARE(printer->Submitted(), 1);
    // A4 at 600 dots per inch: 210 / 25.4 × 600 = 4960.6 and 297 / 25.4 × 600 = 7015.7, rounded to
    // 4961 by 7016.
    const QList<QPicture> printed = replay(*printer, QSize(4961, 7016));
    QCOMPARE(printed.size(), 2);
    for (int n = 0; n < 2; ++n) {
        QCOMPARE(pages[n].boundingRect(), QRect(0, 0, 4961, 7016));
        // Comparing the stored painter calls is stricter than comparing images: a different font,
        // position or order of drawing shows even where the pixels would agree.
        QVERIFY2(bytes(pages[n]) == bytes(printed[n]),
            qPrintable(QStringLiteral("page %1 differs").arg(n + 1)));
    }
}

void tst_WindowCommands::previewNeedsNoSpooler()
{
    // The program's own printer object, with no scheduler to reach.
    qputenv("CUPS_SERVER", QFile::encodeName(tempDir.filePath(QStringLiteral("no-cups.sock"))));
    SetPrinter(CreateSystemPrinter());
    // The fixture's pointer belongs to the recording printer, which has just been replaced, so it
    // is cleared and not used in this test.
    printer = nullptr;
    TForm1 *f = showForm();
    QVERIFY(f);
    TPreviewWindow *preview = openPreview(*f);
    // Unset before the results are checked, because a failed check returns from the function at
    // once and would leave the variable to later tests.
    qunsetenv("CUPS_SERVER");
    QCOMPARE(env->TakeErrors(), QStringList());
    QVERIFY(preview);
    QCOMPARE(preview->Pages().size(), 2);
    QCOMPARE(preview->Pages()[0].boundingRect(), QRect(0, 0, 4961, 7016)); // plain A4
    QCOMPARE(PickerDate(*f), PinnedToday());
}

void tst_WindowCommands::previewOfBadInputIsImprimersError()
{
    TForm1 *f = showForm();
    QVERIFY(f);
    f->ComboBox1->SetText(QStringLiteral("vingt"));
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    // The message Imprimer gives is kept as the yardstick. Taking the errors also empties the
    // list, so the next call returns only what the preview adds.
    const QStringList imprimer = env->TakeErrors();
    QCOMPARE(imprimer.size(), 1);

    QVERIFY(!openPreview(*f));
    // Same text and same count: the preview must report the bad input once, in the words printing
    // uses.
    QCOMPARE(env->TakeErrors(), imprimer);
    QCOMPARE(PickerDate(*f), PinnedToday());
    QCOMPARE(printer->Submitted(), 0);
}

void tst_WindowCommands::previewButtons_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("submitted");
    QTest::newRow("Imprimer") << "Imprimer" << 1;
    QTest::newRow("Fermer") << "Fermer" << 0;
    QTest::newRow("Escape") << "Escape" << 0;
}

void tst_WindowCommands::previewButtons()
{
    QFETCH(QString, action);
    QFETCH(int, submitted);
    TForm1 *f = showForm();
    QVERIFY(f);
    // A guarded pointer, since closing may delete the window. It then turns null, and the wait
    // below accepts either a deleted or a hidden window.
    QPointer<TPreviewWindow> preview = openPreview(*f);
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowActive(preview));
    QCOMPARE(preview->PrintButton()->text(), QStringLiteral("&Imprimer"));
    QCOMPARE(preview->CloseButton()->text(), QStringLiteral("&Fermer"));
    if (action == QLatin1String("Imprimer"))
        QTest::mouseClick(preview->PrintButton(), Qt::LeftButton);
    else if (action == QLatin1String("Fermer"))
        QTest::mouseClick(preview->CloseButton(), Qt::LeftButton);
    else
        QTest::keyClick(preview, Qt::Key_Escape);
    QTRY_VERIFY(!preview || !preview->isVisible());
    QCOMPARE(printer->Submitted(), submitted);
    // Printing from the preview moves the date as printing from the form does. Closing it does
    // not.
    QCOMPARE(PickerDate(*f), PinnedToday().addDays(submitted ? 7 : 0));
    QCOMPARE(env->TakeErrors(), QStringList());
}

void tst_WindowCommands::previewZooms()
{
    TForm1 *f = showForm();
    QVERIFY(f);
    TPreviewWindow *preview = openPreview(*f);
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    // At first both pages fit side by side.
    auto *scroll = preview->findChild<QScrollArea *>();
    QVERIFY(scroll);
    // A zoom of 1.0 means "fits the window", not the printed size. Scale() is the factor from
    // printer dots to the screen.
    QCOMPARE(preview->Zoom(), 1.0);
    QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
    QVERIFY(scroll->widget()->height() <= scroll->viewport()->height());
    // The checks above would also pass for tiny pages. This one asks that the two pages, 2 × 4961
    // dots wide side by side, or their height of 7016, fill at least 80 percent of the view in one
    // direction.
    QVERIFY(2 * 4961 * preview->Scale() > scroll->viewport()->width() * 0.8
        || 7016 * preview->Scale() > scroll->viewport()->height() * 0.8);

    QTest::keyClick(preview, Qt::Key_Plus);
    // One step multiplies or divides by 1.25. From 1.25, two steps down give 1.0 and then 1 / 1.25
    // = 0.8.
    QCOMPARE(preview->Zoom(), 1.25);
    QVERIFY(scroll->widget()->width() > scroll->viewport()->width());
    QTest::keyClick(preview, Qt::Key_Minus);
    QTest::keyClick(preview, Qt::Key_Minus);
    QCOMPARE(preview->Zoom(), 0.8);

    // Sends one wheel turn to the viewport, the widget of a scroll area that lies under the
    // pointer.
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at = scroll->viewport()->rect().center();
        QWheelEvent event(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
            Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &event);
    };
    // One notch up from 0.8 gives 0.8 × 1.25 = 1.0.
    wheel(120, Qt::ControlModifier);
    QCOMPARE(preview->Zoom(), 1.0);
    wheel(120, Qt::NoModifier); // scrolls, does not zoom
    QCOMPARE(preview->Zoom(), 1.0);
}

void tst_WindowCommands::saveAsPdf_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("daysMoved");
    QTest::newRow("saved") << "semaine.pdf" << QString() << 7;
    QTest::newRow("cancelled") << QString() << QString() << 0;
    // The folder "absent" is not created, so opening the file fails. The text stops at the colon
    // because the reason after it comes from the system, and the test compares only the beginning.
    QTest::newRow("folder missing")
        << "absent/semaine.pdf"
        << QStringLiteral("Le planning n'a pas pu être enregistré dans « %1 » : ") << 0;
}

void tst_WindowCommands::saveAsPdf()
{
    QFETCH(QString, choice);
    QFETCH(QString, error);
    QFETCH(int, daysMoved);
    // An empty path stands for a cancelled dialog. It must not go through filePath(), which would
    // turn it into the path of the folder.
    chosenPdfPath = choice.isEmpty() ? QString() : tempDir.filePath(choice);
    TForm1 *f = showForm();
    QVERIFY(f);
    QTest::keyClick(f, Qt::Key_S, Qt::ControlModifier);

    const QStringList errors = env->TakeErrors();
    if (error.isEmpty()) {
        QCOMPARE(errors, QStringList());
    } else {
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(error.arg(chosenPdfPath)), qPrintable(errors[0]));
    }
    // A cancelled or failed save leaves the week where it is, so the user can try again without
    // setting it back.
    QCOMPARE(PickerDate(*f), PinnedToday().addDays(daysMoved));
    QCOMPARE(printer->Calls().size(), 0); // the printer was never asked
    // Only a successful save moves the date, so the other rows have no file to look into.
    if (daysMoved == 0)
        return;
    const auto info = PdfInfo(chosenPdfPath);
    QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("2"));
    QVERIFY2(info.value(QStringLiteral("Page size")).contains(QStringLiteral("(A4)")),
        qPrintable(info.value(QStringLiteral("Page size"))));
    // A form feed ends each page of the extracted text, so two pages may split into three parts,
    // the last one empty. Hence "at least 2".
    const QStringList pages = PdfText(chosenPdfPath).split(QLatin1Char('\f'));
    QVERIFY(pages.size() >= 2);
    // The seven days start on the chosen Wednesday: the first page runs from the 16th to Saturday
    // the 19th, the second from Sunday the 20th to Tuesday the 22nd. The first and last day of
    // each are looked for.
    for (const QString &header :
        { QStringLiteral("mercredi 16 déc."), QStringLiteral("samedi 19 déc.") })
        QVERIFY2(pages[0].contains(header), qPrintable(header));
    for (const QString &header :
        { QStringLiteral("dimanche 20 déc."), QStringLiteral("mardi 22 déc."),
            QStringLiteral("NOTES"), QStringLiteral("Semaine n° 51") })
        QVERIFY2(pages[1].contains(header), qPrintable(header));

    // The next save is the next week.
    QTest::keyClick(f, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(PickerDate(*f), PinnedToday().addDays(14));
    // The path has not changed, so the second save overwrites the first file, and week 52 must now
    // be found in it.
    QVERIFY(PdfText(chosenPdfPath).contains(QStringLiteral("Semaine n° 52")));
}

void tst_WindowCommands::saveWritesSpecialFilesInPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("an open file through /dev/fd/N") << "descriptor";
    QTest::newRow("a device like /dev/null") << "device";
}

// Chosen in the dialog, a device or a process's open file is written, never replaced.
void tst_WindowCommands::saveWritesSpecialFilesInPlace()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QByteArray node = QFile::encodeName(dir.filePath(QStringLiteral("cible")));
    // Stays -1 in the device row, which opens nothing. The guard and the content check further
    // down both go by it.
    int fd = -1;
    // Closes the descriptor on every way out, as a failed check or a skip returns early.
    auto closeFd = qScopeGuard([&fd] {
        if (fd >= 0)
            ::close(fd);
    });
    if (kind == QLatin1String("device")) {
        if (::geteuid() != 0)
            QSKIP("making a device node needs root");
        // Major 1, minor 3 is /dev/null on Linux. The node is made in the temporary folder, so a
        // save that replaced it would not harm the system's own.
        QCOMPARE(::mknod(node.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
        chosenPdfPath = QFile::decodeName(node);
    } else {
        // Opened for reading as well, because the result is read back through this same
        // descriptor.
        fd = ::open(node.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        // The path leads through the process's own descriptor table to the file in the folder, and
        // that file is what stat looks at before and after.
        chosenPdfPath = QStringLiteral("/dev/fd/%1").arg(fd);
    }
    struct stat before { };
    QCOMPARE(::stat(node.constData(), &before), 0);
    TForm1 *f = showForm();
    QVERIFY(f);
    QTest::keyClick(f, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(env->TakeErrors(), QStringList());
    QCOMPARE(PickerDate(*f), PinnedToday().addDays(7));
    struct stat after { };
    QCOMPARE(::stat(node.constData(), &after), 0);
    // A save that wrote a new file and renamed it over the old one would leave a different inode.
    // The next check would catch a device turned into a plain file.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    // Only for the descriptor row, since a null device keeps nothing to read back.
    if (fd >= 0) {
        char head[5] = {};
        // Reads from offset 0 whatever the file position is. As the descriptor was opened before
        // the save, the bytes must have gone into that very file.
        QCOMPARE(::pread(fd, head, 5, 0), ssize_t(5));
        QCOMPARE(QByteArray(head, 5), QByteArray("%PDF-"));
    }
    // Nothing else may be left in the folder, such as a temporary file. Hidden takes in dot files,
    // and System is needed for the device node to be listed at all.
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("cible") });
}

void tst_WindowCommands::saveDialogProposesTheWeek_data()
{
    QTest::addColumn<bool>("documentsFolder");
    QTest::newRow("in Documents") << true;
    QTest::newRow("no Documents folder: the home folder") << false;
}

void tst_WindowCommands::saveDialogProposesTheWeek()
{
    QFETCH(bool, documentsFolder);
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    // Qt takes the home folder from HOME, so the proposal lands in the empty temporary folder and
    // the real one is not touched.
    qputenv("HOME", QFile::encodeName(home.path()));
    auto restoreHome = qScopeGuard([savedHome] { qputenv("HOME", savedHome); });
    if (documentsFolder)
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    // Started from elsewhere: a relative proposal would land there.
    const QString savedCurrent = QDir::currentPath();
    QDir::setCurrent(QDir::tempPath());
    auto restoreCurrent = qScopeGuard([savedCurrent] { QDir::setCurrent(savedCurrent); });

    TForm1 *f = showForm();
    QVERIFY(f);
    // With no path chosen the dialog counts as cancelled: the proposal is recorded and nothing is
    // written.
    chosenPdfPath.clear();
    QTest::keyClick(f, Qt::Key_S, Qt::ControlModifier);
    // The name carries the first day of the sheet, 2026-12-16, and the path is absolute.
    const QString proposed = home.path()
        + (documentsFolder ? QStringLiteral("/Documents") : QString())
        + QStringLiteral("/planning-2026-12-16.pdf");
    QCOMPARE(proposedPdfPaths, QStringList { proposed });

    // Built only to read its settings and never run. It has the form as parent too, but is deleted
    // here first, which takes it off the form's list of children.
    std::unique_ptr<QFileDialog> dialog(CreatePdfFileDialog(f, proposed));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Enregistrer le planning en PDF"));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    // Added by the dialog when a name is typed without an extension.
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("pdf"));
}

void tst_WindowCommands::helpFallsBackToTheProgramsOwn_data()
{
    QTest::addColumn<bool>("documentPresent");
    QTest::addColumn<bool>("desktopHasProgram");
    QTest::addColumn<bool>("handlerWorks");
    QTest::addColumn<bool>("opensDocument");
    // The desktop gets the document only when all three conditions hold. Each further row breaks
    // just one of them.
    QTest::newRow("the desktop opens the document") << true << true << true << true;
    QTest::newRow("document missing") << false << true << true << false;
    QTest::newRow("no program for rich text") << true << false << true << false;
    QTest::newRow("the open call fails") << true << true << false << false;
}

void tst_WindowCommands::helpFallsBackToTheProgramsOwn()
{
    QFETCH(bool, documentPresent);
    QFETCH(bool, desktopHasProgram);
    QFETCH(bool, handlerWorks);
    QFETCH(bool, opensDocument);
    if (documentPresent)
        QVERIFY(PlaceHelpDocument());
    QStringList asked;
    // Notes every type asked about and answers as the row says, so the result does not depend on
    // the programs installed.
    SetDesktopProgramLookupForTesting([&](const QString &type) {
        asked << type;
        return desktopHasProgram;
    });
    // A handler the desktop cannot call makes the open call report failure.
    if (!handlerWorks)
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "noSuchSlot");

    TForm1 *f = showForm();
    QVERIFY(f);
    QTest::mouseClick(f->Button2, Qt::LeftButton);
    QCOMPARE(env->TakeErrors(), QStringList());
    QCOMPARE(recorder.urls.size(), opensDocument ? 1 : 0);
    // With a document in place, the desktop is asked exactly once, and for the rich text type.
    // Without one, the test leaves open whether it is asked.
    if (documentPresent)
        QCOMPARE(asked, QStringList { QStringLiteral("application/rtf") });
    auto *help = f->findChild<THelpWindow *>();
    // Exactly one of the two must happen: the desktop opens the document or the program shows its
    // own window, never both or neither.
    QCOMPARE(help != nullptr, !opensDocument);
    if (opensDocument)
        return;
    QVERIFY(help->isVisible());
    QCOMPARE(help->windowTitle(), QStringLiteral("Aide — Tempadix"));
    const QString text = help->Browser()->toPlainText();
    // These samples include accents, an apostrophe, quotation marks and a ligature, characters
    // that are easily lost when rich text is turned into plain text.
    for (const QString &part : { QStringLiteral("Tempadix — mode d'emploi"),
             QStringLiteral("repérer la pause de midi d'un coup d'œil"),
             QStringLiteral("Ctrl+Maj+P : aperçu avant impression"),
             QStringLiteral("F1 : cette aide"), QStringLiteral("--pdf FICHIER"),
             QStringLiteral("--weeks N"), QStringLiteral("« Semaine n° »") })
        QVERIFY2(text.contains(part), qPrintable(part));
    QVERIFY(!text.contains(QLatin1Char('\\'))); // no control word left over

    // F1 again raises the same window.
    QTest::keyClick(f, Qt::Key_F1);
    // The search covers all children, so a second window would be counted even if the first were
    // hidden.
    QCOMPARE(f->findChildren<THelpWindow *>().size(), 1);
}

void tst_WindowCommands::helpWhenTheDesktopsProgramCannotStart_data()
{
    QTest::addColumn<int>("openerStatus");
    QTest::addColumn<bool>("helpShown");
    QTest::newRow("the program starts") << 0 << false;
    // xdg-open's status when the desktop entry's program is missing.
    QTest::newRow("the desktop entry's program is missing") << 4 << true;
}

// The desktop takes the request, then its opener fails: the program's own help shows.
void tst_WindowCommands::helpWhenTheDesktopsProgramCannotStart()
{
    QFETCH(int, openerStatus);
    QFETCH(bool, helpShown);
    QVERIFY(PlaceHelpDocument());
    QTemporaryDir bin;
    const QString asked = bin.filePath(QStringLiteral("asked"));
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    // A small shell script: %1 becomes the path of the note and %2 the exit status, while %s is
    // left for printf. No newline is written, so the note can be compared with the path as it is.
    opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                     .arg(asked)
                     .arg(openerStatus)
                     .toUtf8());
    // Closed before it is run: Linux refuses to execute a file that is still open for writing.
    opener.close();
    QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    const QByteArray savedPath = qgetenv("PATH");
    // Placed in front, so this xdg-open is found before any installed one, while the rest of the
    // path stays usable.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + savedPath);
    auto restorePath = qScopeGuard([savedPath] { qputenv("PATH", savedPath); });
    // Comes after the change of PATH, so the script is found whether the opener is looked up now
    // or when help is asked for.
    InstallDesktopOpener();

    TForm1 *f = showForm();
    QVERIFY(f);
    QTest::keyClick(f, Qt::Key_F1);
    // Shows only that the script has started. The wait also keeps the event loop running, which
    // QProcess needs to notice the end, and only then is the exit status known.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(asked), 10000);
    // Its status is read back once it has ended.
    QTRY_VERIFY_WITH_TIMEOUT(
        QCoreApplication::instance()->findChildren<QProcess *>().isEmpty(), 10000);
    // Asked only after the process object is gone. Earlier, the window could be absent merely
    // because the failure had not yet been seen.
    QCOMPARE(f->findChild<THelpWindow *>() != nullptr, helpShown);
    QFile seen(asked);
    QVERIFY(seen.open(QIODevice::ReadOnly));
    // The opener must receive the plain path of the document, not a file: address.
    QCOMPARE(QString::fromUtf8(seen.readAll()), HelpDocumentPath());
    QCOMPARE(env->TakeErrors(), QStringList());
}

void tst_WindowCommands::aboutBoxTellsVersionLicenceAndHomepage()
{
    TForm1 *f = showForm();
    QVERIFY(f);
    QMenu *menu = f->findChild<QMenu *>();
    QVERIFY(menu);
    // The last entry of the menu is triggered directly, without opening the menu. The box has to
    // show without blocking, or the lines below would not run until it was closed.
    menu->actions().last()->trigger();
    auto *about = f->findChild<TAboutBox *>();
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), QStringLiteral("À propos de Tempadix"));
    // This is the label's rich text, not what is seen on screen. So the form's caption is looked
    // for in its escaped form and the homepage as a complete link tag.
    const QString text = about->Text()->text();
    for (const QString &part :
        { QStringLiteral("Version 2.01"), f->Label3->Caption().toHtmlEscaped(),
            QStringLiteral("GNU GPL version 3 ou ultérieure"),
            QStringLiteral("<a href=\"https://github.com/tempadix/tempadix\">") })
        QVERIFY2(text.contains(part), qPrintable(part));
}

QTEST_MAIN(tst_WindowCommands)
#include "tst_windowcommands.moc"
