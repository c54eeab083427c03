// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutbox.h"
#include "form1.h"
#include "helpwindow.h"
#include "previewwindow.h"
#include "recordingprinter.h"
#include "settingsdialog.h"
#include "sysutils.h"
#include "testsupport.h"
#include "windowfixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTextBrowser>
#include <QtTest>

namespace {

// Asks Qt's accessibility layer rather than the widget's accessibleName property, so that a name
// Qt derives from a caption or from the widget's own text counts as well: it is what a screen
// reader would get. An object without an interface gives an empty string, so the comparison in the
// caller fails instead of crashing.
QString accessibleName(QObject *o)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(o);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Keeps the order of the boxes, SpinEdit1 first, so that the result can be compared index by index
// with names built from the date, date.addDays(0) to date.addDays(6).
QStringList hourNames(const TForm1 &f)
{
    QStringList names;
    for (TSpinEdit *s : { f.SpinEdit1, f.SpinEdit2, f.SpinEdit3, f.SpinEdit4, f.SpinEdit5,
             f.SpinEdit6, f.SpinEdit7 })
        names << accessibleName(s);
    return names;
}

// The notification a window shows to screen readers, if any: what they hear when it appears.
QLabel *announcement(QWidget *window)
{
    // Found by object name; null as long as the window has no such label, so callers test the
    // pointer before its visibility.
    return window->findChild<QLabel *>(QStringLiteral("tpx_announcement"));
}

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    int shown = 0;
    // Returns false so that the Show event still reaches the watched widget: the filter only looks
    // on. Showing a widget that is already visible sends no such event, so a count of 1 means it
    // had been hidden before.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

} // namespace

// QtTest runs each slot once per row of the matching _data slot, with init() and cleanup() around
// every row, so no row may count on what another left behind. QObject has to stay the first base
// class, since moc requires it.
class tst_Accessibility : public QObject, protected WindowCommandsFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void everyControlHasAFrenchName_data();
    void everyControlHasAFrenchName();
    void captionsNameTheirControls_data();
    void captionsNameTheirControls();
    void namesAndLettersFollowEveryDateChange_data();
    void namesAndLettersFollowEveryDateChange();
    void keysReachEveryCommand_data();
    void keysReachEveryCommand();
    void menuKeyRequestOpensTheWindowMenu_data();
    void menuKeyRequestOpensTheWindowMenu();
    void refusedSlotGetsTheFocusBack_data();
    void refusedSlotGetsTheFocusBack();
    void mnemonicsDoNotClash();
    void sentWeekIsAnnounced_data();
    void sentWeekIsAnnounced();
    void otherWindowsNameTheirParts();
    void arrowFieldsReadAsEditableText_data();
    void arrowFieldsReadAsEditableText();
    void settingsListsNamedByTheirCaption();
    void settingsTabReachesTheButtons_data();
    void settingsTabReachesTheButtons();
    void settingsCorrectionDropsTheRefusal_data();
    void settingsCorrectionDropsTheRefusal();
    void sidesThirdStateSaidInWords_data();
    void sidesThirdStateSaidInWords();
    void helpTextReadWithTheCaret();
};

void tst_Accessibility::initTestCase()
{
    // Qt leaves accessibility inactive until an assistive tool asks for it, and then skips work
    // meant for screen readers. Switched on once here, before a window is made, so that the tests
    // see what a user of such a tool gets.
    QAccessible::setActive(true);
}

void tst_Accessibility::init()
{
    // Pins today for every test. The dates, day names and day letters expected in the tables below
    // follow from this Wednesday: the first hour box is Wednesday the 16th and the seventh is
    // Tuesday the 22nd. Changing it means changing those rows too.
    initWindow(QDate(2026, 12, 16)); // a Wednesday
    // The keys that ask for help reach the desktop with the document, as installed.
    PlaceHelpDocument();
}

void tst_Accessibility::cleanup()
{
    cleanupWindow();
}

void tst_Accessibility::everyControlHasAFrenchName_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("date") << "DateTimePicker1"
                          << "Date de début du planning";
    QTest::newRow("slot, not its text") << "ComboBox1"
                                        << "Durée rendez-vous (mn)";
    // The seven days from the date pinned in init(), in the order of the boxes, not a week that
    // starts on Monday: days[4], "dimanche 20", belongs to SpinEdit5, and "lundi 21" comes after
    // it.
    const char *days[] = { "mercredi 16", "jeudi 17", "vendredi 18", "samedi 19", "dimanche 20",
        "lundi 21", "mardi 22" };
    for (int i = 0; i < 7; ++i) {
        QTest::newRow(qPrintable(QStringLiteral("hour box %1").arg(i + 1)))
            << QStringLiteral("SpinEdit%1").arg(i + 1)
            << QStringLiteral("Heure de début, %1 décembre").arg(QLatin1String(days[i]));
    }
    QTest::newRow("Imprimer") << "Button1"
                              << "Imprimer";
    QTest::newRow("Aide") << "Button2"
                          << "Aide";
    // On screen these labels hold one letter, and mardi and mercredi share the M. The accessible
    // name has to be the whole word to tell them apart.
    QTest::newRow("first letter") << "Label5"
                                  << "mercredi";
    QTest::newRow("last letter") << "Label11"
                                 << "mardi";
    QTest::newRow("notice") << "Label3"
                            << "© 2026 L'équipe Tempadix";
}

