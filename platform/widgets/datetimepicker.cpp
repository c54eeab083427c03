// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"

#include "application.h"
#include "readablecolor.h"
#include "regional.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTextCharFormat>
#include <QTimer>
#include <algorithm>
#include <climits>

namespace {

// The time of day the picker was designed with; no part of the program uses it.
constexpr double kDesignTimeOfDay = (11 * 3600 + 14 * 60 + 6) / 86400.0;

// The red of the window's day letters, made readable on the calendar's day cells and on its
// row of weekday names, which have backgrounds of their own.
QColor calendarRed(const QPalette &palette)
{
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    QColor red = QColor(Qt::red);
    for (QPalette::ColorRole background : { QPalette::Base, QPalette::AlternateBase })
        red = ReadableColor(red, palette.color(QPalette::Active, background), text);
    return red;
}

} // namespace

TDateTimePicker::TDateTimePicker(QWidget *parent) : QDateEdit(parent)
{
    InstallFieldAccessibles();
    const TFormatSettings &fs = FormatSettings();
    setLocale(fs.Locale);
    setDisplayFormat(fs.Locale.dateFormat(QLocale::LongFormat));
    // The widget cannot show years below 100; above that, any date up to 9999.
    setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    setCalendarPopup(true);
    // Clicks select whole fields; the text is never edited as free text, so neither a drop nor
    // the edit menu's paste may reach it.
    lineEdit()->installEventFilter(this);
    lineEdit()->setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    connect(this, &QDateEdit::dateChanged, this, [this] {
        QAccessibleValueChangeEvent changed(this, dayNumber());
        QAccessible::updateAccessibility(&changed);
        if (OnChange)
            RunHandler(OnChange);
    });
}

TDateTime TDateTimePicker::DateTime() const
{
    const QDate d = date();
    return ComposeDateTime(EncodeDate(static_cast<Word>(d.year()), static_cast<Word>(d.month()),
                               static_cast<Word>(d.day())),
        kDesignTimeOfDay);
}

void TDateTimePicker::SetDate(TDateTime value)
{
    Word y, m, d;
    DecodeDate(value, y, m, d);
    setDate(QDate(y, m, d));
}

void TDateTimePicker::DropDown()
{
    // The same press on the drop-down button, at the field's right end, that a click makes.
    const QPoint at(width() - 4, height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(this, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, mapToGlobal(at), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(this, &release);
}

void TDateTimePicker::RefreshRedDays()
{
    // Before its first showing the calendar is not built yet; it is coloured as it shows.
    if (!m_popup)
        return;
    watchCalendar();
    QCalendarWidget *calendar = calendarWidget();
    QTextCharFormat red;
    red.setForeground(calendarRed(m_popup->palette()));
    // Qt reds Saturdays too, in a red too light to read, while the printed sheet keeps them
    // black; a Sunday's column is red, its name above it included.
    calendar->setWeekdayTextFormat(Qt::Saturday, QTextCharFormat());
    calendar->setWeekdayTextFormat(Qt::Sunday, red);
    calendar->setDateTextFormat(QDate(), QTextCharFormat());
    if (!IsRedDay)
        return;
    // The days of the months before and after are greyed whatever their format: only the
    // shown month's are asked about.
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    for (QDate day = first; day.isValid() && day.month() == first.month(); day = day.addDays(1)) {
        if (day.dayOfWeek() != Qt::Sunday && IsRedDay(day))
            calendar->setDateTextFormat(day, red);
    }
}

void TDateTimePicker::watchCalendar()
{
    if (m_calendarWatched)
        return;
    m_calendarWatched = true;
    connect(
        calendarWidget(), &QCalendarWidget::currentPageChanged, this, [this] { RefreshRedDays(); });
}

bool TDateTimePicker::event(QEvent *event)
{
    if (event->type() == QEvent::ChildAdded && !m_popup) {
        // The calendar is built at its first opening; watch it from its creation on, so that
        // its very first showing is aligned and its closing reported.
        auto *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child());
        if (child && child->isWindow()) {
            m_popup = child;
            m_popup->installEventFilter(this);
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Tab leaves the field for the next control instead of walking its day, month and
        // year; the arrow keys move between those.
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            const bool forward
                = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            QWidget::focusNextPrevChild(forward);
            return true;
        }
        if (key->key() == Qt::Key_F4
            || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            DropDown();
            return true;
        }
    }
    return QDateEdit::event(event);
}

bool TDateTimePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_popup) {
        if (event->type() == QEvent::Show) {
            RefreshRedDays();
            placePopup();
        } else if (event->type() == QEvent::PaletteChange) {
            // The red follows the desktop's theme while the calendar is open.
            RefreshRedDays();
        } else if (event->type() == QEvent::Hide) {
            if (OnCloseUp)
                RunHandler(OnCloseUp);
        }
    }
    if (watched == lineEdit()) {
        // A press picks the field under it; a drag or a double click must not select text
        // across fields.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                break;
            m_entry.Clear();
            selectField(fieldAt(lineEdit()->cursorPositionAt(mouse->position().toPoint())));
            return true;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton
                || static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                return true;
            break;
        default:
            break;
        }
    }
    return QDateEdit::eventFilter(watched, event);
}

