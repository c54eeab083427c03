// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendarfield.h"

#include "announcement.h"
#include "calendarsource.h"
#include "controls.h"
#include "sysutils.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

CalendarFileDialogHook &hook()
{
    static CalendarFileDialogHook h;
    return h;
}

// Where an address's server part ends: its path, query or fragment, or the end.
qsizetype authorityEnd(const QString &address, qsizetype from)
{
    for (qsizetype i = from; i < address.size(); ++i) {
        if (address[i] == u'/' || address[i] == u'?' || address[i] == u'#')
            return i;
    }
    return address.size();
}

// The lists of a few calendars take a few rows: a long list scrolls rather than push the
// window's buttons off a small screen.
class CalendarList : public QListWidget {
public:
    using QListWidget::QListWidget;
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return { metrics.averageCharWidth() * 32, metrics.height() * 4 + 2 * frameWidth() + 4 };
    }
    QSize minimumSizeHint() const override
    {
        const QFontMetrics metrics(font());
        return { metrics.averageCharWidth() * 12, metrics.height() * 2 + 2 * frameWidth() + 4 };
    }
};

} // namespace

QString CalendarShownName(const QString &calendar)
{
    if (!IsCalendarAddress(calendar)) {
        const QString name = QFileInfo(calendar).fileName();
        return name.isEmpty() ? QDir::toNativeSeparators(calendar) : name;
    }
    // Textually, not through QUrl: the address stays as the person typed it.
    const qsizetype start = calendar.indexOf(QLatin1String("://")) + 3;
    const qsizetype end = authorityEnd(calendar, start);
    const qsizetype at = calendar.lastIndexOf(u'@', end - 1);
    if (at < start)
        return calendar;
    return calendar.left(start) + calendar.mid(at + 1);
}

QString CalendarAddressProblem(const QString &text)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return QStringLiteral("Tapez l'adresse du calendrier, qui commence par https://.");
    static const char *const schemes[] = { "https://", "webcal://", "http://" };
    const bool known = std::any_of(std::begin(schemes), std::end(schemes), [&](const char *scheme) {
        return address.startsWith(QLatin1String(scheme), Qt::CaseInsensitive);
    });
    if (!known)
        return FrenchSpacing(QStringLiteral(
            "L'adresse doit commencer par https://, webcal:// ou http:// : c'est celle que le "
            "serveur ou l'agenda donne pour abonner un autre programme au calendrier."));
    const qsizetype start = address.indexOf(QLatin1String("://")) + 3;
    const QString authority = address.mid(start, authorityEnd(address, start) - start);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0 && authority.left(at).contains(u':'))
        return FrenchSpacing(QStringLiteral(
            "Le mot de passe ne s'écrit pas dans l'adresse : il y serait lisible par quiconque "
            "lit les réglages. Retirez-le, avec le « : » qui le précède ; il sera demandé à la "
            "première lecture du calendrier."));
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || address.contains(u' '))
        return FrenchSpacing(QStringLiteral("Cette adresse n'est pas valable : il y manque le "
                                            "nom du serveur, ou elle contient des espaces ou "
                                            "des caractères interdits."));
    return {};
}

