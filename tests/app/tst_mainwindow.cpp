// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"
#include "form1access.h"
#include "helpwindow.h"
#include "readablecolor.h"
#include "recordingprinter.h"
#include "testsupport.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QScreen>
#include <QtTest>

// Drives the main window TForm1 the way a user would, with keys, clicks and the calendar popup,
// and checks its look, layout, focus order and reactions. The tests build their windows on the
// stack after init() has made 16 December 2026 today's date; one that needs another day calls
// PinToday() before it builds the window. Slots ending in _data supply the rows that the slot of
// the same name fetches with QFETCH. Side effects are read back through env (reported errors),
// recorder (opened URLs) and printer (print calls), which come from outside this class.
class tst_MainWindow : public QObject, protected WindowFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windowDefaults();
    void controlGeometry_data();
    void controlGeometry();
    void layoutFollowsTheTextHeight();
    void tabOrderAndStartFocus();
    void lettersFollowTheFirstDay_data();
    void lettersFollowTheFirstDay();
    void keyboardEditRelabelsAtOnce();
    void foreignDayNamesStillGiveTheRightLetters();
    void comboTakesAnyText();
    void enterAndEscapePressNoButtonWithoutFocus();
    void helpOpensTheDocument_data();
    void helpOpensTheDocument();
    void showErrorIsReportedAndWindowShown();
};

// Qt Test calls this before every test function and again before every data row, so a date pinned
// by one test does not carry over to the next.
void tst_MainWindow::init()
{
    initWindow(QDate(2026, 12, 16)); // a Wednesday
}

// Runs even when a QVERIFY or QCOMPARE has ended the test early, so clean-up placed here does not
// depend on the test passing.
void tst_MainWindow::cleanup()
{
    cleanupWindow();
}

void tst_MainWindow::windowDefaults()
{
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.windowTitle(), QStringLiteral("Tempadix (version 2.01)"));
    // The pixel sizes below hold at a scale of 1.0. Checking the scale first makes a run at
    // another text size fail here, and not as a puzzling size mismatch.
    QCOMPARE(f.ScaleFactor(), 1.0);
    QCOMPARE(f.size(), QSize(351, 234));
    QCOMPARE(f.minimumSize(), f.maximumSize()); // not resizable
    const Qt::WindowFlags flags = f.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    QCOMPARE(PickerDate(f), PinnedToday());
    QCOMPARE(f.ComboBox1->Text(), QStringLiteral("20"));
    QCOMPARE(f.ComboBox1->count(), 3);
    QCOMPARE(f.ComboBox1->itemText(0), QStringLiteral("15"));
    QCOMPARE(f.ComboBox1->itemText(1), QStringLiteral("20"));
    QCOMPARE(f.ComboBox1->itemText(2), QStringLiteral("30"));
    QCOMPARE(f.ComboBox1->maxVisibleItems(), 8);
    for (TSpinEdit *s : { f.SpinEdit1, f.SpinEdit2, f.SpinEdit3, f.SpinEdit4, f.SpinEdit5,
             f.SpinEdit6, f.SpinEdit7 }) {
        QCOMPARE(s->Text(), QStringLiteral("8"));
        QCOMPARE(s->MinValue, 0);
        QCOMPARE(s->MaxValue, 12);
    }
    // Each caption with its mnemonic (Alt+D, Alt+U, Alt+H, Alt+I, Alt+A).
    QCOMPARE(f.Label1->text(), QStringLiteral("&Date de début du planning"));
    QCOMPARE(f.Label2->text(), QStringLiteral("D&urée rendez-vous (mn)"));
    QCOMPARE(f.Label4->text(), QStringLiteral("&Heure de début du planning pour chaque jour :"));
    QCOMPARE(f.Button1->text(), QStringLiteral("&Imprimer"));
    QCOMPARE(f.Button2->text(), QStringLiteral("&Aide"));
    QVERIFY(!f.Label3->text().isEmpty());
    QVERIFY(f.Label5->font().bold());
    // The design's red, darkened just enough to read 4.5:1 on the window.
    const QColor letter = f.Label5->palette().color(QPalette::WindowText);
    // Hue 0 is red at any lightness, so the colour may be darkened but not tinted. A grey or black
    // has hue -1 in Qt and would fail as well.
    QCOMPARE(letter.hslHue(), 0);
    QVERIFY(ContrastRatio(letter, f.palette().color(QPalette::Window)) >= 4.5);
    QCOMPARE(f.DateTimePicker1->displayFormat(),
        QLocale(QStringLiteral("fr_FR")).dateFormat(QLocale::LongFormat));
    QCOMPARE(f.DateTimePicker1->text(), QStringLiteral("mercredi 16 décembre 2026"));
    QVERIFY(f.DateTimePicker1->calendarPopup());
}

