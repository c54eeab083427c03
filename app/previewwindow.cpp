// SPDX-License-Identifier: GPL-3.0-or-later
#include "previewwindow.h"

#include "application.h"
#include "zoomwheel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kGap = 16; // screen pixels around and between the pages
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.5;
constexpr double kMaxZoom = 8.0;
} // namespace

// Paints the pages at the window's scale, side by side on a grey desk.
class TPreviewWindow::PagesView : public QWidget {
public:
    explicit PagesView(TPreviewWindow &owner) : QWidget(nullptr), m_owner(owner) { }

    // The size of the desk holding every page at scale.
    QSize deskSize(double scale) const
    {
        int width = kGap, height = 0;
        for (const QPicture &page : m_owner.m_pages) {
            width += int(page.boundingRect().width() * scale) + kGap;
            height = std::max(height, int(page.boundingRect().height() * scale));
        }
        return QSize(width, height + 2 * kGap);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const double scale = m_owner.Scale();
        int left = kGap;
        for (const QPicture &page : m_owner.m_pages) {
            const QRect sheet(left, kGap, int(page.boundingRect().width() * scale),
                int(page.boundingRect().height() * scale));
            p.fillRect(sheet.translated(3, 3), QColor(0x50, 0x50, 0x50));
            p.fillRect(sheet, Qt::white);
            p.save();
            p.setClipRect(sheet);
            p.translate(sheet.topLeft());
            p.scale(scale, scale);
            p.drawPicture(0, 0, page);
            p.restore();
            left = sheet.right() + 1 + kGap;
        }
    }

private:
    TPreviewWindow &m_owner;
};

TPreviewWindow::TPreviewWindow(const QList<QPicture> &pages, QWidget *parent, const QString &week)
    : QDialog(parent), m_pages(pages)
{
    setWindowTitle(QStringLiteral("Aperçu avant impression — Tempadix"));

    m_view = new PagesView(*this);
    m_view->setAccessibleName(QStringLiteral("Pages de la semaine"));
    m_view->setAccessibleDescription(
        QStringLiteral("Les %1 pages que « Imprimer » enverrait, côte à côte ; "
                       "+ et - changent le zoom.")
            .arg(pages.size()));
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->viewport()->installEventFilter(this);
    // The focus starts on the scroll area: unnamed, a screen reader would announce a bare frame.
    m_scroll->setAccessibleName(week.isEmpty()
            ? QStringLiteral("Aperçu avant impression")
            : QStringLiteral("Aperçu de la semaine du %1").arg(week));
    m_scroll->setAccessibleDescription(m_view->accessibleDescription());

    m_print = new QPushButton(QStringLiteral("&Imprimer"));
    m_close = new QPushButton(QStringLiteral("&Fermer"));
    // Enter alone must not print: only a deliberate press of the button does.
    for (QPushButton *b : { m_print, m_close }) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, [this] {
        RunHandler([this] {
            if (OnPrint)
                OnPrint();
            accept();
        });
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_scroll, 1);
    layout->addLayout(buttons);

    QSize size(1000, 760);
    if (QScreen *s = parent ? parent->screen() : screen())
        size = size.boundedTo(s->availableSize() * 0.9);
    resize(size);
    m_scroll->setFocus();
}

double TPreviewWindow::Scale() const
{
    const QSize desk = m_view->deskSize(1.0);
    const QSize room = m_scroll->viewport()->size();
    const int pagesWidth = desk.width() - kGap * int(m_pages.size() + 1);
    const int pagesHeight = desk.height() - 2 * kGap;
    if (pagesWidth <= 0 || pagesHeight <= 0)
        return 1.0;
    const double fit = std::min(double(room.width() - kGap * (m_pages.size() + 1)) / pagesWidth,
        double(room.height() - 2 * kGap) / pagesHeight);
    return std::max(fit, 0.01) * m_zoom;
}

void TPreviewWindow::layoutPages()
{
    m_view->resize(m_view->deskSize(Scale()));
    m_view->update();
}

void TPreviewWindow::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    layoutPages();
}

void TPreviewWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: // + without Shift on many layouts
        setZoom(m_zoom * kZoomStep);
        return;
    case Qt::Key_Minus:
        setZoom(m_zoom / kZoomStep);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TPreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport()) {
        if (event->type() == QEvent::Resize)
            layoutPages();
        else if (ZoomOnCtrlWheel(event, m_zoom, kZoomStep, [this](double zoom) { setZoom(zoom); }))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
