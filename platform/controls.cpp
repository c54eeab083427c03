#include "controls.h"

#include "application.h"
#include "regional.h"
#include "sysutils.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScreen>
#include <algorithm>

namespace {

int g_beeps = 0;

// The spin buttons repeat first after 400 ms, then every 100 ms.
class SpinRepeatStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override
    {
        if (hint == SH_SpinBox_ClickAutoRepeatThreshold)
            return 400;
        if (hint == SH_SpinBox_ClickAutoRepeatRate)
            return 100;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

QStyle *spinRepeatStyle()
{
    static QPointer<SpinRepeatStyle> style;
    if (!style) {
        style = new SpinRepeatStyle;
        style->setParent(qApp);
    }
    return style;
}

// The time of day the picker was designed with; no part of the program uses it.
constexpr double kDesignTimeOfDay = (11 * 3600 + 14 * 60 + 6) / 86400.0;

} // namespace

void MessageBeep()
{
    ++g_beeps;
    QApplication::beep();
}

int MessageBeepCount()
{
    return g_beeps;
}

TLabel::TLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TLabel::SetCaption(const QString &caption)
{
    setText(caption);
    resize(fontMetrics().horizontalAdvance(caption), height());
}

TButton::TButton(QWidget *parent) : QPushButton(parent)
{
    // Outside a dialog Qt's buttons ignore Enter; this one takes it while it has the focus,
    // and the window has no default button.
    setAutoDefault(true);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick)
            RunHandler(OnClick);
    });
}

TComboBox::TComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    setDuplicatesEnabled(true);
    lineEdit()->setMaxLength(32767);
    // Free text: no completion rewriting what was typed.
    setCompleter(nullptr);
}

TSpinEdit::TSpinEdit(QWidget *parent) : QAbstractSpinBox(parent)
{
    setStyle(spinRepeatStyle());
    setAccelerated(false);
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    lineEdit()->setMaxLength(32767);
}

void TSpinEdit::SetText(const QString &text)
{
    lineEdit()->setText(text);
}

int TSpinEdit::Value() const
{
    return StrToIntDef(text(), MinValue);
}

void TSpinEdit::SetValue(int value)
{
    SetText(IntToStr(std::clamp(value, MinValue, MaxValue)));
}

void TSpinEdit::stepBy(int steps)
{
    const long long next = static_cast<long long>(Value()) + steps;
    SetValue(static_cast<int>(std::clamp<long long>(next, MinValue, MaxValue)));
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    return StepUpEnabled | StepDownEnabled;
}

bool TSpinEdit::acceptsKey(const QKeyEvent *event) const
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return false;
    // Shortcuts (copy, cut, paste, undo, select all) and keys without text pass.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    const QString text = event->text();
    if (text.isEmpty())
        return true;
    const QChar decimal = FormatSettings().DecimalSeparator;
    for (const QChar c : text) {
        const bool control = c.unicode() < 0x20 || c.unicode() == 0x7f;
        if (!(control || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == decimal))
            return false;
    }
    return true;
}

void TSpinEdit::keyPressEvent(QKeyEvent *event)
{
    if (!acceptsKey(event)) {
        event->accept();
        MessageBeep();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent *event)
{
    int value = 0;
    if (TryStrToInt(text(), value) && (value < MinValue || value > MaxValue))
        SetValue(value);
    QAbstractSpinBox::focusOutEvent(event);
}

TDateTimePicker::TDateTimePicker(QWidget *parent) : QDateEdit(parent)
{
    const TFormatSettings &fs = FormatSettings();
    setLocale(fs.Locale);
    setDisplayFormat(fs.Locale.dateFormat(QLocale::LongFormat));
    // The widget cannot show years below 100; above that, any date up to 9999.
    setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    setCalendarPopup(true);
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
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(this, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(this, &release);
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
            const bool forward =
                    key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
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
            // Align the calendar's right edge with the field's.
            const QPoint bottomRight = mapToGlobal(QPoint(width(), height()));
            m_popup->move(bottomRight.x() - m_popup->width(), m_popup->y());
        } else if (event->type() == QEvent::Hide) {
            if (OnCloseUp)
                RunHandler(OnCloseUp);
        }
    }
    return QDateEdit::eventFilter(watched, event);
}