void tst_MainWindow::controlGeometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // True for labels, whose width depends on the font and on their current text; false for
    // controls whose whole rectangle is fixed.
    QTest::addColumn<bool>("sizesToText");
    QTest::newRow("Label1") << "Label1" << QRect(8, 8, 126, 13) << true;
    QTest::newRow("Label2") << "Label2" << QRect(232, 8, 113, 13) << true;
    QTest::newRow("Label3") << "Label3" << QRect(152, 216, 188, 13) << true;
    QTest::newRow("Label4") << "Label4" << QRect(8, 88, 221, 13) << true;
    // These widths just complete the rectangle: for label rows the test compares the corner and
    // the height and takes the width from the font. A fixed width could not hold, because showing
    // the window on a Wednesday turns Label5 from L into M.
    const int letterWidths[] = { 11, 15, 15, 10, 13, 13, 14 };
    // The seven columns are 48 pixels apart: the last letter, Label11, sits at 24 + 48 * 6 = 312,
    // above SpinEdit7 at 8 + 48 * 6 = 296.
    for (int i = 0; i < 7; ++i) {
        const QString name = QStringLiteral("Label%1").arg(5 + i);
        QTest::newRow(qPrintable(name))
            << name << QRect(24 + 48 * i, 112, letterWidths[i], 20) << true;
    }
    QTest::newRow("DateTimePicker1") << "DateTimePicker1" << QRect(8, 32, 186, 21) << false;
    QTest::newRow("ComboBox1") << "ComboBox1" << QRect(296, 32, 41, 21) << false;
    QTest::newRow("Button1") << "Button1" << QRect(224, 176, 75, 25) << false;
    QTest::newRow("Button2") << "Button2" << QRect(40, 176, 75, 25) << false;
    for (int i = 0; i < 7; ++i) {
        const QString name = QStringLiteral("SpinEdit%1").arg(1 + i);
        QTest::newRow(qPrintable(name)) << name << QRect(8 + 48 * i, 136, 41, 22) << false;
    }
}

void tst_MainWindow::controlGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, sizesToText);
    TForm1 f;
    QWidget *w = FormControl(f, name);
    QVERIFY(w);
    f.show();
    if (sizesToText) {
        // A label keeps its corner and height; its width is its text's, as shown (a mnemonic's
        // "&" is not).
        QCOMPARE(w->pos(), geometry.topLeft());
        QCOMPARE(w->height(), geometry.height());
        auto *label = static_cast<QLabel *>(w);
        QCOMPARE(w->width(),
            label->fontMetrics().horizontalAdvance(
                QString(label->text()).remove(QLatin1Char('&'))));
        // QRect::right() is left + width - 1, the last pixel inside, so "less than the window's
        // width" means fully inside. A Label2 113 wide at x = 232 ends at 344, within 351.
        QVERIFY2(w->geometry().right() < f.width(), "label runs out of the window");
    } else {
        QCOMPARE(w->geometry(), geometry);
    }
}

