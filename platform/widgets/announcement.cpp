// SPDX-License-Identifier: GPL-3.0-or-later
#include "announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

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

#include "announcement.moc"
