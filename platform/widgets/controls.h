// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "datefields.h"
#include "datetime.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <functional>

// A caption that sizes itself to its text: its left edge stays, its width follows the text.
// An "&" marks the letter that, with Alt, moves the focus to FocusControl ("&&" is a plain "&").
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent = nullptr);
    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    // The control this caption names, for the keyboard and for screen readers.
    void SetFocusControl(QWidget *control);

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitToText();
};

// A push button; Enter presses it only while it has the focus.
class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget *parent = nullptr);
    std::function<void()> OnClick;
};

// How screen readers see this program's combo boxes and arrow fields; each of these controls
// calls it as it is made.
void InstallFieldAccessibles();

// Ties a caption to its field, as QLabel::setBuddy, and names both for screen readers after
// the caption as it is shown (a field keeps a name it already has). From then on every combo
// box is named by its name or caption, and its choice is its value: on this desktop Qt names a
// combo box after its current text.
void NameAfterLabel(QLabel *label, QWidget *field);

// The main window's wheel rule for any field: the wheel changes it only while it has the
// keyboard focus, and never gives it the focus; elsewhere the wheel goes on to what holds the
// field (a scroll area scrolls). For the fields of Qt's own classes (lists, spin boxes).
void WheelOnlyWhenFocused(QWidget *field);

// Keeps a dialog within its screen's free area, Annuler in reach, even where its layout would
// ask for more (a large font, a scale of 2 on a small screen): its parts are squeezed instead.
void FitWithinScreen(QWidget *dialog);

// An editable combo box: any text, typed text never added to the list. Screen readers get its
// accessible name, as for other controls, rather than its text.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent = nullptr);
    QString Text() const { return currentText(); }
    void SetText(const QString &text) { setEditText(text); }
};

// A whole number field with up/down buttons. Its text is free (paste reaches it); reading
// converts the whole text, a non-number reading as MinValue, and never clamps. Leaving it
// clamps a whole number to MinValue..MaxValue; stepping steps from the value read and clamps.
// The arrows, the buttons and the wheel step by one; the wheel only while the field has the
// focus.
class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
    // The value and its range as screen readers read them (Qt's spin box interface asks for
    // these properties).
    Q_PROPERTY(int value READ Value)
    Q_PROPERTY(int minimum MEMBER MinValue)
    Q_PROPERTY(int maximum MEMBER MaxValue)
public:
    explicit TSpinEdit(QWidget *parent = nullptr);

    int MinValue = 0;
    int MaxValue = 100;

    QString Text() const { return text(); }
    void SetText(const QString &text);
    int Value() const;
    // Sets the value clamped to MinValue..MaxValue.
    void SetValue(int value);

    void stepBy(int steps) override;

    // Runs whenever the text changes, typed, stepped or set.
    std::function<void()> OnChange;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool acceptsKey(const QKeyEvent *event) const;
    // Tells screen readers that the number typed was out of range and what it became.
    void announceClamp(int typed);
};

// A date field in the regional long date format, with a drop-down month calendar aligned with
// its right edge and kept on the screen. OnCloseUp runs each time the calendar closes, whether
// or not a day was chosen. The day, month and year are fields: a click or Left, Right, Home and
// End make one current, shown selected; digits typed replace it (a year typed whole) and Up and
// Down step it. A typed day the month lacks becomes its last day, with a beep; other text is
// refused. The calendar shows Sundays and the days IsRedDay names in a red readable on its
// palette; Saturdays are ordinary days.
class TDateTimePicker : public QDateEdit {
    Q_OBJECT
    // The date as a day number, for screen readers: a value that changes with every date makes
    // them read the whole date shown, weekday included.
    Q_PROPERTY(qint64 value READ dayNumber)
    Q_PROPERTY(qint64 minimum READ firstDayNumber)
    Q_PROPERTY(qint64 maximum READ lastDayNumber)
public:
    explicit TDateTimePicker(QWidget *parent = nullptr);

    // The value with its time of day (the one the control was designed with).
    TDateTime DateTime() const;
    // Replaces the calendar day, keeping the time of day.
    void SetDate(TDateTime date);

    std::function<void()> OnCloseUp;
    // Runs after every change of the date, however it is made (keys, wheel, calendar, code).
    std::function<void()> OnChange;

    // Opens the drop-down calendar as the button would.
    void DropDown();

    // Whether a day other than a Sunday is shown in red in the calendar; unset: none is.
    std::function<bool(const QDate &)> IsRedDay;
    // Asks IsRedDay again about the month the calendar shows, once what it answers from has
    // changed; the calendar asks by itself whenever it shows a month.
    void RefreshRedDays();

    // Steps the current field; a day the new month lacks becomes its last day.
    void stepBy(int steps) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    qint64 dayNumber() const { return date().toJulianDay(); }
    qint64 firstDayNumber() const { return minimumDate().toJulianDay(); }
    qint64 lastDayNumber() const { return maximumDate().toJulianDay(); }
    QList<TDateField> fields() const;
    // Makes the field at index (clamped to the fields there are) current and selects its text.
    void selectField(int index);
    // The field under a cursor position in the text, or the nearest one.
    int fieldAt(int cursor) const;
    void typeDigit(QChar digit);
    void placePopup();
    // Follows the calendar's months, once it has been built.
    void watchCalendar();

    QWidget *m_popup = nullptr;
    bool m_calendarWatched = false;
    int m_field = 0;
    TDateFieldEntry m_entry;
};

// The short beep with which a control refuses a key.
void MessageBeep();
// How many times MessageBeep ran, for tests.
int MessageBeepCount();
