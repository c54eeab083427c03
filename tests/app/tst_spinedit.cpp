// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"
#include "testsupport.h"

#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

namespace {

// A spin edit as the window has it, beside a second control to move the focus to.
struct Fixture {
    // The window owns both controls below as their parent, so the raw pointers need no delete and
    // stay valid as long as the fixture does.
    QWidget window;
    TSpinEdit *spin;
    QLineEdit *other;
    Fixture()
    {
        // Qt's tab order follows the order of creation. With the spin edit made first, Shift+Tab
        // from the other field enters it and Tab leaves it, which the focus tests rely on.
        spin = new TSpinEdit(&window);
        spin->MinValue = 0;
        spin->MaxValue = 12;
        // One digit inside 0 to 12, with room to step either way without meeting a limit.
        spin->SetValue(8);
        spin->setGeometry(8, 8, 41, 22);
        other = new QLineEdit(&window);
        other->setGeometry(60, 8, 80, 22);
        window.show();
        window.activateWindow();
    }
    // The spin box keeps its text in an inner line edit. Cursor position and selection can only be
    // reached there.
    QLineEdit *edit() const { return spin->findChild<QLineEdit *>(); }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name.
class tst_SpinEdit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void keys_data();
    void keys();
    void readingDoesNotClamp_data();
    void readingDoesNotClamp();
    void leavingClamps_data();
    void leavingClamps();
    void stepping_data();
    void stepping();
    void noBigSteps_data();
    void noBigSteps();
    void wheelStepsOnlyTheFocusedField_data();
    void wheelStepsOnlyTheFocusedField();
    void keyboardEntrySelectsAll();
    void pasteReachesTheField();
    void heldButtonRepeats();

private:
    std::unique_ptr<TestEnvironment> env;
};

void tst_SpinEdit::initTestCase()
{
    env = std::make_unique<TestEnvironment>();
}

void tst_SpinEdit::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("digit") << int(Qt::Key_5) << "5" << true;
    QTest::newRow("plus") << int(Qt::Key_Plus) << "+" << true;
    QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << true;
    // An accepted key says nothing about the finished text: the comma may be typed, yet "7,5"
    // reads as 0 in readingDoesNotClamp.
    QTest::newRow("French decimal comma") << int(Qt::Key_Comma) << "," << true;
    QTest::newRow("full stop") << int(Qt::Key_Period) << "." << false;
    QTest::newRow("letter") << int(Qt::Key_A) << "a" << false;
    QTest::newRow("space") << int(Qt::Key_Space) << " " << false;
    QTest::newRow("Enter") << int(Qt::Key_Return) << "\r" << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "\r" << false;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "\b" << true;
}

void tst_SpinEdit::keys()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.spin->setFocus(Qt::OtherFocusReason);
    f.edit()->setCursorPosition(1); // after the "8"
    // The beep count runs on across the rows, so each test compares it with the count taken just
    // before its own key.
    const int beeps = MessageBeepCount();
    // Built by hand so that the key code and the text reach the control exactly as the row gives
    // them, independent of a keyboard layout.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(f.spin, &press);
    QCOMPARE(MessageBeepCount() - beeps, accepted ? 0 : 1);
    // A refused key leaves the "8" alone and Backspace empties the field. Other keys are appended:
    // "8" and "5" give "85", well over the maximum of 12, so typing itself must not clamp.
    if (!accepted)
        QCOMPARE(f.spin->Text(), QStringLiteral("8"));
    else if (key == Qt::Key_Backspace)
        QCOMPARE(f.spin->Text(), QString());
    else
        QCOMPARE(f.spin->Text(), QStringLiteral("8") + text);
}

void tst_SpinEdit::readingDoesNotClamp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("in range") << "11" << 11;
    QTest::newRow("above") << "25" << 25;
    QTest::newRow("below") << "-3" << -3;
    QTest::newRow("not a number") << "abc" << 0;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("decimal") << "7,5" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_SpinEdit::readingDoesNotClamp()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    Fixture f;
    f.spin->SetText(text);
    QCOMPARE(f.spin->Value(), value);
    // Checked after Value() has been called, so a read that rewrote the text would show: "25" must
    // still be "25" although the maximum is 12.
    QCOMPARE(f.spin->Text(), text);
}