void tst_MainWindow::layoutFollowsTheTextHeight()
{
    // Run at 96 dpi and again, as its own CTest entry, at 120 dpi without Qt's own scaling.
    TForm1 f;
    f.show();
    QImage design(1, 1, QImage::Format_ARGB32);
    // 3780 dots per metre times 0.0254 is 96.01, so the one-pixel image acts as a 96 dpi device to
    // measure the font against.
    design.setDotsPerMeterX(3780);
    design.setDotsPerMeterY(3780);
    // The expected scale is the ratio of the same font's height on the window and on the 96 dpi
    // image. It is not the ratio of the dpi values, as font heights need not grow in exact step
    // with them.
    const double scale
        = QFontMetricsF(f.font(), &f).height() / QFontMetricsF(f.font(), &design).height();
    QCOMPARE(f.ScaleFactor(), scale);
    // Without the variable the test insists on 96 dpi, so a run on another screen fails instead of
    // passing at an unplanned scale.
    const int expectedDpi = qEnvironmentVariableIsSet("TEMPADIX_TEST_DPI")
        ? qEnvironmentVariableIntValue("TEMPADIX_TEST_DPI")
        : 96;
    QCOMPARE(f.logicalDpiY(), expectedDpi);
    // At 96 dpi both heights are the same, so the scale is exactly 1. At 120 dpi it should be near
    // 120 / 96 = 1.25, and the loose 1.1 leaves room for font rounding.
    if (f.logicalDpiY() == 96)
        QCOMPARE(scale, 1.0);
    else
        QVERIFY(scale > 1.1);
    // Each number is rounded on its own, halves away from zero: at a scale of 1.25, 351 gives
    // 438.75 and so 439, and 234 gives 292.5 and so 293.
    auto scaled = [scale](int v) { return int(std::lround(v * scale)); };
    QCOMPARE(f.size(), QSize(scaled(351), scaled(234)));
    QCOMPARE(f.Button1->geometry(), QRect(scaled(224), scaled(176), scaled(75), scaled(25)));
    QCOMPARE(f.SpinEdit7->geometry(), QRect(scaled(296), scaled(136), scaled(41), scaled(22)));
    QCOMPARE(f.Label11->pos(), QPoint(scaled(312), scaled(112)));
    QVERIFY(f.Label2->geometry().right() < f.width());
}