void tst_Accessibility::everyControlHasAFrenchName()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    TForm1 *f = showForm();
    QVERIFY(f);
    QWidget *w = FormControl(*f, control);
    QVERIFY(w);
    QCOMPARE(accessibleName(w), name);
    if (control == QLatin1String("window"))
        QCOMPARE(QAccessible::queryAccessibleInterface(w)->role(), QAccessible::Window);
    if (control == QLatin1String("ComboBox1")) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        // The name says what the field is and the value says what it holds. The 20 must be here
        // and not in the name, or the field would be announced as a number with no meaning.
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("20"));
        QCOMPARE(iface->childCount(), 2); // its list and its text field
    }
}

void tst_Accessibility::captionsNameTheirControls_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("control");
    QTest::newRow("date") << "Label1"
                          << "DateTimePicker1";
    QTest::newRow("slot") << "Label2"
                          << "ComboBox1";
    // One caption stands above seven boxes but can be tied to only one of them. The boxes have
    // names of their own with the day in them, so the other six are not left unnamed.
    QTest::newRow("hours: the first box") << "Label4"
                                          << "SpinEdit1";
}

void tst_Accessibility::captionsNameTheirControls()
{
    QFETCH(QString, caption);
    QFETCH(QString, control);
    TForm1 *f = showForm();
    QVERIFY(f);
    QWidget *label = FormControl(*f, caption);
    QWidget *target = FormControl(*f, control);
    // Reduces the interface and relation pairs to the objects behind them, so that they compare
    // directly with the widgets. The relation passed in is the role of the objects returned:
    // Labelled lists what the given widget labels, Label lists what labels it.
    auto related = [](QWidget *from, QAccessible::Relation relation) {
        QList<QObject *> objects;
        for (const auto &[iface, kind] :
            QAccessible::queryAccessibleInterface(from)->relations(relation))
            objects << iface->object();
        return objects;
    };
    // The control is labelled by the caption; the caption is the control's label.
    QCOMPARE(related(label, QAccessible::Labelled), QList<QObject *> { target });
    // Looser than the check above: the caption must label exactly one control, while the control
    // may have other labels besides this one.
    QVERIFY(related(target, QAccessible::Label).contains(label));
    // The caption reads without its mnemonic mark.
    QVERIFY(!accessibleName(label).contains(QLatin1Char('&')));
}

void tst_Accessibility::namesAndLettersFollowEveryDateChange_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QDate>("date");
    QTest::newRow("Up on the day") << "up" << QDate(2026, 12, 17);
    QTest::newRow("a year typed") << "typed" << QDate(2027, 12, 16);
    QTest::newRow("the wheel") << "wheel" << QDate(2026, 12, 17);
    QTest::newRow("the calendar") << "calendar" << QDate(2026, 12, 20);
    // Printing moves the picker on by a week: 16 + 7 = 23 December.
    QTest::newRow("a printed week") << "print" << QDate(2026, 12, 23);
}

