// SPDX-License-Identifier: GPL-3.0-or-later
#include "datefields.h"
#include "form1.h"
#include "officesettings.h"
#include "readablecolor.h"
#include "recordingprinter.h"
#include "testsupport.h"
#include "windowfixture.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QScreen>
#include <QStyleFactory>
#include <QTableView>
#include <QtTest>

namespace {

// The initials of seven days from date on.
QString lettersFrom(QDate date)
{
    // The week is written twice so that seven letters can be taken from any weekday. dayOfWeek()
    // runs from 1 for Monday to 7 for Sunday: a Tuesday starts at index 1 and gives MMJVSDL, a
    // Sunday starts at index 6 and still finds seven.
    const QString week = QStringLiteral("LMMJVSDLMMJVSD");
    return week.mid(date.dayOfWeek() - 1, 7);
}

QLineEdit *editOf(TDateTimePicker *picker)
{
    return picker->findChild<QLineEdit *>();
}

// The middle of the nth word of the field's text ("mardi 15 décembre 2026": 0 is the weekday).
QPoint wordCentre(QLineEdit *edit, int word)
{
    const QString text = edit->text();
    int start = 0;
    // Each turn moves start just past the next space. In "mardi 15 décembre 2026", word 3 goes
    // through 6 and 9 to 18, where the year begins.
    for (int i = 0; i < word; ++i)
        start = text.indexOf(u' ', start) + 1;
    // The last word has no space after it, so indexOf gives -1 and the word runs to the end of the
    // text.
    int end = text.indexOf(u' ', start);
    if (end < 0)
        end = text.size();
    const QFontMetrics fm = edit->fontMetrics();
    const int y = edit->height() / 2;
    // Where the text begins: one character in, less half that character.
    int x0 = 0;
    // cursorPositionAt gives the nearest gap between characters, so it turns from 0 to 1 about
    // halfway through the first character. Taking off half that character's width yields the
    // text's left edge, frame and margins included. The width check ends the scan when the text is
    // empty.
    while (x0 < edit->width() && edit->cursorPositionAt(QPoint(x0, y)) < 1)
        ++x0;
    const int left = x0 - fm.horizontalAdvance(text.left(1)) / 2;
    return QPoint(left + fm.horizontalAdvance(text.left(start))
            + fm.horizontalAdvance(text.mid(start, end - start)) / 2,
        y);
}

// Plays one step on the focused picker: a key name, "click N" on the Nth word, or digits and
// letters typed.
void play(TDateTimePicker *picker, const QString &step)
{
    static const QHash<QString, Qt::Key> keys {
        { "Home", Qt::Key_Home },
        { "End", Qt::Key_End },
        { "Left", Qt::Key_Left },
        { "Right", Qt::Key_Right },
        { "Up", Qt::Key_Up },
        { "Down", Qt::Key_Down },
        { "Backspace", Qt::Key_Backspace },
        { "Tab", Qt::Key_Tab },
    };
    // Keys go to whatever has the focus now, not to the picker: after a "Tab" step that is another
    // control.
    QWidget *target = QApplication::focusWidget();
    if (keys.contains(step)) {
        QTest::keyClick(target, keys.value(step));
    } else if (step.startsWith(QStringLiteral("click "))) {
        // Mouse events go to the inner line edit because wordCentre answers in its coordinates.
        // The word is looked up in the text as it stands at this step, so earlier steps may have
        // moved it.
        QLineEdit *edit = editOf(picker);
        QTest::mouseClick(edit, Qt::LeftButton, {}, wordCentre(edit, step.mid(6).toInt()));
    } else {
        // A name missing from the table above ends up here and is typed letter by letter.
        QTest::keyClicks(target, step);
    }
}

// A cell of the drop-down calendar as it is drawn: its text's colour on its background.
struct CalendarCell {
    QColor text;
    QColor background;
};

// The cell of a day of the month the calendar shows, or with header, of the weekday names'
// row above that day.
CalendarCell calendarCell(QCalendarWidget *calendar, QDate day, bool header = false)
{
    // The calendar keeps its cells in an inner table view, whose model also holds the weekday
    // names and week numbers as an ordinary row and column. The offsets below skip them when they
    // are shown.
    const QAbstractItemModel *model = calendar->findChild<QTableView *>()->model();
    const int firstRow
        = calendar->horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
    const int firstColumn
        = calendar->verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
    // The days run on from the month's first, after the end of the month before.
    int cell = 0;
    // The cells before the first belong to the end of the previous month, so none of them reads 1.
    // The calendar must already show the month of day: only the day number is used from here on.
    // With weeks starting on Monday, May 2026 has its 1 in cell 4, so the 14th is cell 17: third
    // week, fourth column.
    while (model->index(firstRow + cell / 7, firstColumn + cell % 7).data().toInt() != 1)
        ++cell;
    cell += day.day() - 1;
    // For a header only the column of the day counts; the row is always the first.
    const QModelIndex index
        = model->index(header ? 0 : firstRow + cell / 7, firstColumn + cell % 7);
    return { index.data(Qt::ForegroundRole).value<QColor>(),
        index.data(Qt::BackgroundRole).value<QColor>() };
}

QPalette darkPalette()
{
    // This constructor derives the whole palette from one button colour; the roles set below then
    // replace the derived values in all colour groups. Text becomes white, which is what the
    // calendar test expects of plain days.
    QPalette p(QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    p.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(role, Qt::white);
    return p;
}

} // namespace

// Drives the main form's date field with real key and mouse events and checks the date, the
// selected part, the day letters, the printout and the drop-down calendar. Qt Test runs each
// private slot as a test, once per row of its _data slot where it has one, with init() before and
// cleanup() after every row. Tests build their own form, and those that type call showWith()
// first, since play() sends keys to the focused widget. The pinned date, the printer and the
// environment are set outside the form, so cleanup() has to undo them.
class tst_DatePicker : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void editing_data();
    void editing();
    void printsTheTypedDate();
    void fieldsOfOtherFormats_data();
    void fieldsOfOtherFormats();
    void calendarStaysOnScreen_data();
    void calendarStaysOnScreen();
    void calendarRedsTheSheetsDays_data();
    void calendarRedsTheSheetsDays();

private:
    // Shows the window started on start with the focus in the date field.
    void showWith(TForm1 &f, QDate start);

