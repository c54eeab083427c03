// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include "aboutbox.h"
#include "application.h"
#include "exceptions.h"
#include "officesettings.h"
#include "pdffiledialog.h"
#include "pdffileprinter.h"
#include "pictureprinter.h"
#include "previewwindow.h"
#include "settingsdialog.h"
#include "spoolerprinter.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

namespace {

// Runs the print job against another printer object, putting the program's own back after.
class ScopedPrinter {
public:
    explicit ScopedPrinter(std::unique_ptr<TPrinter> printer)
        : m_previous(SetPrinter(std::move(printer)))
    {
    }
    ~ScopedPrinter() { SetPrinter(std::move(m_previous)); }
    ScopedPrinter(const ScopedPrinter &) = delete;
    ScopedPrinter &operator=(const ScopedPrinter &) = delete;

private:
    std::unique_ptr<TPrinter> m_previous;
};

// A4 at 600 dpi, less the default printer's margins once they are known. They are known only
// after the printer has been used: asking the spooler here could keep the window waiting.
QSize previewPageSize()
{
    if (auto *cups = dynamic_cast<TSpoolerPrinter *>(&Printer());
        cups && !cups->DestinationName().isEmpty()) {
        try {
            const int a = cups->PageWidth();
            const int b = cups->PageHeight();
            return QSize(std::min(a, b), std::max(a, b));
        } catch (const Exception &) {
            // The plain sheet below is as good a preview.
        }
    }
    constexpr double mmPerInch = 25.4;
    return QSize(qRound(210 / mmPerInch * TPicturePrinter::Resolution),
        qRound(297 / mmPerInch * TPicturePrinter::Resolution));
}

// The Menu key reaches the focused control as a context menu request: the text fields would
// answer with their editing menu, where every other control opens the window's.
class KeyboardMenuFilter : public QObject {
public:
    KeyboardMenuFilter(QObject *parent, std::function<void()> open)
        : QObject(parent), m_open(std::move(open))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ContextMenu
            && static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
            m_open();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_open;
};

} // namespace

void TForm1::CreateCommands()
{
    m_commandMenu = new QMenu(this);
    // Screen readers say this name as the menu opens.
    m_commandMenu->setTitle(QStringLiteral("Menu de la fenêtre"));
    m_commandMenu->setAccessibleName(m_commandMenu->title());
    auto command = [this](const QString &text, const QKeySequence &key, auto handler) {
        auto *action = new QAction(text, this);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, [handler] { RunHandler(handler); });
        addAction(action); // the shortcut works anywhere in the window
        return action;
    };
    // The commands that read the inputs take the focus as a click on Imprimer does, so that a
    // spin edit being left is clamped first.
    auto commit = [this] { Button1->setFocus(Qt::ShortcutFocusReason); };
    // Menu letters: p, e, i, a, r, o.
    QAction *preview = command(QStringLiteral("A&perçu avant impression…"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), [this, commit] {
            commit();
            PreviewClick();
        });
    QAction *save = command(
        QStringLiteral("&Enregistrer en PDF…"), QKeySequence(Qt::CTRL | Qt::Key_S), [this, commit] {
            commit();
            SavePdfClick();
        });
    QAction *print
        = command(QStringLiteral("&Imprimer"), QKeySequence(Qt::CTRL | Qt::Key_P), [this, commit] {
              commit();
              PrintAndAnnounce();
          });
    QAction *help
        = command(QStringLiteral("&Aide"), QKeySequence(Qt::Key_F1), [this] { Button2Click(); });
    QAction *about = command(
        QStringLiteral("À pr&opos de Tempadix"), QKeySequence(), [this] { AboutClick(); });
    QAction *settings = command(QStringLiteral("&Réglages…"),
        QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { SettingsClick(); });
    m_commandMenu->addActions({ preview, save });
    m_commandMenu->addSeparator();
    m_commandMenu->addActions({ print, help });
    m_commandMenu->addSeparator();
    m_commandMenu->addAction(settings);
    m_commandMenu->addAction(about);

    for (QWidget *w : std::initializer_list<QWidget *> { this, Button1 }) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint &pos) { m_commandMenu->popup(w->mapToGlobal(pos)); });
    }
    // From the keyboard the menu opens wherever the focus is, text fields included, under the
    // focused control. Shift+F10 comes as a key; the Menu key comes as a key on some platforms
    // and as a context menu request to the focused control on others (X11).
    auto *openMenu = new QAction(QStringLiteral("Menu de la fenêtre"), this);
    openMenu->setShortcuts({ QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu) });
    connect(openMenu, &QAction::triggered, this, [this] { OpenCommandMenu(); });
    addAction(openMenu);
    auto *menuKey = new KeyboardMenuFilter(this, [this] { OpenCommandMenu(); });
    installEventFilter(menuKey);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(menuKey);

    Button1->setToolTip(QStringLiteral("Imprimer la semaine (Ctrl+P)\n"
                                       "Clic droit : aperçu avant impression (Ctrl+Maj+P), "
                                       "enregistrement en PDF (Ctrl+S)"));
    Button2->setToolTip(
        QStringLiteral("Mode d'emploi (F1)\n"
                       "Clic droit sur la fenêtre ou Maj+F10 : aperçu, PDF, à propos"));
}