// Each row changes the date by another route, and all of them end in the same checks. Those use
// QCOMPARE and not QTRY_COMPARE on purpose: letters and names must be right as soon as the date
// is, with no wait in which a screen reader could read the old day.
void tst_Accessibility::namesAndLettersFollowEveryDateChange()
{
    QFETCH(QString, how);
    QFETCH(QDate, date);
    TForm1 *f = showForm();
    QVERIFY(f);
    TDateTimePicker *picker = f->DateTimePicker1;
    if (how == QLatin1String("up")) {
        picker->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(picker, Qt::Key_Up);
    } else if (how == QLatin1String("typed")) {
        picker->setCurrentSection(QDateTimeEdit::YearSection);
        QTest::keyClick(picker, Qt::Key_End); // the year field
        QTest::keyClicks(picker, QStringLiteral("2027"));
    } else if (how == QLatin1String("wheel")) {
        picker->setCurrentSection(QDateTimeEdit::DaySection);
        const QPointF at(picker->width() / 4.0, picker->height() / 2.0);
        // An angle delta of 120 is one notch of an ordinary wheel, hence one step of the day
        // section: 16 becomes 17. The event is built by hand and sent straight to the picker, so
        // the real mouse position plays no part.
        QWheelEvent wheel(at, picker->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(picker, &wheel);
    } else if (how == QLatin1String("calendar")) {
        picker->DropDown();
        QCalendarWidget *calendar = picker->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        calendar->setSelectedDate(date);
        // Return goes to the table inside the calendar, which is what has the keys when a user
        // picks a day. The waits before and after let the popup really open and close, so that the
        // date is read once the choice is accepted.
        QTest::keyClick(calendar->findChild<QAbstractItemView *>(), Qt::Key_Return);
        QTRY_VERIFY(!calendar->isVisible());
    } else {
        QTest::mouseClick(f->Button1, Qt::LeftButton);
        // Shows that the week was really printed: a date that moved without a print would
        // otherwise pass.
        QCOMPARE(printer->Submitted(), 1);
    }
    QCOMPARE(PickerDate(*f), date);
    QCOMPARE(env->TakeErrors(), QStringList());

    // Letters and names of the new week's days, straight away.
    static const char initials[] = "LMMJVSD";
    QString expectedLetters;
    QStringList expectedNames;
    // A fixed locale, so that the expected day and month names do not depend on the language of
    // the machine that runs the test.
    const QLocale french(QStringLiteral("fr_FR"));
    for (int n = 0; n < 7; ++n) {
        const QDate day = date.addDays(n);
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the minus one. For 17
        // December, a Thursday, 4 - 1 = 3 picks J, and the seven days give "JVSDLMM".
        expectedLetters += QLatin1Char(initials[day.dayOfWeek() - 1]);
        expectedNames << QStringLiteral("Heure de début, ")
                + french.toString(day, QStringLiteral("dddd d MMMM"));
    }
    QCOMPARE(DayLetters(*f), expectedLetters);
    QCOMPARE(hourNames(*f), expectedNames);
    QCOMPARE(accessibleName(f->Label5), french.toString(date, QStringLiteral("dddd")));
}

// "reaches" is either the name of the control that must get the focus or one of the words the test
// branches on: menu, printed, help, preview, pdf, about. An empty menuLetter means that the key
// alone does the job. In the rows that move the focus, "from" differs from "reaches", so a key
// that does nothing fails.
void tst_Accessibility::keysReachEveryCommand_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("menuLetter"); // typed in the menu the key opened
    QTest::addColumn<QString>("reaches");
    const auto alt = [](Qt::Key k) { return QKeyCombination(Qt::ALT, k); };
    QTest::newRow("Alt+D: date") << "Button2" << alt(Qt::Key_D) << ""
                                 << "DateTimePicker1";
    QTest::newRow("Alt+U: slot") << "Button2" << alt(Qt::Key_U) << ""
                                 << "ComboBox1";
    QTest::newRow("Alt+H: first hour") << "ComboBox1" << alt(Qt::Key_H) << ""
                                       << "SpinEdit1";
    QTest::newRow("Alt+I: print") << "SpinEdit3" << alt(Qt::Key_I) << ""
                                  << "printed";
    QTest::newRow("Alt+A: help") << "SpinEdit3" << alt(Qt::Key_A) << ""
                                 << "help";
    const QKeyCombination shiftF10(Qt::SHIFT, Qt::Key_F10);
    const QKeyCombination menuKey(Qt::Key_Menu);
    QTest::newRow("Maj+F10 on the date") << "DateTimePicker1" << shiftF10 << ""
                                         << "menu";
    QTest::newRow("Maj+F10 on the slot text") << "ComboBox1" << shiftF10 << ""
                                              << "menu";
    QTest::newRow("Maj+F10 on an hour box") << "SpinEdit5" << shiftF10 << ""
                                            << "menu";
    QTest::newRow("Menu on an hour box") << "SpinEdit2" << menuKey << ""
                                         << "menu";
    QTest::newRow("Menu on the slot text") << "ComboBox1" << menuKey << ""
                                           << "menu";
    QTest::newRow("Menu on Aide") << "Button2" << menuKey << ""
                                  << "menu";
    QTest::newRow("menu, p: preview") << "SpinEdit3" << shiftF10 << "p"
                                      << "preview";
    QTest::newRow("menu, e: PDF") << "SpinEdit3" << shiftF10 << "e"
                                  << "pdf";
    QTest::newRow("menu, i: print") << "SpinEdit3" << menuKey << "i"
                                    << "printed";
    QTest::newRow("menu, a: help") << "DateTimePicker1" << shiftF10 << "a"
                                   << "help";
    QTest::newRow("menu, o: about") << "Button1" << menuKey << "o"
                                    << "about";
}