    std::unique_ptr<TestEnvironment> env;
    // A plain pointer to the recorder whose ownership init() hands over; it is meant for use only
    // until cleanup().
    RecordingPrinter *printer = nullptr;
};

void tst_DatePicker::init()
{
    // Each test pins its own today before the window shows.
    env = std::make_unique<TestEnvironment>();
    // The address is taken before the move, because recording no longer holds the object
    // afterwards.
    auto recording = std::make_unique<RecordingPrinter>();
    printer = recording.get();
    SetPrinter(std::move(recording));
}

void tst_DatePicker::cleanup()
{
    // Runs after a failed test as well, so a pinned date or a recorder does not reach the next
    // one. The environment, created first, goes last.
    SetDateSourceForTesting(nullptr);
    SetPrinter(nullptr);
    printer = nullptr;
    env.reset();
}

void tst_DatePicker::showWith(TForm1 &f, QDate start)
{
    PinToday(start);
    f.show();
    // A widget has the keyboard focus only while its window is active, so hasFocus() below would
    // fail without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.DateTimePicker1->setFocus(Qt::TabFocusReason);
    QVERIFY(f.DateTimePicker1->hasFocus());
}

void tst_DatePicker::editing_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("selected"); // the current field, shown selected
    QTest::addColumn<bool>("beeps");

    // A Monday in a month of 31 days, so typed days are not clamped unless a row starts elsewhere.
    const QDate monday(2026, 12, 14);
    // No steps at all: this checks the state that showWith() leaves, with the focus just arrived
    // by Tab.
    QTest::newRow("entering selects the day")
        << monday << QStringList {} << monday << "14" << false;
    QTest::newRow("year typed whole after End")
        << monday << QStringList { "End", "2027" } << QDate(2027, 12, 14) << "2027" << false;
    QTest::newRow("year typed after a click on it")
        << monday << QStringList { "click 3", "2027" } << QDate(2027, 12, 14) << "2027" << false;
    // Tab takes the focus away first, so a single click has to bring it back and select the year.
    QTest::newRow("click from another control")
        << monday << QStringList { "Tab", "click 3", "2027" } << QDate(2027, 12, 14) << "2027"
        << false;
    // 2 and 20 are both below 100, so no year is applied and the field still shows 2026.
    QTest::newRow("year below 100 waits for more digits")
        << monday << QStringList { "End", "20" } << monday << "2026" << false;
    // The leading zero counts as one of the four digits; the year is then shown padded as 0100.
    QTest::newRow("year 100 is the first one")
        << monday << QStringList { "End", "0100" } << QDate(100, 12, 14) << "0100" << false;
    QTest::newRow("fifth digit starts a new year")
        << monday << QStringList { "End", "20271999" } << QDate(1999, 12, 14) << "1999" << false;
    QTest::newRow("day typed") << monday << QStringList { "25" } << QDate(2026, 12, 25) << "25"
                               << false;
    // 45 is no day of any month, so the 5 begins a new number and the result is the 5th.
    QTest::newRow("day past 31 starts again from the last digit")
        << monday << QStringList { "45" } << QDate(2026, 12, 5) << "5" << false;
    // 29 is within 31 and so is taken as a day, then cut to the month's last one with a beep.
    QTest::newRow("day 29 into February 2027 is clamped")
        << QDate(2027, 2, 10) << QStringList { "29" } << QDate(2027, 2, 28) << "28" << true;
    QTest::newRow("day 29 into February 2028 is kept")
        << QDate(2028, 2, 10) << QStringList { "29" } << QDate(2028, 2, 29) << "29" << false;
    QTest::newRow("month typed") << monday << QStringList { "Right", "3" } << QDate(2026, 3, 14)
                                 << "mars" << false;
    QTest::newRow("month typed in two digits")
        << monday << QStringList { "Right", "11" } << QDate(2026, 11, 14) << "novembre" << false;
    QTest::newRow("month without day 31 clamps the day")
        << QDate(2027, 1, 31) << QStringList { "Right", "2" } << QDate(2027, 2, 28) << "février"
        << true;
    QTest::newRow("year without 29 February clamps the day")
        << QDate(2028, 2, 29) << QStringList { "End", "2027" } << QDate(2027, 2, 28) << "2027"
        << true;
    // The day must come back as 29 without a beep, so a year passed through while typing may not
    // leave its shorter February behind.
    QTest::newRow("leap year typed keeps 29 February")
        << QDate(2028, 2, 29) << QStringList { "End", "2032" } << QDate(2032, 2, 29) << "2032"
        << false; // on its way through 203, which has no 29 February
    QTest::newRow("Up on the day")
        << monday << QStringList { "Up" } << QDate(2026, 12, 15) << "15" << false;
    QTest::newRow("Down on the month")
        << monday << QStringList { "Right", "Down" } << QDate(2026, 11, 14) << "novembre" << false;
    QTest::newRow("Up on the year")
        << monday << QStringList { "End", "Up" } << QDate(2027, 12, 14) << "2027" << false;
    // The day is clamped here too, but stepping with the arrow is silent where typing the year
    // beeps.
    QTest::newRow("Up on the year from 29 February")
        << QDate(2028, 2, 29) << QStringList { "End", "Up" } << QDate(2029, 2, 28) << "2029"
        << false;
    QTest::newRow("Home goes to the day")
        << monday << QStringList { "End", "Home", "3" } << QDate(2026, 12, 3) << "3" << false;
    // The 1 counts as January at once, although 10, 11 or 12 could still follow.
    QTest::newRow("Left from the year to the month")
        << monday << QStringList { "End", "Left", "1" } << QDate(2026, 1, 14) << "janvier" << false;
    QTest::newRow("Left stays on the day")
        << monday << QStringList { "Left", "5" } << QDate(2026, 12, 5) << "5" << false;
    // The first Right reaches the month, the second the year, and the third must not wrap round to
    // the day.
    QTest::newRow("Right stays on the year")
        << monday << QStringList { "Right", "Right", "Right", "2030" } << QDate(2030, 12, 14)
        << "2030" << false;
    QTest::newRow("click on the day")
        << monday << QStringList { "End", "click 1", "5" } << QDate(2026, 12, 5) << "5" << false;
    QTest::newRow("click on the month") << monday << QStringList { "click 2", "Down" }
                                        << QDate(2026, 11, 14) << "novembre" << false;
    // The weekday follows from the date and cannot be edited, so a click on it falls to the day.
    QTest::newRow("click on the weekday selects the day")
        << monday << QStringList { "End", "click 0", "7" } << QDate(2026, 12, 7) << "7" << false;
    // Without the restart, the 2 would join the earlier 1 and give the 12th.
    QTest::newRow("changing field restarts the digits")
        << monday << QStringList { "1", "Right", "Left", "2" } << QDate(2026, 12, 2) << "2"
        << false;
    QTest::newRow("a letter is refused")
        << monday << QStringList { "End", "a" } << monday << "2026" << true;
    QTest::newRow("Backspace changes nothing")
        << monday << QStringList { "End", "Backspace" } << monday << "2026" << true;
}

