// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpwindow.h"

#include "exceptions.h"
#include "form.h"
#include "helpdocument.h"
#include "readablecolor.h"
#include "zoomwheel.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.5;
constexpr double kMaxZoom = 4.0;
} // namespace

THelpWindow::THelpWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Aide — Tempadix"));
    QFile source(QString::fromLatin1(kHelpResource));
    if (!source.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("L'aide du programme est introuvable"));

    m_browser = new QTextBrowser;
    m_browser->setOpenExternalLinks(true);
    m_browser->setAccessibleName(QStringLiteral("Texte de l'aide"));
    // A caret that the arrow keys move: screen readers read the line, word or letter it passes,
    // where a text only scrolled would say nothing.
    m_browser->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    m_source = QString::fromUtf8(source.readAll());
    showText();
    m_browser->viewport()->installEventFilter(this);

    auto zoom = [this](QList<QKeySequence> keys, auto change) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, change);
        addAction(action);
    };
    // Ctrl+= is Ctrl++ without Shift on many keyboards.
    zoom({ QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal) },
        [this] { setZoom(m_zoom * kZoomStep); });
    zoom({ QKeySequence::ZoomOut }, [this] { setZoom(m_zoom / kZoomStep); });
    zoom({ QKeySequence(Qt::CTRL | Qt::Key_0) }, [this] { setZoom(1.0); });

    auto *close = new QPushButton(QStringLiteral("&Fermer"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addLayout(buttons);
    const double growth = TForm::DesktopFontGrowth();
    // Grown with the font, but never past the screen: the text reflows to the width it gets,
    // and the button stays within reach.
    QSize size(qRound(640 * growth), qRound(600 * growth));
    if (QScreen *s = parent ? parent->screen() : screen())
        size = size.boundedTo(s->availableSize() * 0.9);
    resize(size);
    m_browser->setFocus(); // the keys scroll the text
}

bool THelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Qt's own Ctrl+wheel zoom leaves the text as it is (see showText): zoom here instead.
    if (watched == m_browser->viewport()
        && ZoomOnCtrlWheel(event, m_zoom, kZoomStep, [this](double zoom) { setZoom(zoom); }))
        return true;
    return QDialog::eventFilter(watched, event);
}

void THelpWindow::setZoom(double zoom)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    showText();
}

void THelpWindow::showText()
{
    // The text's sizes are written in points: grown with the desktop's font and the zoom here,
    // since Qt's own zoom leaves sizes written in points as they are.
    const double scale = TForm::DesktopFontGrowth() * m_zoom;
    const QPalette palette = m_browser->palette();
    QString html;
    static const QRegularExpression styled(
        QStringLiteral("font-size:([0-9.]+)pt|color:(#[0-9a-fA-F]{6})"));
    qsizetype done = 0;
    for (const QRegularExpressionMatch &m : styled.globalMatch(m_source)) {
        html += QStringView(m_source).mid(done, m.capturedStart() - done);
        if (m.hasCaptured(1) && !m.captured(1).isEmpty())
            html += QStringLiteral("font-size:%1pt")
                        .arg(m.captured(1).toDouble() * scale, 0, 'f', 2);
        else
            html += QStringLiteral("color:")
                + ReadableColor(QColor(m.captured(2)), palette.color(QPalette::Base),
                    palette.color(QPalette::Text))
                      .name();
        done = m.capturedEnd();
    }
    html += QStringView(m_source).mid(done);

    QScrollBar *bar = m_browser->verticalScrollBar();
    const double at = bar->maximum() > 0 ? double(bar->value()) / bar->maximum() : 0.0;
    m_browser->setHtml(html);
    bar->setValue(qRound(at * bar->maximum()));
}

THelpWindow *ShowHelpWindow(QWidget *parent)
{
    auto *window = parent ? parent->findChild<THelpWindow *>(QString(), Qt::FindDirectChildrenOnly)
                          : nullptr;
    if (!window) {
        window = new THelpWindow(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