void tst_Accessibility::keysReachEveryCommand()
{
    QFETCH(QString, from);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, menuLetter);
    QFETCH(QString, reaches);
    TForm1 *f = showForm();
    QVERIFY(f);
    FormControl(*f, from)->setFocus(Qt::TabFocusReason);
    // An hour typed past its maximum and not yet left is clamped by whatever prints.
    f->SpinEdit3->SetText(QStringLiteral("15"));
    // Sent to the widget that really has the focus, which can be a part inside the control, such
    // as a combo box's text field. The key then takes the path a real one would, and a part that
    // swallowed it would make the test fail.
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    auto *menu = f->findChild<QMenu *>();
    if (!menuLetter.isEmpty()) {
        QTRY_VERIFY(menu->isVisible());
        // In an open menu a mnemonic is typed without Alt. The menu has to be visible first, and
        // closed again afterwards, before the effect of the command is looked at.
        QTest::keyClick(menu, menuLetter.at(0).toLatin1());
        QTRY_VERIFY(!menu->isVisible());
    }

    // Checked before any branch, so that an error message is reported as such and not as a missing
    // preview or print.
    QCOMPARE(env->TakeErrors(), QStringList());
    if (reaches == QLatin1String("menu")) {
        QTRY_VERIFY(menu->isVisible());
        // Under the control that has the focus.
        QWidget *focus = FormControl(*f, from);
        // Compares the top of the menu with the bottom edge of the control in screen coordinates
        // and lets them differ by one pixel: with the edge at 100, the menu may start at 99, 100
        // or 101.
        QVERIFY(qAbs(menu->pos().y() - focus->mapToGlobal(QPoint(0, focus->height())).y()) < 2);
        menu->close();
    } else if (reaches == QLatin1String("printed")) {
        QTRY_COMPARE(printer->Submitted(), 1);
        // The 15 typed above was still being edited when the key came. It must have been brought
        // down to 12 by the print itself, since nothing here made the box lose the focus first.
        QCOMPARE(f->SpinEdit3->Text(), QStringLiteral("12"));
    } else if (reaches == QLatin1String("help")) {
        QTRY_COMPARE(recorder.urls.size(), 1);
    } else if (reaches == QLatin1String("preview")) {
        auto *preview = f->findChild<TPreviewWindow *>();
        QVERIFY(preview);
        // Where the focus lands, named after the week shown.
        QTRY_COMPARE(accessibleName(preview->focusWidget()),
            QStringLiteral("Aperçu de la semaine du mercredi 16 décembre 2026"));
    } else if (reaches == QLatin1String("pdf")) {
        QVERIFY(QFileInfo::exists(chosenPdfPath));
    } else if (reaches == QLatin1String("about")) {
        QVERIFY(f->findChild<TAboutBox *>());
    } else {
        QWidget *w = QApplication::focusWidget();
        QWidget *expected = FormControl(*f, reaches);
        // The focus may sit on a child of the control, as with the text field of a combo box, so a
        // control that contains the focused widget counts as reached.
        QVERIFY2(w == expected || expected->isAncestorOf(w), qPrintable(reaches));
        QCOMPARE(printer->Submitted(), 0);
        QVERIFY(recorder.urls.isEmpty());
    }
    // A print moves the picker to the next week, so that row is left out, and the PDF row with it.
    // Every other command must leave the date where it was: opening a menu, the help or the
    // preview is not a sent week.
    if (reaches != QLatin1String("printed") && reaches != QLatin1String("pdf"))
        QCOMPARE(PickerDate(*f), PinnedToday());
}

void tst_Accessibility::menuKeyRequestOpensTheWindowMenu_data()
{
    // Under X11 the Menu key reaches the focused control as a context menu request, not as a
    // key the window's shortcut would see.
    QTest::addColumn<QString>("from");
    QTest::newRow("slot text") << "ComboBox1";
    QTest::newRow("hour box") << "SpinEdit4";
    QTest::newRow("date") << "DateTimePicker1";
    QTest::newRow("Imprimer") << "Button1";
}

void tst_Accessibility::menuKeyRequestOpensTheWindowMenu()
{
    QFETCH(QString, from);
    TForm1 *f = showForm();
    QVERIFY(f);
    FormControl(*f, from)->setFocus(Qt::TabFocusReason);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    // An editing menu may run a loop of its own: whatever opened is noted and closed.
    QPointer<QWidget> opened;
    // Armed before the event is sent: a menu that runs its own loop keeps sendEvent() from
    // returning, and only a timer can then close it. The QPointer turns null if the menu is
    // deleted on closing, so a menu made just for the occasion fails the check below instead of
    // leaving a dangling pointer.
    QTimer::singleShot(200, [&opened] {
        opened = QApplication::activePopupWidget();
        if (opened)
            opened->close();
    });
    QContextMenuEvent request(
        QContextMenuEvent::Keyboard, QPoint(2, 2), focus->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(focus, &request);
    // Longer than the 200 ms of the timer, so that when the menu does not block, the timer has
    // still fired before its result is read, and before the local variable it refers to goes out
    // of scope.
    QTest::qWait(300);
    // Direct children only: a menu that belongs to a control inside the window must not be taken
    // for the window's own.
    auto *windowMenu = f->findChild<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(opened);
    QCOMPARE(opened.data(), windowMenu);
    QCOMPARE(accessibleName(windowMenu), QStringLiteral("Menu de la fenêtre"));
    // Under the control, not under the mouse.
    QWidget *control = FormControl(*f, from);
    QCOMPARE(windowMenu->pos().y(), control->mapToGlobal(QPoint(0, control->height())).y());
}

void tst_Accessibility::refusedSlotGetsTheFocusBack_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("error"); // after the field's name
    QTest::newRow("not a number, Imprimer") << "vingt"
                                            << "click"
                                            << "'vingt' n'est pas une valeur entière correcte.";
    QTest::newRow("negative, Ctrl+P") << "-20"
                                      << "Ctrl+P"
                                      << "'-20' n'est pas une durée de rendez-vous correcte.";
    // An empty error means that the wording is not compared; the row still demands exactly one
    // error, the focus back in the field and nothing printed.
    QTest::newRow("0, preview") << "0"
                                << "Ctrl+Maj+P"
                                << "";
    QTest::newRow("120, PDF") << "120"
                              << "Ctrl+S"
                              << "";
}

