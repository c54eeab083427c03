// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendarfield.h"

#include "controls.h"
#include "sysutils.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace {

CalendarFileDialogHook &hook()
{
    static CalendarFileDialogHook h;
    return h;
}

// Asks for the room of a short file name only: a long one is cut in its middle rather than
// widen the window.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return { metrics.averageCharWidth() * 24, QLabel::sizeHint().height() };
    }
    QSize minimumSizeHint() const override
    {
        const QFontMetrics metrics(font());
        return { metrics.averageCharWidth() * 8, QLabel::minimumSizeHint().height() };
    }
};

} // namespace

TCalendarField::TCalendarField(QWidget *parent) : QWidget(parent)
{
    m_name = new ElidedLabel(this);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setObjectName(QStringLiteral("calendarName"));
    m_name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_name->setAccessibleName(QStringLiteral("Calendrier du cabinet"));
    m_choose = new QPushButton(QStringLiteral("C&hoisir…"), this);
    m_choose->setAccessibleName(QStringLiteral("Choisir le calendrier du cabinet"));
    m_none = new QPushButton(QStringLiteral("Aucun"), this);
    m_none->setAccessibleName(QStringLiteral("Aucun calendrier du cabinet"));
    // Enter saves the dialog, whichever button has the focus.
    for (QPushButton *button : { m_choose, m_none })
        button->setAutoDefault(false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_name, 1);
    layout->addWidget(m_choose);
    layout->addWidget(m_none);
    connect(m_choose, &QPushButton::clicked, this, [this] { choose(); });
    connect(m_none, &QPushButton::clicked, this, [this] {
        SetPath(QString());
        m_choose->setFocus(Qt::OtherFocusReason); // the pressed button is now disabled
    });
    showName();
}

void TCalendarField::SetPath(const QString &path)
{
    const bool changed = path != m_path;
    m_path = path;
    showName();
    if (changed)
        emit PathChanged();
}

void TCalendarField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showName(); // the room for the name changed
}

void TCalendarField::showName()
{
    const QString shown = QDir::toNativeSeparators(m_path);
    const QString none = QStringLiteral("Aucun");
    const QString name = m_path.isEmpty() ? none : QFileInfo(m_path).fileName();
    m_name->setText(m_name->fontMetrics().elidedText(
        name.isEmpty() ? shown : name, Qt::ElideMiddle, std::max(m_name->width(), 1)));
    m_name->setToolTip(shown);
    // Said with each button as it gets the focus: what is in force, and where it is.
    const QString state = m_path.isEmpty()
        ? QStringLiteral("Aucun calendrier")
        : FrenchSpacing(QStringLiteral("Calendrier actuel : %1").arg(shown));
    m_name->setAccessibleDescription(m_path.isEmpty() ? none : shown);
    m_choose->setAccessibleDescription(state);
    m_none->setAccessibleDescription(state);
    m_none->setEnabled(!m_path.isEmpty());
}

void TCalendarField::choose()
{
    const QString chosen = AskCalendarFile(window(), m_path);
    if (!chosen.isEmpty())
        SetPath(chosen);
}

QString AskCalendarFile(QWidget *parent, const QString &current)
{
    if (hook())
        return hook()(current);
    QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QFileDialog dialog(parent, QStringLiteral("Choisir le calendrier du cabinet"), folder,
        QStringLiteral("Calendriers iCalendar (*.ics);;Tous les fichiers (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!current.isEmpty() && QFileInfo(current).isFile())
        dialog.selectFile(current);
    // On a small screen with a large font, its buttons stay in reach.
    QTimer::singleShot(0, &dialog, [&dialog] { FitWithinScreen(&dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void SetCalendarFileDialogForTesting(CalendarFileDialogHook hook_)
{
    hook() = std::move(hook_);
}