void tst_MainWindow::tabOrderAndStartFocus()
{
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.DateTimePicker1->setFocus(Qt::ActiveWindowFocusReason);
    const QList<QWidget *> expected { f.DateTimePicker1, f.ComboBox1, f.SpinEdit1, f.SpinEdit2,
        f.SpinEdit3, f.SpinEdit4, f.SpinEdit5, f.SpinEdit6, f.SpinEdit7, f.Button1, f.Button2 };
    // The check comes before the Tab press: step 0 looks at the focus set above, step 10 at
    // Button2. Where the last Tab leads is not checked.
    for (int i = 0; i < expected.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        // Composite controls give the focus to their inner line edit.
        while (focus && focus->focusProxy())
            focus = focus->focusProxy();
        // Either the control itself or a child of it may hold the focus, since spin boxes, the
        // combo box and the date field contain a line edit.
        QVERIFY2(focus == expected[i] || expected[i]->isAncestorOf(focus),
            qPrintable(QStringLiteral("step %1").arg(i)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

// The letters are the French initials LMMJVSD rotated to begin at the row's day: for Thursday, LMM
// moves from the front to the end and gives JVSDLMM. Tuesday and Wednesday both begin with M, so
// just the whole string tells them apart.
void tst_MainWindow::lettersFollowTheFirstDay_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("letters");
    QTest::newRow("Monday") << QDate(2026, 12, 14) << "LMMJVSD";
    QTest::newRow("Tuesday") << QDate(2026, 12, 15) << "MMJVSDL";
    QTest::newRow("Wednesday") << QDate(2026, 12, 16) << "MJVSDLM";
    QTest::newRow("Thursday") << QDate(2026, 12, 17) << "JVSDLMM";
    QTest::newRow("Friday") << QDate(2026, 12, 18) << "VSDLMMJ";
    QTest::newRow("Saturday") << QDate(2026, 12, 19) << "SDLMMJV";
    QTest::newRow("Sunday") << QDate(2026, 12, 20) << "DLMMJVS";
}

// Reaches the row's day by two routes, as today's date when the window opens and as a choice in
// the calendar. Both must give the same letters.
void tst_MainWindow::lettersFollowTheFirstDay()
{
    QFETCH(QDate, date);
    QFETCH(QString, letters);

    // Started on that day.
    PinToday(date);
    // Building the window leaves the captions alone; showing it relabels them. Hence one check
    // before show() and one after.
    TForm1 started;
    QCOMPARE(DayLetters(started), QStringLiteral("LMMJVSD")); // the design's captions
    started.show();
    QCOMPARE(DayLetters(started), letters);

    // Chosen in the calendar of a window started on a Monday.
    PinToday(QDate(2026, 12, 14));
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.DateTimePicker1->DropDown();
    QCalendarWidget *calendar = f.DateTimePicker1->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    calendar->setSelectedDate(date);
    // Enter in the month grid takes the selected day and closes the calendar.
    QTest::keyClick(calendar->findChild<QAbstractItemView *>(), Qt::Key_Return);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(PickerDate(f), date);
    QCOMPARE(DayLetters(f), letters);

    // Opened and closed again with Escape: recomputed, unchanged.
    f.DateTimePicker1->DropDown();
    QTRY_VERIFY(calendar->isVisible());
    QTest::keyClick(calendar, Qt::Key_Escape);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(DayLetters(f), letters);
    // Escape must close the calendar popup and not the window under it.
    QVERIFY(f.isVisible());
}

void tst_MainWindow::keyboardEditRelabelsAtOnce()
{
    PinToday(QDate(2026, 12, 16)); // Wednesday
    TForm1 f;
    // Away from the screen's edges, where the calendar fits under the field.
    f.move(f.screen()->availableGeometry().topLeft() + QPoint(200, 100));
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.DateTimePicker1->setFocus(Qt::TabFocusReason);
    // Up changes the current section, so the day must be selected for the date to move from 16 to
    // 17 and not by a month or a year.
    f.DateTimePicker1->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(f.DateTimePicker1, Qt::Key_Up); // Thursday 17
    QCOMPARE(PickerDate(f), QDate(2026, 12, 17));
    QCOMPARE(DayLetters(f), QStringLiteral("JVSDLMM")); // at once, not at the next close-up
    f.DateTimePicker1->DropDown();
    QCalendarWidget *calendar = f.DateTimePicker1->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    // The calendar hangs below the field, right edges aligned.
    const QRect popup = calendar->window()->frameGeometry();
    const QPoint fieldBottomRight = f.DateTimePicker1->mapToGlobal(
        QPoint(f.DateTimePicker1->width(), f.DateTimePicker1->height()));
    // QRect::right() is the last pixel inside, while the mapped point lies one past the field's
    // last pixel; the + 1 puts both on the same footing.
    QCOMPARE(popup.right() + 1, fieldBottomRight.x());
    // An overlap of one pixel is accepted, so the two borders may share a line.
    QVERIFY(popup.top() >= fieldBottomRight.y() - 1);
    QTest::keyClick(calendar, Qt::Key_Escape);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(DayLetters(f), QStringLiteral("JVSDLMM"));
}

void tst_MainWindow::foreignDayNamesStillGiveTheRightLetters()
{
    // The letters follow the weekday itself, whatever language names the days.
    ScopedFormatSettings english(SettingsFor(QStringLiteral("en_US")));
    PinToday(QDate(2026, 12, 20)); // Sunday
    TForm1 f;
    f.show();
    // An initial cut from the English name would be S for Sunday; the expected D is that of
    // dimanche.
    QCOMPARE(DayLetters(f), QStringLiteral("DLMMJVS"));
}

void tst_MainWindow::comboTakesAnyText()
{
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    const QString spinsBefore = f.SpinEdit1->Text();
    const QDate dateBefore = PickerDate(f);
    QLineEdit *edit = f.ComboBox1->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("45"));
    QCOMPARE(f.ComboBox1->Text(), QStringLiteral("45"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(f.ComboBox1->count(), 3); // typed text is never added to the list
    // Quotes, percent sequences and 5000 accented letters must come back unchanged, which shows
    // that the field neither shortens nor interprets its text.
    const QString odd = QString(5000, u'é') + QStringLiteral("'; DROP TABLE \"x\" %s %n");
    edit->selectAll();
    edit->insert(odd);
    QCOMPARE(f.ComboBox1->Text(), odd);
    QCOMPARE(f.SpinEdit1->Text(), spinsBefore);
    QCOMPARE(PickerDate(f), dateBefore);
    QVERIFY(env->TakeErrors().isEmpty());
}

void tst_MainWindow::enterAndEscapePressNoButtonWithoutFocus()
{
    // Build folders carry the help document beside the program, as installs do.
    const QString doc = HelpDocumentPath();
    // With the document in place a press of Button2 would add a URL to the recorder. Without it
    // the program shows its own help window and records nothing, and the empty list checked below
    // would prove little.
    PlaceHelpDocument();
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    for (QWidget *w :
        std::initializer_list<QWidget *> { f.SpinEdit3, f.ComboBox1, f.DateTimePicker1 }) {
        w->setFocus(Qt::TabFocusReason);
        // The key goes to whichever inner widget really has the focus, as a user's key press
        // would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
    QVERIFY(f.isVisible());
    QVERIFY(recorder.urls.isEmpty());
    QVERIFY(printer->Calls().isEmpty());
    QVERIFY(env->TakeErrors().isEmpty());
    f.Button2->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.Button2, Qt::Key_Return);
    // With the focus on Button2, Return presses it exactly once and leaves Button1, the print
    // button, alone.
    QCOMPARE(recorder.urls.size(), 1);
    QVERIFY(printer->Calls().isEmpty());
    QFile::remove(doc);
}

void tst_MainWindow::helpOpensTheDocument_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("beside the program") << true;
    QTest::newRow("missing: the program's own help") << false;
}

void tst_MainWindow::helpOpensTheDocument()
{
    QFETCH(bool, present);
    const QString doc = HelpDocumentPath();
    // Both rows start without the document, because a test stopped by a failed check may have left
    // it behind.
    QFile::remove(doc);
    if (present)
        QVERIFY(PlaceHelpDocument());
    TForm1 f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.Button2, Qt::LeftButton);
    if (present) {
        QCOMPARE(recorder.urls, QList<QUrl> { QUrl::fromLocalFile(doc) });
        QVERIFY(!f.findChild<THelpWindow *>());
    } else {
        QVERIFY(recorder.urls.isEmpty());
        // The built-in help is a child of the form, so findChild() tells which of the two ways was
        // taken.
        QVERIFY(f.findChild<THelpWindow *>());
    }
    QVERIFY(env->TakeErrors().isEmpty());
    QVERIFY(f.isVisible());
    QFile::remove(doc);
}

void tst_MainWindow::showErrorIsReportedAndWindowShown()
{
    // A date the platform cannot build makes the show event fail: the error box reports it
    // and the window still appears.
    PinToday(QDate(2026, 12, 16));
    // The lambda runs when the date is asked for, not on this line, so 30 February fails inside
    // the window's own code.
    SetDateSourceForTesting([]() -> TDateTime { return EncodeDate(2026, 2, 30); });
    TForm1 f;
    f.show();
    QVERIFY(f.isVisible());
    // Comparing the whole list also proves that the failure is reported just once.
    QCOMPARE(
        env->TakeErrors(), QStringList { QStringLiteral("Argument incorrect pour date encode.") });
}

// The Q_OBJECT class lives in this .cpp, so its moc output has to be included here, after the
// class.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