void tst_Accessibility::refusedSlotGetsTheFocusBack()
{
    QFETCH(QString, slot);
    QFETCH(QString, how);
    QFETCH(QString, error);
    TForm1 *f = showForm();
    QVERIFY(f);
    f->ComboBox1->SetText(slot);
    // The focus is put elsewhere first. Were it already in ComboBox1, the test could not tell
    // whether the refusal brought it back.
    f->SpinEdit2->setFocus(Qt::TabFocusReason);
    if (how == QLatin1String("click"))
        QTest::mouseClick(f->Button1, Qt::LeftButton);
    else if (how == QLatin1String("Ctrl+P"))
        QTest::keyClick(f, Qt::Key_P, Qt::ControlModifier);
    else if (how == QLatin1String("Ctrl+S"))
        QTest::keyClick(f, Qt::Key_S, Qt::ControlModifier);
    else
        QTest::keyClick(f, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    const QStringList errors = env->TakeErrors();
    QCOMPARE(errors.size(), 1);
    // The message as the box spaces it; the spaces compared as plain ones.
    QString shown = errors.first();
    shown.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
    if (!error.isEmpty())
        QCOMPARE(shown, error);
    // Back in the field, its text selected to be typed over.
    QCOMPARE(QApplication::focusWidget(), f->ComboBox1);
    // The whole refused text has to be selected, not just present, so that the next key typed
    // replaces it.
    QCOMPARE(f->ComboBox1->lineEdit()->selectedText(), slot);
    QCOMPARE(printer->Submitted(), 0);
    QVERIFY(!f->findChild<TPreviewWindow *>());
    // The date moves on only for a week that went out: after a refusal the same week must still be
    // there to try again.
    QCOMPARE(PickerDate(*f), PinnedToday());
}

void tst_Accessibility::mnemonicsDoNotClash()
{
    TForm1 f;
    // The letter after the first "&", in lower case since mnemonics ignore case: "&Imprimer" gives
    // i. A text with no "&", or with one at its very end, gives a null character, which the
    // callers treat as a missing mnemonic.
    auto letter = [](const QString &text) {
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toLower() : QChar();
    };
    // The window's captions and buttons.
    QStringList window;
    for (const QString &text : { f.Label1->text(), f.Label2->text(), f.Label4->text(),
             f.Button1->text(), f.Button2->text() }) {
        QVERIFY2(!letter(text).isNull(), qPrintable(text));
        window << letter(text);
    }
    // A set drops duplicates, so equal sizes mean that no letter occurs twice. Two captions with
    // the same letter would make Alt and that letter only move between them instead of acting.
    QCOMPARE(QSet<QString>(window.begin(), window.end()).size(), window.size());
    // The menu.
    QStringList menu;
    // Checked apart from the window's letters, since an open menu takes the keys for itself: i and
    // a serve in both places without a clash.
    for (QAction *a : f.findChild<QMenu *>()->actions()) {
        if (a->isSeparator())
            continue;
        QVERIFY2(!letter(a->text()).isNull(), qPrintable(a->text()));
        menu << letter(a->text());
    }
    QCOMPARE(QSet<QString>(menu.begin(), menu.end()).size(), menu.size());
    // The other windows' buttons.
    TAboutBox about(QString(), &f);
    THelpWindow help(&f);
    TPreviewWindow preview({}, &f);
    // Each window is a scope of its own, so letters may recur from one to the next but not within
    // one. Every button found must have a letter, including any added later.
    for (QWidget *w : std::initializer_list<QWidget *> { &about, &help, &preview }) {
        QStringList letters;
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            QVERIFY2(!letter(b->text()).isNull(), qPrintable(b->text()));
            letters << letter(b->text());
        }
        QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
    }
}

void tst_Accessibility::sentWeekIsAnnounced_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("heard");
    QTest::newRow("Imprimer") << "click"
                              << "20"
                              << "Semaine du mercredi 16 décembre 2026 envoyée à l'imprimante.";
    QTest::newRow("Ctrl+P") << "Ctrl+P"
                            << "20"
                            << "Semaine du mercredi 16 décembre 2026 envoyée à l'imprimante.";
    QTest::newRow("Enregistrer en PDF")
        << "Ctrl+S"
        << "20"
        << "Semaine du mercredi 16 décembre 2026 enregistrée dans « semaine.pdf ».";
    QTest::newRow("a failed print says nothing") << "click"
                                                 << "vingt"
                                                 << "";
}