void tst_SpinEdit::leavingClamps_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::newRow("above the maximum") << "25"
                                       << "12";
    QTest::newRow("below the minimum") << "-3"
                                       << "0";
    QTest::newRow("in range") << "9"
                              << "9";
    // A lone sign holds no number that could be brought into the range, so it is left as typed.
    QTest::newRow("sign alone stays") << "-"
                                      << "-";
    // 99999999999 exceeds the largest 32-bit int, 2147483647, so it does not convert and is
    // treated like text that is no number, not cut to 12.
    QTest::newRow("beyond 32 bits stays") << "99999999999"
                                          << "99999999999";
}

void tst_SpinEdit::leavingClamps()
{
    QFETCH(QString, typed);
    QFETCH(QString, left);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    // Entering from the other field with Shift+Tab is what selects the old "8". Without the
    // selection the typed characters would be added to it.
    f.other->setFocus();
    QTest::keyClick(f.other, Qt::Key_Backtab);
    QTest::keyClicks(f.spin, typed); // the text was selected on entry, so it is replaced
    // Still unclamped while the focus is inside, so the change seen at the end comes from leaving.
    QCOMPARE(f.spin->Text(), typed);
    QTest::keyClick(f.spin, Qt::Key_Tab);
    QVERIFY(!f.spin->hasFocus());
    QCOMPARE(f.spin->Text(), left);
}

void tst_SpinEdit::stepping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("result");
    QTest::newRow("up") << "8" << int(Qt::Key_Up) << "9";
    QTest::newRow("down") << "8" << int(Qt::Key_Down) << "7";
    QTest::newRow("up at the maximum") << "12" << int(Qt::Key_Up) << "12";
    QTest::newRow("down at the minimum") << "0" << int(Qt::Key_Down) << "0";
    // Text that is no number counts as 0, so one step up gives 1.
    QTest::newRow("up from a non-number") << "-" << int(Qt::Key_Up) << "1";
    // 25 + 1 = 26 is brought down to 12. In the next row -3 - 1 = -4 is brought up to 0.
    QTest::newRow("up from above the range") << "25" << int(Qt::Key_Up) << "12";
    QTest::newRow("down from below the range") << "-3" << int(Qt::Key_Down) << "0";
}

void tst_SpinEdit::stepping()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, result);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.spin->setFocus(Qt::OtherFocusReason);
    f.spin->SetText(text);
    QTest::keyClick(f.spin, Qt::Key(key));
    QCOMPARE(f.spin->Text(), result);

    // The buttons step the same way.
    f.spin->SetText(text);
    // The text was set again first because the key press above had already changed it. A negative
    // count steps down.
    f.spin->stepBy(key == Qt::Key_Up ? 1 : -1);
    QCOMPARE(f.spin->Text(), result);
}

void tst_SpinEdit::noBigSteps_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("result"); // from 8
    // Qt's own spin box moves ten steps on Page Up, which from 8 would end at the maximum of 12.
    QTest::newRow("Page Up: nothing") << int(Qt::Key_PageUp) << int(Qt::NoModifier) << "8";
    QTest::newRow("Page Down: nothing") << int(Qt::Key_PageDown) << int(Qt::NoModifier) << "8";
    // Ten steps would be clamped to 12 here and to 0 in the next row, so 9 and 7 can only come
    // from single steps.
    QTest::newRow("Ctrl+Up: one") << int(Qt::Key_Up) << int(Qt::ControlModifier) << "9";
    QTest::newRow("Ctrl+Down: one") << int(Qt::Key_Down) << int(Qt::ControlModifier) << "7";
}

// Steps of one, with the arrows only: Qt's steps of ten would skip most of the day.
void tst_SpinEdit::noBigSteps()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, result);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.spin->setFocus(Qt::OtherFocusReason);
    const int beeps = MessageBeepCount();
    QTest::keyClick(f.spin, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.spin->Text(), result);
    // The keys that do nothing must also be silent, unlike the refused characters in keys().
    QCOMPARE(MessageBeepCount(), beeps);
}

