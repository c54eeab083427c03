// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendarreader.h"
#include "form1.h"
#include "form1access.h"
#include "previewwindow.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QtTest>
#include <condition_variable>
#include <mutex>

namespace {

// Holds the reading thread before each read until the test opens it: a calendar as slow as a
// test needs, whatever the file holds.
class Gate {
public:
    void Pass()
    {
        std::unique_lock lock(m_mutex);
        ++m_reached;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void Close()
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
        m_reached = 0;
    }
    int Reached()
    {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_reached = 0;
};

// Static: a thread left behind by a window may still be inside it after its test.
Gate g_gate;

// What the screen readers were last told.
QString announced(QWidget *window)
{
    auto *label = window->findChild<QLabel *>(QStringLiteral("tpx_announcement"));
    return label ? label->text() : QString();
}

QStringList printedTexts(const RecordingPrinter &printer)
{
    QStringList texts;
    for (const RecordingPrinter::Call &c : printer.CallsOf(RecordingPrinter::TextOutOp))
        texts << c.text;
    return texts;
}

bool busyPointer()
{
    return QApplication::overrideCursor()
        && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
}

} // namespace

class tst_CalendarWait : public QObject, protected WindowCommandsFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void slowReadLeavesTheWindowAnswering_data();
    void slowReadLeavesTheWindowAnswering();
    void windowUsedWhileReading_data();
    void windowUsedWhileReading();
    void answerReachesTheJob_data();
    void answerReachesTheJob();
    void closingWhileReading();

private:
    // Shows the window with the calendar and gives `key` to whatever has the focus; returns
    // once the reading thread is held at the gate.
    TForm1 *startCommand(QKeyCombination key);
    QString m_calendar;
};

void tst_CalendarWait::init()
{
    initWindow(QDate(2026, 12, 16)); // a Wednesday
    m_calendar = tempDir.filePath(QStringLiteral("cabinet.ics"));
    QFile file(m_calendar);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One event in the week from today, one on the Monday before it.
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//FR\r\n"
               "BEGIN:VEVENT\r\nUID:a@t\r\nDTSTAMP:20260101T000000Z\r\n"
               "DTSTART:20261216T100000\r\nDTEND:20261216T110000\r\nSUMMARY:Réunion\r\n"
               "END:VEVENT\r\n"
               "BEGIN:VEVENT\r\nUID:b@t\r\nDTSTAMP:20260101T000000Z\r\n"
               "DTSTART:20261214T100000\r\nDTEND:20261214T110000\r\nSUMMARY:Bilan\r\n"
               "END:VEVENT\r\n"
               "END:VCALENDAR\r\n");
    file.close();
    g_gate.Close();
    TCalendarReader::SetBeforeReadForTesting([] { g_gate.Pass(); });
}

void tst_CalendarWait::cleanup()
{
    g_gate.Open();
    cleanupWindow();
    TCalendarReader::SetBeforeReadForTesting(nullptr);
    // libical has one user at a time: a thread left by a window ends before the next test.
    QTRY_COMPARE(RunningCalendarReaders(), 0);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

TForm1 *tst_CalendarWait::startCommand(QKeyCombination key)
{
    TForm1 *f = showForm();
    if (!f)
        return nullptr;
    f->Calendars = QStringList { m_calendar };
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    if (!QTest::qWaitFor([] { return g_gate.Reached() == 1; }))
        return nullptr;
    return f;
}

void tst_CalendarWait::slowReadLeavesTheWindowAnswering_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("cancelled");
    const QKeyCombination print(Qt::CTRL, Qt::Key_P);
    const QKeyCombination preview(Qt::CTRL | Qt::SHIFT, Qt::Key_P);
    const QKeyCombination save(Qt::CTRL, Qt::Key_S);
    QTest::newRow("print") << print << false << QString();
    QTest::newRow("preview") << preview << false << QString();
    QTest::newRow("save") << save << false << QString();
    QTest::newRow("print, Échap") << print << true << "Impression annulée.";
    QTest::newRow("preview, Échap") << preview << true << "Aperçu annulé.";
    QTest::newRow("save, Échap") << save << true << "Enregistrement annulé.";
}

void tst_CalendarWait::slowReadLeavesTheWindowAnswering()
{
    QFETCH(QKeyCombination, key);
    QFETCH(bool, cancel);
    QFETCH(QString, cancelled);
    const bool printing = key == QKeyCombination(Qt::CTRL, Qt::Key_P);
    const bool previewing = key.keyboardModifiers() & Qt::ShiftModifier;
    TForm1 *f = startCommand(key);
    QVERIFY(f);
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);

    // Held in the file, the job waits; the window goes on taking its events and, after a
    // moment, says what it waits for.
    TLabel *status = TForm1Access::Status(*f);
    QTRY_VERIFY(status->isVisible());
    QCOMPARE(status->text(), QStringLiteral("Lecture du calendrier…"));
    QVERIFY(busyPointer());
    QVERIFY2(announced(f).startsWith(QStringLiteral("Lecture du calendrier du cabinet")),
        qPrintable(announced(f)));
    QCOMPARE(printer->Submitted(), 0);
    QVERIFY(!f->findChild<TPreviewWindow *>());
    QCOMPARE(PickerDate(*f), PinnedToday());

    if (cancel) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!status->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(announced(f), cancelled);
        QCOMPARE(QApplication::focusWidget(), focus);
        // The answer, if it still comes, is dropped.
        g_gate.Open();
        QTest::qWait(300);
        QCOMPARE(printer->Submitted(), 0);
        QVERIFY(!f->findChild<TPreviewWindow *>());
        QVERIFY(!QFileInfo::exists(chosenPdfPath));
        QCOMPARE(PickerDate(*f), PinnedToday());
        QCOMPARE(env->TakeErrors(), QStringList());
        // Nothing is left waiting: the next print runs.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE(printer->Submitted(), 1);
    } else {
        g_gate.Open();
        if (printing)
            QTRY_COMPARE(printer->Submitted(), 1);
        else if (previewing)
            QTRY_VERIFY(f->findChild<TPreviewWindow *>());
        else
            QTRY_VERIFY(QFileInfo::exists(chosenPdfPath));
        QVERIFY(!status->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(PickerDate(*f), PinnedToday().addDays(previewing ? 0 : 7));
        QCOMPARE(env->TakeErrors(), QStringList());
        if (printing)
            QVERIFY(printedTexts(*printer).contains(QStringLiteral("Réunion")));
    }
}