void tst_Accessibility::sentWeekIsAnnounced()
{
    QFETCH(QString, how);
    QFETCH(QString, slot);
    QFETCH(QString, heard);
    TForm1 *f = showForm();
    QVERIFY(f);
    f->ComboBox1->SetText(slot);
    // Noted before the command, to show below that the announcement does not open a window of its
    // own.
    const QWidgetList windowsBefore = QApplication::topLevelWidgets();
    if (how == QLatin1String("click"))
        QTest::mouseClick(f->Button1, Qt::LeftButton);
    else if (how == QLatin1String("Ctrl+P"))
        QTest::keyClick(f, Qt::Key_P, Qt::ControlModifier);
    else
        QTest::keyClick(f, Qt::Key_S, Qt::ControlModifier);
    const QStringList errors = env->TakeErrors();
    // Exactly one of the two must happen: an error or something to hear. For "vingt" there are
    // errors and no message, so both sides are false and the check holds.
    QCOMPARE(errors.isEmpty(), !heard.isEmpty());
    if (heard.isEmpty()) {
        // The announcement is delayed on purpose, so looking straight away would pass even if one
        // were on its way. The wait outlasts that delay.
        QTest::qWait(1500);
        QLabel *alert = announcement(f);
        QVERIFY(!alert || !alert->isVisible());
        return;
    }
    // Told a moment later, once the screen reader has said where the focus is.
    QTRY_VERIFY(announcement(f) && announcement(f)->isVisible());
    QLabel *alert = announcement(f);
    // For screen readers only, taking no room on the screen.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(alert);
    // A notification: screen readers speak it as it appears, and never count it among the
    // window's dialogs, as they do an alert.
    QCOMPARE(iface->role(), QAccessible::Notification);
    QCOMPARE(iface->text(QAccessible::Name), heard);
    QCOMPARE(alert->size(), QSize(0, 0));
    // Tab must never stop on a label nobody can see.
    QVERIFY(!iface->state().focusable);
    // Nothing new to dismiss, nothing moved on the screen.
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore.size());
    // The form keeps its size, so the label added to it has not entered into the layout.
    QCOMPARE(f->size(), QSize(351, 234));

    // The same message again appears again, so that it is heard again.
    ShowCounter counter;
    // Installed once the first showing is over, so that only a repeat is counted.
    alert->installEventFilter(&counter);
    // A print leaves the picker on 23 December. Without going back to the 16th, the next message
    // would name another week, and a repeated text would not be put to the test.
    f->DateTimePicker1->SetDate(Date()); // the pinned today
    QTest::keyClick(f, Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE(counter.shown, 1);
    // The one label is used again: a new one for each message would pile up in the window.
    QCOMPARE(announcement(f), alert);
    // Told once: nothing more comes.
    QTest::qWait(1500);
    QCOMPARE(counter.shown, 1);
}

void tst_Accessibility::otherWindowsNameTheirParts()
{
    TForm1 f;
    TAboutBox about(QString(), &f);
    QLabel *icon = nullptr;
    // The box is expected to hold two labels, its text and its icon, and the icon is whichever is
    // not Text(). A further label would have to be told apart here.
    for (QLabel *l : about.findChildren<QLabel *>()) {
        if (l != about.Text())
            icon = l;
    }
    QVERIFY(icon);
    QCOMPARE(accessibleName(icon), QStringLiteral("Icône de Tempadix"));

    THelpWindow help(&f);
    QCOMPARE(accessibleName(help.Browser()), QStringLiteral("Texte de l'aide"));

    // Two empty pictures are enough: only their number matters, since it appears in the
    // description.
    TPreviewWindow preview({ QPicture(), QPicture() }, &f);
    QWidget *pages = preview.findChild<QScrollArea *>()->widget();
    QCOMPARE(accessibleName(pages), QStringLiteral("Pages de la semaine"));
    QVERIFY(QAccessible::queryAccessibleInterface(pages)
                ->text(QAccessible::Description)
                .startsWith(QStringLiteral("Les 2 pages")));
}

void tst_Accessibility::arrowFieldsReadAsEditableText_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    // A QVariant because the rows hold different types, an int for the hour and a qint64 for the
    // date. Both are compared as long long.
    QTest::addColumn<QVariant>("value");
    // Words and characters as a screen reader asks for them while the caret moves: at the
    // second character, the word there, the one after it and the character before.
    QTest::addColumn<QString>("wordAt1");
    QTest::addColumn<QString>("wordAfter1");
    QTest::addColumn<QString>("charBefore1");

    QTest::newRow("hour box") << "SpinEdit1"
                              << "8" << QVariant(8) << "8"
                              << ""
                              << "8";
    // Day number of 16 December 2026.
    QTest::newRow("date field") << "DateTimePicker1"
                                << "mercredi 16 décembre 2026" << QVariant(qint64(2461391))
                                << "mercredi"
                                << " "
                                << "m";
}

