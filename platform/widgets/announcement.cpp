// SPDX-License-Identifier: GPL-3.0-or-later
#include "announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QTimer>

// A label of no size: nothing on the screen changes, while screen readers see a notification
// appear and speak its text. Not an notice: screen readers count alerts among the window's
// dialogs and would announce a dialog at every return to the window.
class TAnnouncement : public QLabel {
    Q_OBJECT
public:
    explicit TAnnouncement(QWidget *window) : QLabel(window)
    {
        setObjectName(QStringLiteral("tpx_announcement"));
        setTextFormat(Qt::PlainText);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
    }
};

namespace {

class AnnouncementAccessible : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(QWidget *w)
        : QAccessibleWidget(w, QAccessible::Notification) { }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Description)
            return static_cast<QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *announcementAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("TAnnouncement"))
        return new AnnouncementAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void Announce(QWidget *window, const QString &message)
{
    if (!window)
        return;
    static const bool registered = (QAccessible::installFactory(announcementAccessible), true);
    Q_UNUSED(registered);
    auto *notice = window->findChild<TAnnouncement *>(QString(), Qt::FindDirectChildrenOnly);
    if (!notice)
        notice = new TAnnouncement(window);
    // Hidden and shown again, so that the same message twice is heard twice: its becoming
    // visible is what screen readers speak (an announcement event is not passed on to them by
    // every Qt version).
    notice->hide();
    notice->setText(message);
    notice->show();
}

namespace {

// The pause after the last dialog closed: time for a screen reader to speak the focus's return.
constexpr int kSettleMs = 600;

// Waits, for one window, until no dialog or menu is open over the program, then announces.
class TLaterAnnouncement : public QTimer {
    Q_OBJECT
public:
    explicit TLaterAnnouncement(QWidget *window) : QTimer(window), m_window(window)
    {
        setObjectName(QStringLiteral("tpx_laterAnnouncement"));
        setInterval(kSettleMs);
        connect(this, &QTimer::timeout, this, [this] { tick(); });
    }
    void Wait(const QString &message)
    {
        m_message = message;
        start(); // from now: a message given again waits the whole pause again
    }

private:
    void tick()
    {
        const bool covered
            = (QApplication::activeModalWidget() && QApplication::activeModalWidget() != m_window)
            || QApplication::activePopupWidget();
        if (covered) {
            m_waited = true;
            return;
        }
        if (m_waited) {
            m_waited = false; // a whole pause since it closed
            return;
        }
        stop();
        Announce(m_window, m_message);
    }

    QWidget *m_window;
    QString m_message;
    bool m_waited = false;
};

} // namespace

void AnnounceAfterDialogs(QWidget *window, const QString &message)
{
    if (!window)
        return;
    auto *later = window->findChild<TLaterAnnouncement *>(QString(), Qt::FindDirectChildrenOnly);
    if (!later)
        later = new TLaterAnnouncement(window);
    later->Wait(message);
}

#include "announcement.moc"