void tst_DatePicker::editing()
{
    QFETCH(QDate, start);
    QFETCH(QStringList, steps);
    QFETCH(QDate, date);
    QFETCH(QString, selected);
    QFETCH(bool, beeps);

    TForm1 f;
    showWith(f, start);
    TDateTimePicker *picker = f.DateTimePicker1;
    // Only beeps made by the steps count, so the counter is compared with its value before them.
    const int beepsBefore = MessageBeepCount();
    for (const QString &step : steps)
        play(picker, step);
    // Read while the field may still have the focus: typed digits must take effect without waiting
    // for it to leave.
    QCOMPARE(PickerDate(f), date);
    QCOMPARE(picker->text(), QLocale(QStringLiteral("fr_FR")).toString(date, QLocale::LongFormat));
    QCOMPARE(editOf(picker)->selectedText(), selected);
    QCOMPARE(MessageBeepCount() > beepsBefore, beeps);

    // Tab leaves the field with the date as typed; the letters already follow it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(!picker->hasFocus());
    QCOMPARE(PickerDate(f), date);
    QCOMPARE(DayLetters(f), lettersFrom(date));
    // Opening the calendar and closing it with Escape chooses nothing, so the date and the letters
    // must come through unchanged.
    picker->DropDown();
    QCalendarWidget *calendar = picker->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    QTest::keyClick(calendar, Qt::Key_Escape);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(PickerDate(f), date);
    QCOMPARE(DayLetters(f), lettersFrom(date));
    QVERIFY(env->TakeErrors().isEmpty());
}