void tst_Accessibility::arrowFieldsReadAsEditableText()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    QFETCH(QString, wordAt1);
    QFETCH(QString, wordAfter1);
    QFETCH(QString, charBefore1);
    TForm1 *f = showForm();
    auto *w = qobject_cast<QAbstractSpinBox *>(FormControl(*f, control));
    QVERIFY(w);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    QCOMPARE(iface->role(), QAccessible::SpinBox);
    // Not editable, a screen reader keeps its text for a moment and reads a step made then
    // with the old value.
    QVERIFY(iface->state().editable);
    QVERIFY(!iface->state().readOnly);
    QCOMPARE(iface->valueInterface()->currentValue().toLongLong(), value.toLongLong());

    QAccessibleTextInterface *t = iface->textInterface();
    QVERIFY(t);
    QCOMPARE(t->characterCount(), text.size());
    QCOMPARE(t->text(0, t->characterCount()), text);
    // Set to -1 so that a call that leaves them alone cannot pass for one that found position 0.
    int start = -1, end = -1;
    QCOMPARE(t->textAtOffset(0, QAccessible::WordBoundary, &start, &end), wordAt1);
    QCOMPARE(start, 0);
    // The gap between two words counts as a piece of its own: after "mercredi" comes the space,
    // not "16". The hour box holds a single word, so nothing follows.
    QCOMPARE(t->textAfterOffset(0, QAccessible::WordBoundary, &start, &end), wordAfter1);
    QCOMPARE(t->textBeforeOffset(1, QAccessible::CharBoundary, &start, &end), charBefore1);
    QCOMPARE(t->textAtOffset(0, QAccessible::NoBoundary, &start, &end), text);
    QVERIFY(t->textBeforeOffset(0, QAccessible::CharBoundary, &start, &end).isEmpty());
    // A range that runs outside the text gives nothing rather than the part that fits: for "8",
    // asking for 0 to 2 is refused whole.
    QVERIFY(t->text(-1, 2).isEmpty());
    QVERIFY(t->text(0, int(text.size()) + 1).isEmpty());

    // Typed in through the interface, as a screen reader's editing commands do.
    iface->editableTextInterface()->replaceText(0, int(text.size()), text);
    QCOMPARE(t->text(0, t->characterCount()), text);
}

void tst_Accessibility::settingsListsNamedByTheirCaption()
{
    TSettingsDialog dialog(TOfficeSettings {}, showForm());
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        // Labels without a buddy caption no control, so there is no name to compare.
        if (!label->buddy())
            continue;
        // A newer Qt names a caption after its raw text, "&" included.
        QVERIFY2(!accessibleName(label).contains(u'&'), qPrintable(accessibleName(label)));
        // Qt names a list after its choice on this desktop: the caption is its name.
        if (auto *list = qobject_cast<QComboBox *>(label->buddy())) {
            // The caption may go on after the name, so only its beginning is compared. The name
            // must not be empty, since every text starts with the empty one. Editable lists are
            // exempt, as they may carry a name worded differently from their caption.
            const QString name = accessibleName(list);
            QVERIFY2(
                (!name.isEmpty() && accessibleName(label).startsWith(name)) || list->isEditable(),
                qPrintable(name));
            QCOMPARE(QAccessible::queryAccessibleInterface(list)->text(QAccessible::Value),
                list->currentText());
        }
    }
}

void tst_Accessibility::settingsTabReachesTheButtons_data()
{
    QTest::addColumn<bool>("forward");
    QTest::newRow("Tab") << true;
    QTest::newRow("Shift+Tab") << false;
}

// From the first field, Tab (or Shift+Tab) goes round every field and both buttons back to it.
void tst_Accessibility::settingsTabReachesTheButtons()
{
    QFETCH(bool, forward);
    TSettingsDialog dialog(TOfficeSettings {}, showForm());
    dialog.show();
    // The focus arrives some time after show(). Starting earlier would take a widget of the form
    // behind for the first field.
    QTRY_VERIFY(QApplication::focusWidget() && dialog.isAncestorOf(QApplication::focusWidget()));
    QWidget *first = QApplication::focusWidget();
    QStringList reached;
    // The bound stops a test whose focus is stuck or goes round without the first field; otherwise
    // it would never end.
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(
            QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now && dialog.isAncestorOf(now));
        if (now == first)
            break;
        reached << accessibleName(now);
    }
    // The starting field is not added to the list. A loop that never gets back to it adds a name
    // for each of its 80 presses, which is how this check recognises it; a round that closes in
    // time adds fewer.
    QVERIFY2(reached.size() < 79, "Tab never came back to the first field");
    const qsizetype save = reached.indexOf(QStringLiteral("Enregistrer"));
    const qsizetype cancel = reached.indexOf(QStringLiteral("Annuler"));
    QVERIFY2(save >= 0 && cancel >= 0, qPrintable(reached.join(u'|')));
    for (const QString &field : { QStringLiteral("Fermé le dimanche"),
             QStringLiteral("Numéros de semaine"), QStringLiteral("Pauses du lundi") })
        QVERIFY2(reached.contains(field), qPrintable(field + u':' + reached.join(u'|')));
    // The buttons come after the fields going forward, before them going back.
    const qsizetype lastField = reached.indexOf(QStringLiteral("Fermé le dimanche"));
    // Going forward, the order is fields, then buttons, then the first field again, so the save
    // button has the higher index. Shift+Tab from the first field meets the buttons at once, so it
    // has the lower one.
    QVERIFY2(forward ? save > lastField : save < lastField, qPrintable(reached.join(u'|')));
}