void TForm1::OpenCommandMenu()
{
    QWidget *at = focusWidget();
    if (!at || !isAncestorOf(at))
        at = this;
    while (at != this && at->parentWidget() != this)
        at = at->parentWidget(); // the control, not the text field inside it
    m_commandMenu->popup(at->mapToGlobal(QPoint(0, at->height())));
    // Opened from the keyboard, the menu's first command is the one the arrows start from; its
    // selection is also what screen readers speak as the menu opens.
    m_commandMenu->setActiveAction(m_commandMenu->actions().value(0));
}

QList<QPicture> TForm1::DrawPreview()
{
    RefuseDuringJob();
    const QSize page = previewPageSize();
    auto owned = std::make_unique<TPicturePrinter>(page.width(), page.height());
    const TPicturePrinter &pictures = *owned;
    // The job moves the picker on a week when it succeeds; a preview leaves everything as it
    // found it.
    const TDateTime firstDay = DateTimePicker1->DateTime();
    const TSheetUnits sheet = Sheet;
    QList<QPicture> pages;
    try {
        ScopedPrinter swap(std::move(owned));
        RunPrintJob();
        pages = pictures.Pages();
    } catch (...) {
        Sheet = sheet;
        throw;
    }
    DateTimePicker1->SetDate(firstDay);
    Sheet = sheet;
    return pages;
}

void TForm1::PreviewClick()
{
    AfterCalendarWeek(
        [this] {
            const QString week
                = FormatDateTime(QStringLiteral("dddd d mmmm yyyy"), DateTimePicker1->DateTime());
            auto *window = new TPreviewWindow(DrawPreview(), this, week);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->OnPrint = [this] { PrintAndAnnounce(); };
            window->open(); // the inputs stay as previewed while it is open
        },
        QStringLiteral("Aperçu annulé."));
}

void TForm1::SavePdfClick()
{
    RefuseDuringJob();
    Word y, m, d;
    DecodeDate(DateTimePicker1->DateTime(), y, m, d);
    // Without a Documents folder the name would be relative to wherever the program was
    // started, and the save would fail: the home folder takes its place.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString proposed = QDir(folder).absoluteFilePath(
        QStringLiteral("planning-%1.pdf").arg(QDate(y, m, d).toString(Qt::ISODate)));
    const QString path = AskPdfFileName(this, proposed);
    if (path.isEmpty())
        return;
    AfterCalendarWeek(
        [this, path] {
            // Like Imprimer, a saved week moves the picker on; a failed one leaves it.
            const TDateTime firstDay = DateTimePicker1->DateTime();
            {
                ScopedPrinter swap(std::make_unique<TPdfFilePrinter>(path));
                RunPrintJob();
            }
            UpdateDayLetters();
            AnnounceSaved(firstDay, path);
        },
        QStringLiteral("Enregistrement annulé."));
}

void TForm1::AboutClick()
{
    auto *box = new TAboutBox(Label3->Caption(), this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TForm1::SettingsClick()
{
    // The printer object is replaced on saving: not while a job is using it.
    RefuseDuringJob();
    const QString path = SettingsFilePath();
    // Read again: the administrator may have changed the office's values since the start.
    const TOfficeDefaults office = ReadSystemSettings(SystemSettingsFilePath());
    auto *dialog = new TSettingsDialog(ReadSettings(path, office).Settings, this, office.Locked);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->SettingsFile = path;
    dialog->Defaults = office.Settings;
    // The window takes the new values at once; the date stays where it is.
    const auto take = [this](const TOfficeSettings &settings) {
        ApplySettings(*this, settings);
        SetPrinter(SettingsPrinter(settings.PrinterName, settings.Duplex, ShowPrinterNotice));
    };
    // Only what the user changed is written: the file may hold more than the dialog shows
    // (comments, keys of a newer version) and may have been changed since it opened.
    dialog->OnSave
        = [this, path, office, take](const TOfficeSettings &shown, const TOfficeSettings &edited) {
              RefuseDuringJob();
              const TSettingsChange change = WriteChangedSettings(path, shown, edited, office);
              take(change.Settings);
              return change.Notice();
          };
    dialog->OnReset = [this, path, office, take] {
        RefuseDuringJob();
        RemoveSettings(path);
        take(office.Settings);
    };
    dialog->open();
}

void TForm1::ShowPrinterNotice(const QString &message)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [message] {
        if (TApplication *app = Application())
            app->ShowNotice(message, false);
    });
}