TCalendarField::TCalendarField(QWidget *parent) : QWidget(parent)
{
    m_list = new CalendarList(this);
    m_list->setObjectName(QStringLiteral("calendarList"));
    m_list->setAccessibleName(QStringLiteral("Calendriers du cabinet"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->installEventFilter(this);
    m_addFile = new QPushButton(QStringLiteral("Ajouter un &fichier…"), this);
    m_addFile->setAccessibleName(QStringLiteral("Ajouter un fichier de calendrier"));
    m_addAddress = new QPushButton(QStringLiteral("Ajouter &une adresse…"), this);
    m_addAddress->setAccessibleName(QStringLiteral("Ajouter l'adresse d'un calendrier"));
    m_remove = new QPushButton(QStringLiteral("Retirer"), this);
    m_remove->setAccessibleName(QStringLiteral("Retirer le calendrier choisi"));
    // Enter saves the dialog, whichever button has the focus.
    for (QPushButton *button : { m_addFile, m_addAddress, m_remove })
        button->setAutoDefault(false);
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_addFile);
    buttons->addWidget(m_addAddress);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    connect(m_addFile, &QPushButton::clicked, this, [this] { addFile(); });
    connect(m_addAddress, &QPushButton::clicked, this, [this] { addAddress(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { remove(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { showButtons(); });
    showList();
}

void TCalendarField::SetCalendars(const QStringList &calendars)
{
    const bool changed = calendars != m_calendars;
    m_calendars = calendars;
    showList();
    if (changed)
        emit CalendarsChanged();
}

void TCalendarField::SetLocked(const QString &note)
{
    m_lockedNote = note;
    m_list->setToolTip(note);
    showList();
}

bool TCalendarField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress && m_lockedNote.isEmpty()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && m_list->currentRow() >= 0) {
            remove();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TCalendarField::add(const QString &calendar)
{
    // Twice in the list, a calendar would print each event twice.
    qsizetype row = m_calendars.indexOf(calendar);
    if (row < 0) {
        m_calendars << calendar;
        row = m_calendars.size() - 1;
        showList();
        emit CalendarsChanged();
    }
    m_list->setCurrentRow(int(row));
}

void TCalendarField::addFile()
{
    QString current;
    for (const QString &calendar : m_calendars) {
        if (!IsCalendarAddress(calendar))
            current = calendar;
    }
    if (const QString chosen = AskCalendarFile(window(), current); !chosen.isEmpty())
        add(chosen);
}

void TCalendarField::addAddress()
{
    TCalendarAddressDialog dialog(window());
    if (dialog.exec() == QDialog::Accepted)
        add(dialog.Address());
}

void TCalendarField::remove()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_calendars.size())
        return;
    m_calendars.removeAt(row);
    showList();
    emit CalendarsChanged();
    if (!m_calendars.isEmpty())
        m_list->setCurrentRow(std::min(row, int(m_calendars.size()) - 1));
    else
        m_addFile->setFocus(Qt::OtherFocusReason); // Retirer is now disabled
}

void TCalendarField::showList()
{
    const int row = m_list->currentRow();
    m_list->clear();
    for (const QString &calendar : m_calendars) {
        const bool address = IsCalendarAddress(calendar);
        const QString shown = CalendarShownName(calendar);
        auto *item = new QListWidgetItem(shown, m_list);
        const QString whole = address ? shown : QDir::toNativeSeparators(calendar);
        item->setToolTip(whole);
        // Screen readers say what it is and where, as the tooltip shows it.
        item->setData(
            Qt::AccessibleDescriptionRole, address ? QStringLiteral("Adresse de serveur") : whole);
    }
    if (!m_calendars.isEmpty())
        m_list->setCurrentRow(std::clamp(row, 0, int(m_calendars.size()) - 1));
    QString state = m_calendars.isEmpty() ? QStringLiteral("Aucun calendrier")
                                          : QStringLiteral("%1 calendrier%2")
                                                .arg(m_calendars.size())
                                                .arg(m_calendars.size() > 1 ? "s" : "");
    if (!m_lockedNote.isEmpty())
        state = m_lockedNote + QStringLiteral(". ") + state;
    m_list->setAccessibleDescription(state);
    showButtons();
}

void TCalendarField::showButtons()
{
    m_addFile->setEnabled(m_lockedNote.isEmpty());
    m_addAddress->setEnabled(m_lockedNote.isEmpty());
    const bool removable = m_lockedNote.isEmpty() && m_list->currentRow() >= 0;
    if (!removable && m_remove->hasFocus())
        m_list->setFocus(Qt::OtherFocusReason);
    m_remove->setEnabled(removable);
}

TCalendarAddressDialog::TCalendarAddressDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Adresse d'un calendrier"));
    auto *caption = new QLabel(
        FrenchSpacing(QStringLiteral("&Adresse du calendrier (https://, webcal:// ou http://) :")),
        this);
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("calendarAddress"));
    NameAfterLabel(caption, m_address);
    m_address->setAccessibleName(QStringLiteral("Adresse du calendrier"));
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("addressProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    m_problem->hide();
    auto *note = new QLabel(QStringLiteral("Le nom d'utilisateur et le mot de passe seront "
                                           "demandés si le serveur les veut."),
        this);
    note->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ajouter"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_address);
    layout->addWidget(m_problem);
    layout->addWidget(note);
    layout->addWidget(buttons);
    m_address->setMinimumWidth(m_address->fontMetrics().averageCharWidth() * 48);
    QTimer::singleShot(0, this, [this] { FitWithinScreen(this); });
}

QString TCalendarAddressDialog::Address() const
{
    return m_address->text().trimmed();
}

void TCalendarAddressDialog::accept()
{
    const QString problem = CalendarAddressProblem(m_address->text());
    if (problem.isEmpty()) {
        QDialog::accept();
        return;
    }
    // Said inside the dialog, the address kept for correcting it; the field describes the
    // problem to screen readers as it gets the focus back.
    m_problem->setText(problem);
    m_problem->show();
    m_address->setAccessibleDescription(problem);
    m_address->setFocus(Qt::OtherFocusReason);
    Announce(this, problem);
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
