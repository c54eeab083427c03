// SPDX-License-Identifier: GPL-3.0-or-later
#include "firstframe.h"

#include "application.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Watches the window until its first paint, then hands the work to the event loop: the frame
// reaches the screen before the work starts.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget *window, std::function<void()> work)
        : QObject(window), m_work(std::move(work))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                RunHandler(m_work);
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> m_work;
    bool m_done = false;
};

} // namespace

void AfterFirstFrame(QWidget *window, std::function<void()> work)
{
    new FirstFrameWatch(window, std::move(work));
}