void tst_DatePicker::printsTheTypedDate()
{
    TForm1 f;
    showWith(f, QDate(2026, 12, 14));
    play(f.DateTimePicker1, QStringLiteral("End"));
    play(f.DateTimePicker1, QStringLiteral("2027"));
    // Straight from the field to the button: the click takes the focus.
    QTest::mouseClick(f.Button1, Qt::LeftButton);
    QVERIFY(env->TakeErrors().isEmpty());
    // Exactly one job: the click must neither be lost to the field giving up the focus nor print
    // twice.
    QCOMPARE(printer->Submitted(), 1);
    // The first day's header: 14 December 2027 is a Tuesday.
    const QList<RecordingPrinter::Call> texts = printer->CallsOf(RecordingPrinter::TextOutOp);
    QVERIFY(!texts.isEmpty());
    QCOMPARE(texts.first().text, QStringLiteral("mardi 14 déc."));
    // Printing moves the field on by a week, from 14 to 21 December, counted from the typed year.
    QCOMPARE(PickerDate(f), QDate(2027, 12, 21));
}

void tst_DatePicker::fieldsOfOtherFormats_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("fields"); // kind and text, in the order of the text
    QTest::newRow("French") << "fr_FR" << QStringList { "d:14", "M:décembre", "y:2026" };
    QTest::newRow("English, month first")
        << "en_US" << QStringList { "M:December", "d:14", "y:2026" };
    // The dot belongs to the format, not to the field, so the day is expected as 14 alone.
    QTest::newRow("German, dot after the day")
        << "de_DE" << QStringList { "d:14", "M:Dezember", "y:2026" };
    // The quoted "de" contains a d, which must not be taken for a day field.
    QTest::newRow("Portuguese, quoted words")
        << "pt_BR" << QStringList { "d:14", "M:dezembro", "y:2026" };
    QTest::newRow("Japanese, year first") << "ja_JP" << QStringList { "y:2026", "M:12", "d:14" };
}