void TDateTimePicker::placePopup()
{
    // Below the field with the right edges aligned, above it when there is no room below;
    // then moved back inside the available area of the screen the field is on.
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    const QPoint bottomRight = mapToGlobal(QPoint(width(), height()));
    QScreen *screen = QGuiApplication::screenAt(mapToGlobal(rect().center()));
    if (!screen)
        screen = this->screen();
    const QRect area = screen->availableGeometry();
    const QSize size = m_popup->frameGeometry().size();
    int x = bottomRight.x() - size.width();
    int y = bottomRight.y();
    if (y + size.height() > area.bottom() + 1 && topLeft.y() - size.height() >= area.top())
        y = topLeft.y() - size.height();
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    m_popup->move(x, y);
}

QList<TDateField> TDateTimePicker::fields() const
{
    return DateFields(locale(), displayFormat(), date());
}

void TDateTimePicker::selectField(int index)
{
    const QList<TDateField> all = fields();
    if (all.isEmpty())
        return;
    m_field = std::clamp(index, 0, int(all.size()) - 1);
    const TDateField &field = all.at(m_field);
    // Qt's own idea of the current part serves Enter and the wheel; keep it on the same one.
    setCurrentSectionIndex(field.section);
    lineEdit()->setSelection(field.start, field.length);
}

int TDateTimePicker::fieldAt(int cursor) const
{
    const QList<TDateField> all = fields();
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < all.size(); ++i) {
        const TDateField &f = all.at(i);
        const int distance = cursor < f.start ? f.start - cursor
            : cursor > f.start + f.length     ? cursor - f.start - f.length
                                              : 0;
        // On a tie the earlier field wins: the day for a weekday name before it.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void TDateTimePicker::typeDigit(QChar digit)
{
    const QList<TDateField> all = fields();
    if (all.isEmpty())
        return;
    bool clamped = false;
    const QDate typed = m_entry.Type(all.at(std::min(m_field, int(all.size()) - 1)).kind, date(),
        digit, minimumDate(), maximumDate(), clamped);
    if (typed.isValid())
        setDate(typed);
    if (clamped)
        MessageBeep();
    selectField(m_field);
}

void TDateTimePicker::stepBy(int steps)
{
    m_entry.Clear();
    const QList<TDateField> all = fields();
    if (all.isEmpty())
        return;
    QDate d = date();
    switch (all.at(std::min(m_field, int(all.size()) - 1)).kind) {
    case TDateField::Day:
        d = d.addDays(steps);
        break;
    case TDateField::Month:
        d = d.addMonths(steps);
        break;
    case TDateField::Year:
        d = d.addYears(steps);
        break;
    }
    setDate(std::clamp(d, minimumDate(), maximumDate()));
    selectField(m_field);
}

void TDateTimePicker::keyPressEvent(QKeyEvent *event)
{
    const bool plain
        = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain) {
        const int last = int(fields().size()) - 1;
        int next = -1;
        switch (event->key()) {
        case Qt::Key_Home:
            next = 0;
            break;
        case Qt::Key_End:
            next = last;
            break;
        case Qt::Key_Left:
            next = std::max(0, m_field - 1);
            break;
        case Qt::Key_Right:
            next = std::min(last, m_field + 1);
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            const bool page = event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown;
            const int step = page ? 10 : 1;
            const bool up = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp;
            stepBy(up ? step : -step);
            event->accept();
            return;
        }
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // Clearing a field would leave a text that is no date.
            MessageBeep();
            event->accept();
            return;
        default:
            break;
        }
        if (next >= 0) {
            m_entry.Clear();
            selectField(next);
            event->accept();
            return;
        }
        const QString text = event->text();
        if (text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9') {
            typeDigit(text.at(0));
            event->accept();
            return;
        }
        if (!text.isEmpty() && text.at(0).isPrint()) {
            MessageBeep();
            event->accept();
            return;
        }
    }
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        MessageBeep();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
    // Enter and the like may have moved the selection; the current field stays shown.
    if (hasFocus())
        selectField(m_field);
}

void TDateTimePicker::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    m_entry.Clear();
    if (event->reason() == Qt::TabFocusReason)
        m_field = 0;
    else if (event->reason() == Qt::BacktabFocusReason)
        m_field = INT_MAX;
    // Qt tells screen readers of the focus once this returns; told of a selection first, they
    // would read the selected day alone, never the field's name. The current field is shown
    // selected right after.
    if (!QAccessible::isActive()) {
        selectField(m_field);
        return;
    }
    lineEdit()->deselect();
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectField(m_field);
    });
}

void TDateTimePicker::focusOutEvent(QFocusEvent *event)
{
    m_entry.Clear();
    QDateEdit::focusOutEvent(event);
}