void tst_Accessibility::settingsCorrectionDropsTheRefusal_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("mended");
    QTest::newRow("the slot") << "Durée d'un rendez-vous, en minutes"
                              << "0"
                              << "15";
    // The second break starts at 12:30, inside the first, which runs from 12 to 13: the two
    // overlap, and the dialog refuses them.
    QTest::newRow("breaks") << "Pauses du jeudi"
                            << "12-13+12:30-14"
                            << "12-13";
}

// A refused value's message is its field's description until the field is changed: at the
// first change both go, without waiting for another save.
void tst_Accessibility::settingsCorrectionDropsTheRefusal()
{
    QFETCH(QString, field);
    QFETCH(QString, refused);
    QFETCH(QString, mended);
    TSettingsDialog dialog(TOfficeSettings {}, showForm());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QWidget *w = nullptr;
    // Looks at the property the dialog sets, not at the name Qt computes, so that a caption with
    // similar words is not taken for the field.
    for (QWidget *c : dialog.findChildren<QWidget *>()) {
        if (c->accessibleName() == field)
            w = c;
    }
    QVERIFY(w);
    const auto setText = [w](const QString &text) {
        // The fields tried here are combo boxes or plain text fields, and each has its own way to
        // take a text. A row naming another kind of widget would need a branch of its own.
        if (auto *list = qobject_cast<QComboBox *>(w))
            list->setCurrentText(text);
        else
            qobject_cast<QLineEdit *>(w)->setText(text);
    };
    setText(refused);
    // Return presses the dialog's default button, as a user would to save. The refusal keeps the
    // dialog open, with the message showing.
    QTest::keyClick(&dialog, Qt::Key_Return);
    auto *message = dialog.findChild<QLabel *>(QStringLiteral("refusal"));
    QVERIFY(message && message->isVisible());
    const QString said = message->text();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    QCOMPARE(iface->text(QAccessible::Description), said);
    // Nothing is saved after this: the change of text alone has to clear both the description and
    // the message.
    setText(mended);
    // Without a description of its own, Qt gives the tooltip.
    QCOMPARE(iface->text(QAccessible::Description), w->toolTip());
    QVERIFY(!message->isVisible());
}

void tst_Accessibility::sidesThirdStateSaidInWords_data()
{
    QTest::addColumn<std::optional<bool>>("duplex");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("described");
    // An unset Duplex is a state of its own, not a "no": the settings file writes it as an empty
    // value, where the other two are "true" and "false".
    QTest::newRow("the printer's way")
        << std::optional<bool>() << "Recto verso : comme l'imprimante" << true;
    QTest::newRow("two sides") << std::optional<bool>(true) << "Recto verso : recto verso" << false;
    QTest::newRow("one side") << std::optional<bool>(false) << "Recto verso : recto seul" << false;
}

// A screen reader says the three-state box's third state "checked": its name says the state in
// words, followed as the box is clicked round.
void tst_Accessibility::sidesThirdStateSaidInWords()
{
    QFETCH(std::optional<bool>, duplex);
    QFETCH(QString, name);
    QFETCH(bool, described);
    TOfficeSettings settings;
    settings.Duplex = duplex;
    TSettingsDialog dialog(settings, showForm());
    // Picked by its place as the last check box of the dialog. One added after it would be tested
    // in its stead.
    QCheckBox *box = dialog.findChildren<QCheckBox *>().last();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(iface->text(QAccessible::Name), FrenchSpacing(name));
    QCOMPARE(iface->text(QAccessible::Description).contains(QStringLiteral("comme l'imprimante")),
        described);
    // Round the states: each name follows the state shown.
    for (int i = 0; i < 3; ++i) {
        // Three clicks take a three-state box through all its states and back to where it began,
        // whichever row set it. That is why the name after the loop must equal the one before it.
        box->click();
        const QString said = iface->text(QAccessible::Name);
        QCOMPARE(said.contains(QStringLiteral("comme l'imprimante")),
            box->checkState() == Qt::PartiallyChecked);
    }
    QCOMPARE(iface->text(QAccessible::Name), FrenchSpacing(name));
}

// The help's arrow keys move a caret through the text, which screen readers follow and read.
void tst_Accessibility::helpTextReadWithTheCaret()
{
    THelpWindow help;
    help.show();
    QVERIFY(QTest::qWaitForWindowActive(&help));
    QTextBrowser *text = help.Browser();
    QCOMPARE(QApplication::focusWidget(), text);
    QVERIFY(text->isReadOnly());
    const int start = text->textCursor().position();
    // By default a read-only text browser scrolls on the arrow keys and has no caret to move. A
    // position that grows shows that keyboard selection is on, which screen readers need to follow
    // the reading.
    QTest::keyClick(text, Qt::Key_Down);
    QTest::keyClick(text, Qt::Key_Right);
    QVERIFY(text->textCursor().position() > start);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(text);
    QVERIFY(iface->textInterface());
    // The position told to a screen reader must be the caret's own, or it would read out another
    // line than the one reached.
    QCOMPARE(iface->textInterface()->cursorPosition(), text->textCursor().position());
}

// Makes the QApplication that widgets need before the tests run. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
