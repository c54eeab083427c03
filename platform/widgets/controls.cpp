// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"

#include "announcement.h"
#include "application.h"
#include "regional.h"
#include "sysutils.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

namespace {

int g_beeps = 0;

// The spin buttons repeat first after 400 ms, then every 100 ms; no modifier makes a step bigger.
class SpinRepeatStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *ret) const override
    {
        if (hint == SH_SpinBox_ClickAutoRepeatThreshold)
            return 400;
        if (hint == SH_SpinBox_ClickAutoRepeatRate)
            return 100;
        // One step at a time: Qt's Ctrl+arrow and Ctrl+wheel would step by ten.
        if (hint == SH_SpinBox_StepModifier)
            return Qt::NoModifier;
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

// Qt names an editable combo box after its text on this desktop, so a screen reader would say
// "20" for the slot field; this one is named like every other control and keeps its text as
// its value.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QComboBox *combo) : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->currentText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return combo()->isEditable() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(combo()->view());
        if (index == 1 && combo()->isEditable())
            return QAccessible::queryAccessibleInterface(combo()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child->object() == combo()->view())
            return 0;
        if (combo()->isEditable() && child->object() == combo()->lineEdit())
            return 1;
        return -1;
    }
    QStringList actionNames() const override { return { showMenuAction(), pressAction() }; }
    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (combo()->view()->isVisible())
            combo()->hidePopup();
        else
            combo()->showPopup();
    }

private:
    QComboBox *combo() const { return static_cast<QComboBox *>(object()); }
};

// A field with up and down arrows whose text can be typed in: the hour boxes and the date. Qt's
// own interface for these does not say they are editable, and a screen reader keeps the text of
// a field that is not for a moment: a step made just after the field got the focus was read
// with the old value. This one is Qt's, with the editable state; its value and range come from
// the widget's value, minimum and maximum properties, its text from the line edit inside.
class SpinFieldAccessible : public QAccessibleWidget,
                            public QAccessibleValueInterface,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
public:
    explicit SpinFieldAccessible(QAbstractSpinBox *field)
        : QAccessibleWidget(field, QAccessible::SpinBox)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const bool readOnly = field()->isReadOnly();
        s.editable = !readOnly;
        s.readOnly = readOnly;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return field()->text();
        return QAccessibleWidget::text(t);
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        switch (t) {
        case QAccessible::ValueInterface:
            return static_cast<QAccessibleValueInterface *>(this);
        case QAccessible::TextInterface:
            return static_cast<QAccessibleTextInterface *>(this);
        case QAccessible::EditableTextInterface:
            return static_cast<QAccessibleEditableTextInterface *>(this);
        default:
            return QAccessibleWidget::interface_cast(t);
        }
    }

    // Value
    QVariant currentValue() const override { return field()->property("value"); }
    void setCurrentValue(const QVariant &value) override { field()->setProperty("value", value); }
    QVariant maximumValue() const override { return field()->property("maximum"); }
    QVariant minimumValue() const override { return field()->property("minimum"); }
    QVariant minimumStepSize() const override { return 1; }

    // Text: the line edit's (Qt gives the line edit of a spin box no interface of its own);
    // words, lines and characters found by Qt's own defaults.
    QString text(int start, int end) const override
    {
        const QString all = edit()->text();
        if (start < 0 || end < start || end > all.size())
            return QString();
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index == 0 && edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = edit()->selectionEnd();
        }
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            edit()->setSelection(start, end - start);
    }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    QRect characterRect(int offset) const override
    {
        const QString all = edit()->text();
        if (offset < 0 || offset >= all.size())
            return QRect();
        // Measured from where the line edit shows its cursor.
        const QFontMetrics metrics = edit()->fontMetrics();
        const QRect cursor = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int left = cursor.center().x() + metrics.horizontalAdvance(all.left(offset))
            - metrics.horizontalAdvance(all.left(edit()->cursorPosition()));
        const QRect box(
            left, cursor.top(), metrics.horizontalAdvance(all.mid(offset, 1)), cursor.height());
        return QRect(edit()->mapToGlobal(box.topLeft()), box.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = edit()->mapFromGlobal(point);
        return edit()->rect().contains(local) ? edit()->cursorPositionAt(local) : -1;
    }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return QString();
    }

    // Editable text
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override
    {
        const QString all = edit()->text();
        if (start < 0 || end < start || end > all.size() || edit()->isReadOnly())
            return;
        edit()->setText(all.left(start) + text + all.mid(end));
    }

private:
    QAbstractSpinBox *field() const { return static_cast<QAbstractSpinBox *>(object()); }
    // Every spin box has its line edit from its construction on.
    QLineEdit *edit() const
    {
        return field()->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    }
};

QAccessibleInterface *fieldAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TComboBox") || className == QLatin1String("QComboBox"))
        return new ComboBoxAccessible(static_cast<QComboBox *>(object));
    if (className == QLatin1String("TSpinEdit") || className == QLatin1String("TDateTimePicker"))
        return new SpinFieldAccessible(static_cast<QAbstractSpinBox *>(object));
    return nullptr;
}

