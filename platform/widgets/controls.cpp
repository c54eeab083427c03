// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"

#include "application.h"
#include "regional.h"
#include "sysutils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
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