void tst_DatePicker::fieldsOfOtherFormats()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, fields);
    const QLocale l(locale);
    // The text is built from the very format given to DateFields, so the start and length of each
    // field can be used to cut it.
    const QString format = l.dateFormat(QLocale::LongFormat);
    const QDate date(2026, 12, 14);
    const QString text = l.toString(date, format);
    QStringList found;
    for (const TDateField &f : DateFields(l, format, date)) {
        const QString kind = f.kind == TDateField::Day ? "d:"
            : f.kind == TDateField::Month              ? "M:"
                                                       : "y:";
        found << kind + text.mid(f.start, f.length);
    }
    // Comparing whole lists checks the order and the number of fields too, so a weekday reported
    // as a field would fail. The message shows the format, which comes from Qt's locale data.
    QVERIFY2(found == fields, qPrintable(format + QStringLiteral(" -> ") + found.join(u' ')));
}

void tst_DatePicker::calendarStaysOnScreen_data()
{
    // Where the window's top left corner goes, from the corners of the available area.
    QTest::addColumn<QString>("corner");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("alignedRight");
    QTest::addColumn<bool>("below");
    // Far enough from the left for the calendar to line up with the field's right edge and open
    // below it.
    QTest::newRow("middle of the screen") << "topLeft" << QPoint(250, 100) << true << true;
    // Here the calendar cannot keep that alignment without leaving the screen, so its right edge
    // must differ from the field's.
    QTest::newRow("left edge") << "topLeft" << QPoint(0, 100) << false << true;
    QTest::newRow("partly off the left edge") << "topLeft" << QPoint(-60, 100) << false << true;
    QTest::newRow("right edge") << "topRight" << QPoint(-150, 100) << false << true;
    // With the window's top only 120 pixels above the bottom there is no room below, so the
    // calendar opens above the field.
    QTest::newRow("bottom") << "bottomLeft" << QPoint(250, -120) << true << false;
    QTest::newRow("bottom left corner") << "bottomLeft" << QPoint(0, -120) << false << false;
}

void tst_DatePicker::calendarStaysOnScreen()
{
    QFETCH(QString, corner);
    QFETCH(QPoint, offset);
    QFETCH(bool, alignedRight);
    QFETCH(bool, below);

    TForm1 f;
    PinToday(QDate(2026, 12, 14));
    // The available area leaves out space reserved by the desktop, such as a task bar, so the
    // popup must keep clear of that too.
    const QRect screen = f.screen()->availableGeometry();
    const QPoint origin = corner == "topLeft" ? screen.topLeft()
        : corner == "topRight"                ? screen.topRight()
                                              : screen.bottomLeft();
    f.move(origin + offset);
    f.show();
    // Exposure is enough here: DropDown() is called directly and no key depends on the focus.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    TDateTimePicker *picker = f.DateTimePicker1;
    picker->DropDown();
    QCalendarWidget *calendar = picker->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    // The calendar sits inside a popup window, whose frame is in screen coordinates; the field is
    // mapped to the same coordinates to compare them.
    const QRect popup = calendar->window()->frameGeometry();
    const QRect field(picker->mapToGlobal(QPoint(0, 0)), picker->size());
    QVERIFY2(screen.contains(popup),
        qPrintable(QStringLiteral("popup (%1, %2, %3 x %4)")
                       .arg(popup.x())
                       .arg(popup.y())
                       .arg(popup.width())
                       .arg(popup.height())));
    // Checked both ways: rows expecting false fail if the popup stayed aligned.
    QCOMPARE(popup.right() == field.right(), alignedRight);
    if (below)
        QVERIFY(popup.top() >= field.bottom());
    else
        QVERIFY(popup.bottom() <= field.top());
    QTest::keyClick(calendar, Qt::Key_Escape);
    QTRY_VERIFY(!calendar->isVisible());
}

