// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include "announcement.h"
#include "application.h"
#include "calendarreader.h"
#include "exceptions.h"
#include "printer.h"
#include "serverlogin.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <utility>

namespace {

// Under this, the wait goes unseen: a pointer and a line flashing at every print would only
// distract, and make screen readers speak for nothing.
constexpr int WaitShownAfterMs = 300;

QDate pickerDate(const TDateTimePicker *picker)
{
    Word year, month, day;
    DecodeDate(picker->DateTime(), year, month, day);
    return QDate(year, month, day);
}

} // namespace

void TForm1::RefuseDuringJob() const
{
    // A job is running when a spooler hand-over lets events through: another job would start
    // from a picker it is moving. A job waiting for its calendar has begun for the user:
    // another would print the same week twice, a settings change with other inputs than those
    // asked for.
    if (Printer().Printing() || m_afterCalendar)
        throw EPrinter(QStringLiteral("Impression en cours"));
}

void TForm1::AfterCalendarWeek(std::function<void()> job, const QString &cancelled)
{
    RefuseDuringJob();
    if (Calendars.isEmpty()) {
        job();
        return;
    }
    if (!m_waitDelay) {
        m_waitDelay = new QTimer(this);
        m_waitDelay->setSingleShot(true);
        m_waitDelay->setInterval(WaitShownAfterMs);
        connect(m_waitDelay, &QTimer::timeout, this, [this] { showCalendarWait(); });
        m_cancelWait = new QAction(this);
        connect(m_cancelWait, &QAction::triggered, this,
            [this] { RunHandler([this] { CancelCalendarWait(true); }); });
        addAction(m_cancelWait);
    }
    m_afterCalendar = std::move(job);
    m_cancelledText = cancelled;
    m_focusBeforeWait = focusWidget();
    // Escape means nothing to this window otherwise: it presses no button.
    m_cancelWait->setShortcut(QKeySequence(Qt::Key_Escape));
    m_waitDelay->start();
    try {
        askCalendarWeek();
    } catch (...) {
        CancelCalendarWait(false);
        throw;
    }
}

void TForm1::ExpectCalendarWeeks(int weeks)
{
    const QDate first = pickerDate(DateTimePicker1);
    Job.ExpectCalendarWeeks(Calendars, first, first.addDays(7LL * weeks - 1));
}

void TForm1::askCalendarWeek()
{
    if (!m_calendarReader) {
        m_calendarReader = std::make_unique<TCalendarReader>();
        m_calendarReader->SetSourceOptions(WindowCalendarSourceOptions());
    }
    const QStringList calendars = Calendars;
    const QDate first = pickerDate(DateTimePicker1);
    m_calendarReader->Read(
        calendars, first, [this, calendars, first](TCalendarReader::Answer answer) {
            RunHandler([&] {
                // The date or the calendars may have changed while they were read: the job prints
                // what the window shows when it runs.
                std::exception_ptr error;
                if (Calendars != calendars || pickerDate(DateTimePicker1) != first) {
                    if (!Calendars.isEmpty()) {
                        try {
                            askCalendarWeek();
                        } catch (...) {
                            CancelCalendarWait(false);
                            throw;
                        }
                        return;
                    }
                } else if (answer.error) {
                    error = answer.error;
                } else {
                    Job.TakeCalendarWeek(std::move(answer.reading));
                }
                const std::function<void()> job = std::exchange(m_afterCalendar, nullptr);
                endCalendarWait();
                if (error)
                    std::rethrow_exception(error);
                job();
            });
        });
}

void TForm1::showCalendarWait()
{
    if (!m_afterCalendar || m_waitShown)
        return;
    m_waitShown = true;
    const QString text = QStringLiteral("Lecture du calendrier…");
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_status->SetCaption(text);
    m_status->show();
    Announce(this, QStringLiteral("Lecture du calendrier du cabinet, Échap pour annuler."));
}

void TForm1::endCalendarWait()
{
    if (m_waitDelay)
        m_waitDelay->stop();
    if (m_cancelWait)
        m_cancelWait->setShortcut(QKeySequence());
    if (m_waitShown) {
        QApplication::restoreOverrideCursor();
        m_status->hide();
        m_waitShown = false;
    }
}

void TForm1::CancelCalendarWait(bool byUser)
{
    if (!m_afterCalendar)
        return;
    if (m_calendarReader)
        m_calendarReader->Cancel();
    m_afterCalendar = nullptr;
    endCalendarWait();
    if (!byUser)
        return;
    // Nothing has moved yet: the picker still shows the week asked for.
    if (m_focusBeforeWait && m_focusBeforeWait != focusWidget())
        m_focusBeforeWait->setFocus(Qt::OtherFocusReason);
    Announce(this, m_cancelledText);
}