// The text a caption shows: its mnemonic marks taken out.
QString shownText(const QString &caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

} // namespace

void InstallFieldAccessibles()
{
    // Asked before Qt's own, which QApplication installs: so after it, from a constructor.
    static const bool installed = (QAccessible::installFactory(fieldAccessible), true);
    Q_UNUSED(installed);
}

void NameAfterLabel(QLabel *label, QWidget *field)
{
    InstallFieldAccessibles();
    label->setBuddy(field);
    // Newer Qt gives a label's raw text, "&" included, as its name, and screen readers read
    // the label of a field before the field.
    const QString shown = shownText(label->text());
    label->setAccessibleName(shown);
    if (field->accessibleName().isEmpty()) {
        QString name = shown.trimmed();
        if (name.endsWith(u':'))
            name.chop(1);
        // FrenchSpacing's space before the colon is not a plain one.
        while (!name.isEmpty() && name.back().isSpace())
            name.chop(1);
        field->setAccessibleName(name);
    }
}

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
    fitToText();
}

void TLabel::SetFocusControl(QWidget *control)
{
    setBuddy(control);
    fitToText();
}

void TLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitToText();
}

void TLabel::fitToText()
{
    // Without a control to focus, Qt shows the "&" itself.
    const QString shown = buddy() ? shownText(text()) : text();
    resize(fontMetrics().horizontalAdvance(shown), height());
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
    InstallFieldAccessibles();
}

TSpinEdit::TSpinEdit(QWidget *parent) : QAbstractSpinBox(parent)
{
    InstallFieldAccessibles();
    setStyle(spinRepeatStyle());
    setAccelerated(false);
    setKeyboardTracking(true);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    // The wheel neither takes the focus nor steps a field that lacks it (see wheelEvent).
    setFocusPolicy(Qt::StrongFocus);
    lineEdit()->setMaxLength(32767);
    // Typed, stepped or set, the new value is read out, and the owner told.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        QAccessibleValueChangeEvent changed(this, Value());
        QAccessible::updateAccessibility(&changed);
        if (OnChange)
            OnChange();
    });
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
    // Qt steps by ten on these; the field steps by one, with the arrows only.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

namespace {

bool editedHere(const QWidget *field)
{
    // An editable list's text field may hold the focus for it.
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == field || field->isAncestorOf(focus));
}

class FocusedWheelFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *field = qobject_cast<QWidget *>(watched);
        if (event->type() != QEvent::Wheel || !field || editedHere(field))
            return false;
        // Used here but left unaccepted, the event goes on to the field's parents.
        event->ignore();
        return true;
    }
};

} // namespace

void WheelOnlyWhenFocused(QWidget *field)
{
    static QPointer<FocusedWheelFilter> filter;
    if (!filter)
        filter = new FocusedWheelFilter(qApp);
    field->setFocusPolicy(Qt::StrongFocus); // not Qt::WheelFocus
    field->installEventFilter(filter);
}

void FitWithinScreen(QWidget *dialog)
{
    const QScreen *screen = dialog->screen();
    if (!screen)
        return;
    const QSize room = screen->availableSize();
    if (QLayout *layout = dialog->layout())
        layout->setSizeConstraint(QLayout::SetNoConstraint);
    dialog->setMinimumSize(dialog->minimumSize().boundedTo(room));
    dialog->setMaximumSize(room);
    dialog->resize(dialog->sizeHint().expandedTo(dialog->size()).boundedTo(room));
}

void TSpinEdit::wheelEvent(QWheelEvent *event)
{
    // Scrolling over the window must not change hours the user is not looking at: only the
    // field being edited follows the wheel; elsewhere the wheel goes on to the window.
    if (!editedHere(this)) {
        event->ignore();
        return;
    }
    QAbstractSpinBox::wheelEvent(event);
}

void TSpinEdit::focusOutEvent(QFocusEvent *event)
{
    int value = 0;
    if (TryStrToInt(text(), value) && (value < MinValue || value > MaxValue)) {
        SetValue(value);
        announceClamp(value);
    }
    QAbstractSpinBox::focusOutEvent(event);
}

void TSpinEdit::announceClamp(int typed)
{
    // The box is being left: said once the next control has been read, the change is the last
    // thing heard rather than cut short by it.
    const QString name = accessibleName();
    const QString said
        = QStringLiteral("%1 ramené à %2, %3")
              .arg(IntToStr(typed), Text(),
                  typed > MaxValue ? QStringLiteral("le maximum") : QStringLiteral("le minimum"));
    const QString message = (name.isEmpty() ? said : name + QStringLiteral(" : ") + said) + u'.';
    QWidget *w = window();
    QTimer::singleShot(0, w, [w, message] { Announce(w, FrenchSpacing(message)); });
}