void tst_DatePicker::calendarRedsTheSheetsDays_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("zone"); // set while the calendar is open
    QTest::addColumn<bool>("red");
    // The light palette comes from the Fusion style rather than from the desktop's theme. The
    // temporary style lives until its palette has been copied.
    const std::pair<const char *, QPalette> palettes[] = {
        { "light",
            std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")))
                ->standardPalette() },
        { "dark", darkPalette() },
    };
    // The zone travels through the table as an int and is cast back to THolidayZone in the test.
    const int none = int(THolidayZone::None);
    const int alsace = int(THolidayZone::AlsaceMoselle);
    for (const auto &[name, palette] : palettes) {
        // Every case is added once per palette, under a name such as "dark, a Saturday".
        const auto row = [&](const char *what, QDate day, int zone, bool red) {
            QTest::addRow("%s, %s", name, what) << palette << day << zone << red;
        };
        // A holiday on a weekday is red only through the holiday rule, not as a Sunday. The two
        // Saturdays in August tell a holiday from a plain weekend day in the same way.
        row("Ascension, a Thursday", QDate(2026, 5, 14), none, true);
        row("Assumption, a Saturday", QDate(2026, 8, 15), none, true);
        row("a Saturday", QDate(2026, 8, 22), none, false);
        row("a Sunday", QDate(2026, 8, 16), none, true);
        row("a Friday", QDate(2026, 8, 14), none, false);
        // The same date appears with and without the zone, so the colour can only come from the
        // setting.
        row("Saint-Étienne, a Saturday, in Alsace-Moselle", QDate(2026, 12, 26), alsace, true);
        row("Saint-Étienne elsewhere", QDate(2026, 12, 26), none, false);
        row("Good Friday in Alsace-Moselle, a year on", QDate(2027, 3, 26), alsace, true);
    }
}

// The calendar reds the days the sheet reds, Saturdays as plain days, in a red that reads on
// the palette; it follows the month shown and the zone set while it is open.
void tst_DatePicker::calendarRedsTheSheetsDays()
{
    QFETCH(QPalette, palette);
    QFETCH(QDate, day);
    QFETCH(int, zone);
    QFETCH(bool, red);
    const QPalette saved = QApplication::palette();
    QApplication::setPalette(palette);
    // A failed check returns from the function early, and the guard still puts the palette back.
    // It is declared before the form, so the form is destroyed first.
    auto restore = qScopeGuard([&saved] { QApplication::setPalette(saved); });

    TForm1 f;
    // July 2026 is the month of no row, so the page really has to change below.
    showWith(f, QDate(2026, 7, 1));
    f.DateTimePicker1->DropDown();
    QCalendarWidget *calendar = f.DateTimePicker1->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    // This turns the page without selecting a date.
    calendar->setCurrentPage(day.year(), day.month());
    TOfficeSettings settings;
    settings.Zone = THolidayZone(zone);
    // Applied last, with the popup open and the month already shown, so the colours have to be
    // refreshed in place.
    ApplySettings(f, settings);

    const CalendarCell cell = calendarCell(calendar, day);
    const QString seen = QStringLiteral("%1 on %2").arg(cell.text.name(), cell.background.name());
    if (red) {
        // Hue 0 is red but says nothing of strength, so the saturation must also be above zero,
        // and the contrast is measured against the cell's own background.
        QCOMPARE(cell.text.hslHue(), 0);
        QVERIFY2(cell.text.hslSaturation() > 0, qPrintable(seen));
        QVERIFY2(ContrastRatio(cell.text, cell.background) >= 4.5, qPrintable(seen));
    } else {
        // Qt's calendar colours both weekend days red by default; a plain Saturday must carry the
        // palette's text colour instead.
        QCOMPARE(cell.text, palette.color(QPalette::Text));
    }
    // Above the columns, the Sunday's name is red and readable, the Saturday's plain.
    const QDate first(day.year(), day.month(), 1);
    // The month's first Saturday: a month starting on Monday gives 12 % 7 = 5 days to add, on
    // Saturday 0, on Sunday 6. The Sunday after it is at most the 8th, so both lie in the month
    // shown.
    const QDate saturday = first.addDays((13 - first.dayOfWeek()) % 7);
    const CalendarCell sundayName = calendarCell(calendar, saturday.addDays(1), true);
    QCOMPARE(sundayName.text.hslHue(), 0);
    QVERIFY2(ContrastRatio(sundayName.text, sundayName.background) >= 4.5,
        qPrintable(sundayName.text.name()));
    QCOMPARE(calendarCell(calendar, saturday, true).text, palette.color(QPalette::Text));

    // The popup is closed while the form still exists, and the test waits for it to go.
    QTest::keyClick(calendar, Qt::Key_Escape);
    QTRY_VERIFY(!calendar->isVisible());
}

// Supplies main() with an application object. The moc output is included after it because the
// Q_OBJECT class is declared in this source rather than in a header.
QTEST_MAIN(tst_DatePicker)
#include "tst_datepicker.moc"