void tst_SpinEdit::wheelStepsOnlyTheFocusedField_data()
{
    QTest::addColumn<bool>("focused");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("result"); // from 8
    // A delta of 120 is one notch of an ordinary wheel. Positive turns away from the user.
    QTest::newRow("focused, away from the user") << true << 120 << int(Qt::NoModifier) << "9";
    QTest::newRow("focused, towards the user") << true << -120 << int(Qt::NoModifier) << "7";
    QTest::newRow("focused, with Ctrl: one step") << true << 120 << int(Qt::ControlModifier) << "9";
    QTest::newRow("another field focused") << false << 120 << int(Qt::NoModifier) << "8";
    QTest::newRow("another field focused, with Ctrl")
        << false << -120 << int(Qt::ControlModifier) << "8";
}

// Scrolling over the window changes no hour the user is not editing, and the window gets the
// wheel instead.
void tst_SpinEdit::wheelStepsOnlyTheFocusedField()
{
    QFETCH(bool, focused);
    QFETCH(int, delta);
    QFETCH(int, modifiers);
    QFETCH(QString, result);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    if (focused)
        f.spin->setFocus(Qt::OtherFocusReason);
    else
        f.other->setFocus(Qt::OtherFocusReason);
    const QPointF at(f.spin->rect().center());
    // Sent straight to the spin edit, so the event does not move the focus first and the row's
    // choice of focused field holds.
    QWheelEvent wheel(at, f.spin->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
        Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.spin, &wheel);
    QCOMPARE(f.spin->Text(), result);
    // An event left unaccepted goes on to the parent widget, which is how the window gets the
    // wheel.
    QCOMPARE(wheel.isAccepted(), focused);
    // A real wheel turn would first give the focus to a field that takes it from the wheel,
    // and then step it; tests cannot send such a turn, so the policy is checked here.
    QVERIFY((f.spin->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
    QVERIFY(f.spin->focusPolicy() & Qt::TabFocus);
}

void tst_SpinEdit::keyboardEntrySelectsAll()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.other->setFocus();
    QTest::keyClick(f.other, Qt::Key_Backtab);
    QVERIFY(f.spin->hasFocus());
    QCOMPARE(f.edit()->selectedText(), QStringLiteral("8"));
}

void tst_SpinEdit::pasteReachesTheField()
{
    Fixture f;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.spin->setFocus(Qt::TabFocusReason);
    f.spin->selectAll();
    // Letters and a space, which are refused one by one when typed, so this shows that pasted text
    // does not pass through the key filter.
    QApplication::clipboard()->setText(QStringLiteral("douze heures"));
    const int beeps = MessageBeepCount();
    QTest::keyClick(f.spin, Qt::Key_V, Qt::ControlModifier);
    // Ctrl+V arrives as a key press of the letter V and must not be beeped at as a letter.
    QCOMPARE(MessageBeepCount(), beeps);
    QCOMPARE(f.spin->Text(), QStringLiteral("douze heures"));
    QCOMPARE(f.spin->Value(), 0);
    QTest::keyClick(f.spin, Qt::Key_Tab);
    // Leaving the field does not clamp or erase text that is no number.
    QCOMPARE(f.spin->Text(), QStringLiteral("douze heures"));
}

void tst_SpinEdit::heldButtonRepeats()
{
    Fixture f;
    QStyle *style = f.spin->style();
    // Both hints are in milliseconds: the wait before the first repeat, then the time between
    // repeats. They are asked for this widget, as a style may answer differently for others.
    QCOMPARE(style->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold, nullptr, f.spin), 400);
    QCOMPARE(style->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate, nullptr, f.spin), 100);
    // Held down, the up button goes on stepping until released.
    QStyleOptionSpinBox opt;
    // The option needs the widget's own rectangle, from which the style works out where the up
    // button lies.
    opt.initFrom(f.spin);
    opt.subControls = QStyle::SC_SpinBoxUp;
    const QRect up = style->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, f.spin);
    f.spin->SetText(QStringLiteral("0"));
    QTest::mousePress(f.spin, Qt::LeftButton, Qt::NoModifier, up.center());
    QCOMPARE(f.spin->Text(), QStringLiteral("1"));
    // One step comes at the press, so 3 takes two repeats, due after about 400 and 500 ms. The
    // check is "at least" because more repeats may come between two polls.
    QTRY_VERIFY(f.spin->Value() >= 3);
    QTest::mouseRelease(f.spin, Qt::LeftButton, Qt::NoModifier, up.center());
}

// Supplies main() with a QApplication. The moc file is included below because the Q_OBJECT class
// is declared in this source file and not in a header.
QTEST_MAIN(tst_SpinEdit)
#include "tst_spinedit.moc"