void tst_CalendarWait::windowUsedWhileReading_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QDate>("printedFrom");
    const QStringList busy { QStringLiteral("Impression en cours.") };
    // One job at a time, as while the spooler takes the pages.
    QTest::newRow("Imprimer again") << "print" << busy << QDate(2026, 12, 16);
    QTest::newRow("settings") << "settings" << busy << QDate(2026, 12, 16);
    // The job prints what the window shows when it runs, read again for it.
    QTest::newRow("date changed") << "date" << QStringList() << QDate(2026, 12, 14);
}

void tst_CalendarWait::windowUsedWhileReading()
{
    QFETCH(QString, action);
    QFETCH(QStringList, errors);
    QFETCH(QDate, printedFrom);
    TForm1 *f = startCommand(QKeyCombination(Qt::CTRL, Qt::Key_P));
    QVERIFY(f);
    if (action == QLatin1String("print"))
        QTest::keyClick(f, Qt::Key_P, Qt::ControlModifier);
    else if (action == QLatin1String("settings"))
        QTest::keyClick(f, Qt::Key_Comma, Qt::ControlModifier);
    else
        f->DateTimePicker1->SetDate(EncodeDate(2026, 12, 14));
    QCOMPARE(env->TakeErrors(), errors);

    g_gate.Open();
    QTRY_COMPARE(printer->Submitted(), 1);
    QCOMPARE(PickerDate(*f), printedFrom.addDays(7));
    QCOMPARE(printedTexts(*printer).contains(QStringLiteral("Bilan")),
        printedFrom == QDate(2026, 12, 14));
    QTest::qWait(300);
    QCOMPARE(printer->Submitted(), 1);
    QCOMPARE(env->TakeErrors(), QStringList());
}

void tst_CalendarWait::answerReachesTheJob_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<int>("submitted");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("errors");
    // Why the file was refused is told once the week is printed, as when the job reads it.
    QTest::newRow("refused file") << false << false << 1 << "absent.ics" << QStringList();
    // An error of the reading thread is the command's, in the error box.
    QTest::newRow("read failed") << true << true << 0 << QString()
                                 << QStringList { QStringLiteral("Mémoire insuffisante.") };
}

void tst_CalendarWait::answerReachesTheJob()
{
    QFETCH(bool, fileThere);
    QFETCH(bool, readFails);
    QFETCH(int, submitted);
    QFETCH(QString, notice);
    QFETCH(QStringList, errors);
    TCalendarReader::SetBeforeReadForTesting([readFails] {
        if (readFails)
            throw std::bad_alloc();
    });
    TForm1 *f = showForm();
    QVERIFY(f);
    QStringList notices;
    f->OnSheetNotice = [&notices](const QString &text) { notices << text; };
    f->Calendars
        = QStringList { fileThere ? m_calendar : tempDir.filePath(QStringLiteral("absent.ics")) };

    QTest::keyClick(f, Qt::Key_P, Qt::ControlModifier);
    QStringList shown;
    QTRY_VERIFY((shown << env->TakeErrors(), shown.size() >= errors.size()));
    QTRY_COMPARE(printer->Submitted(), submitted);
    QCOMPARE(shown, errors);
    if (notice.isEmpty()) {
        QCOMPARE(notices, QStringList());
    } else {
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].contains(notice), qPrintable(notices[0]));
    }
    QCOMPARE(PickerDate(*f), PinnedToday().addDays(7 * submitted));

    // Either way the window is free for the next job, which reads the file afresh.
    TCalendarReader::SetBeforeReadForTesting(nullptr);
    QTest::keyClick(f, Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE(printer->Submitted(), submitted + 1);
    QCOMPARE(env->TakeErrors(), QStringList());
}

void tst_CalendarWait::closingWhileReading()
{
    TForm1 *f = startCommand(QKeyCombination(Qt::CTRL, Qt::Key_P));
    QVERIFY(f);
    f->close();
    env->App.ClearTerminationForTesting();
    // The thread is still held in the file: the window goes all the same, without waiting
    // for it for good.
    form.reset();
    QCOMPARE(RunningCalendarReaders(), 1);
    g_gate.Open();
    QTRY_COMPARE(RunningCalendarReaders(), 0);
    QCOMPARE(printer->Submitted(), 0);
    QCOMPARE(env->TakeErrors(), QStringList());
}

QTEST_MAIN(tst_CalendarWait)
#include "tst_calendarwait.moc"
