// SPDX-License-Identifier: GPL-3.0-or-later
#include "cupsprinter.h"
#include "cupsscheduler.h"
#include "exceptions.h"
#include "form1.h"
#include "passworddialog.h"
#include "pdftools.h"
#include "testaccount.h"
#include "testsupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QString Queue = QStringLiteral("tempadix-test");
// Expected error boxes that name the queue are built by adding the reason to this prefix. A
// failure before any queue is found uses a text without the queue's name.
const QString Failed
    = QStringLiteral("Le document n'a pas pu être imprimé sur « tempadix-test » : ");

// Global because a Qt message handler is a plain function and carries no state of its own.
// passwordQueue empties it before each row's press.
QStringList g_messages; // every Qt message while a test runs, to look for a leaked secret

// While installed it replaces the handler in place, so messages are kept here and not printed.
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages.append(message);
}

} // namespace

// Waits on a spooler that keeps silent or asks for a password: the window goes on, every wait
// ends, and nothing the user was told failed prints later.
class TestSpoolerWait : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void stalledSpoolerTimesOut_data();
    void stalledSpoolerTimesOut();
    void closeRequestEndsTheWait();
    void passwordQueue_data();
    void passwordQueue();

private:
    bool startScheduler(bool loopback = false, bool password = false);
    std::unique_ptr<TForm1> showForm();
    void press(TForm1 &form) { QTest::mouseClick(form.Button1, Qt::LeftButton); }
    TDateTime shownDate(TForm1 &form) { return DateOf(form.DateTimePicker1->DateTime()); }

    TestEnvironment env;
    std::unique_ptr<CupsScheduler> m_scheduler;
    // Not owned: SetPrinter takes the object, so this pointer must be cleared whenever the printer
    // is replaced.
    TCupsPrinter *m_printer = nullptr;
};

// Qt Test calls this after each test function and each data row, also after a failure or a skip.
// The printer goes before the scheduler, whose destructor stops cupsd and puts the client's
// environment back. Errors a test did not take itself make it fail here.
void TestSpoolerWait::cleanup()
{
    SetPasswordPrompt(nullptr);
    env.App.ClearTerminationForTesting();
    SetPrinter(nullptr);
    m_printer = nullptr;
    m_scheduler.reset();
    QCOMPARE(env.TakeErrors(), QStringList());
}

// False means that the failure or skip is already recorded, so callers just return. A password
// queue needs loopback as well, since AddPasswordQueue refuses without it.
bool TestSpoolerWait::startScheduler(bool loopback, bool password)
{
    if (!CupsScheduler::CanRun())
        return false;
    m_scheduler = std::make_unique<CupsScheduler>(loopback);
    const bool added = m_scheduler->Start()
        && (password ? m_scheduler->AddPasswordQueue(Queue, true)
                     : m_scheduler->AddQueue(Queue, true));
    if (!added) {
        // QVERIFY leaves with a bare return, which does not fit a function returning bool, so the
        // failure is recorded by hand.
        QTest::qFail(qPrintable(m_scheduler->Error()), __FILE__, __LINE__);
        return false;
    }
    auto printer = std::make_unique<TCupsPrinter>();
    // Taken before the move below, which leaves the unique_ptr empty.
    m_printer = printer.get();
    // Long enough for a loaded machine: tests that need the timeout to end a wait set it.
    m_printer->SetTimeout(30000);
    SetPrinter(std::move(printer));
    return true;
}

// Gives null when the window never gets exposed; callers check it with QVERIFY.
std::unique_ptr<TForm1> TestSpoolerWait::showForm()
{
    auto form = std::make_unique<TForm1>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    // A Monday, in ISO week 2: the printed text is searched for both. A press that prints moves
    // the date on to 12 January, one that fails leaves it at the 5th, and the tests tell the
    // outcomes apart by this.
    form->DateTimePicker1->SetDate(EncodeDate(2004, 1, 5));
    form->ComboBox1->SetText(QStringLiteral("20"));
    return form;
}

void TestSpoolerWait::stalledSpoolerTimesOut_data()
{
    QTest::addColumn<bool>("queueFound");
    QTest::addColumn<QString>("error");
    const QString late = QStringLiteral("le service d'impression n'a pas répondu à temps.");
    QTest::newRow("looking for the default printer")
        << false << QStringLiteral("Le document n'a pas pu être imprimé : ") + late;
    QTest::newRow("creating the job") << true << Failed + late;
}

void TestSpoolerWait::stalledSpoolerTimesOut()
{
    QFETCH(bool, queueFound);
    QFETCH(QString, error);
    if (!startScheduler())
        return;
    auto form = showForm();
    QVERIFY(form);
    // Asking for the orientation makes the printer find its queue while the scheduler still
    // answers, so the pause below strikes later, when the job is created.
    if (queueFound)
        QCOMPARE(Printer().Orientation(), TPrinterOrientation::Portrait);
    QVERIFY(m_scheduler->Pause());
    m_printer->SetTimeout(1000);

    // The press returns only once the wait is over, so ticks can be counted only if the wait
    // itself processes events. At 50 ms against a timeout of 1000 ms about twenty would fit; one
    // is enough.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    press(*form);
    ticker.stop();
    QCOMPARE(env.TakeErrors(), QStringList { error });
    QVERIFY2(ticks > 0, "no event was processed while the spooler was waited for");
    QCOMPARE(shownDate(*form), EncodeDate(2004, 1, 5));
    QVERIFY(!Printer().Printing());

    // Whatever reached the scheduler is cancelled once it reads it.
    m_printer->SetTimeout(30000);
    QVERIFY(m_scheduler->Resume());
    // Paused during the lookup, the scheduler was never sent a job. Paused during creation, it
    // finds the request waiting once resumed and makes one job, which must end cancelled: finished
    // but not completed.
    const int stalledJobs = queueFound ? 1 : 0;
    QVERIFY2(
        m_scheduler->WaitForFinishedJobs(stalledJobs, 20000), qPrintable(m_scheduler->LogTail()));
    for (const CupsScheduler::Job &job : m_scheduler->Jobs())
        QVERIFY(!job.completed);

    // The same week prints at the next press.
    press(*form);
    QCOMPARE(env.TakeErrors(), QStringList());
    QCOMPARE(shownDate(*form), EncodeDate(2004, 1, 12));
    QVERIFY2(m_scheduler->WaitForFinishedJobs(stalledJobs + 1, 20000),
        qPrintable(m_scheduler->LogTail()));
    const QList<CupsScheduler::Job> jobs = m_scheduler->Jobs();
    // With an earlier stalled job the list holds two, and only the second press may have completed
    // one.
    QCOMPARE(
        std::count_if(jobs.begin(), jobs.end(), [](const auto &job) { return job.completed; }), 1);
    // Extracted text can break anywhere between words; simplified() turns each run of white space
    // into one space so that the phrases below match.
    const QString text = PdfText(m_scheduler->OutputFile(Queue)).simplified();
    QVERIFY2(text.contains(QStringLiteral("lundi 5 janv.")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Semaine n° 2")));
}

void TestSpoolerWait::closeRequestEndsTheWait()
{
    if (!startScheduler())
        return;
    // Only the close request can end this wait.
    m_printer->SetTimeout(600000);
    auto form = showForm();
    QVERIFY(form);
    QCOMPARE(Printer().Orientation(), TPrinterOrientation::Portrait);
    QVERIFY(m_scheduler->Pause());

    bool closed = false;
    QTimer closer;
    // Polls every 20 ms and closes the form only once the printer reports a wait, so the request
    // arrives in the middle of it. The flag keeps later ticks from closing again.
    connect(&closer, &QTimer::timeout, [&] {
        if (m_printer->Waiting() && !closed) {
            closed = true;
            form->close();
        }
    });
    closer.start(20);
    press(*form);
    closer.stop();
    QVERIFY(closed);
    // Closing leaves this state set; cleanup() clears it for the next test.
    QVERIFY(env.App.Terminating());
    QCOMPARE(env.TakeErrors(), QStringList());
    QCOMPARE(shownDate(*form), EncodeDate(2004, 1, 5));
    QVERIFY(!Printer().Printing());

    // The job the scheduler was creating is cancelled as soon as it answers.
    QVERIFY(m_scheduler->Resume());
    QVERIFY2(m_scheduler->WaitForFinishedJobs(1, 20000), qPrintable(m_scheduler->LogTail()));
    // value(0) of an empty list would be a default Job, also not completed; the wait above has
    // made sure there is one.
    QVERIFY(!m_scheduler->Jobs().value(0).completed);
    QVERIFY(PdfText(m_scheduler->OutputFile(Queue)).simplified().isEmpty());
}

void TestSpoolerWait::passwordQueue_data()
{
    // What the user does in each password dialog shown: "right" or "wrong" password then OK,
    // "slow" the right one after longer than the timeout, "cancel" Annuler.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("withDialog");
    QTest::addColumn<bool>("prints");
    QTest::addColumn<int>("timeoutMs");
    // The system takes about two seconds over a wrong password, which libcups tries twice:
    // only the slow typist's row has a timeout short enough to matter.
    const int ample = 30000;
    QTest::newRow("right password") << QStringList { "right" } << true << true << ample;
    QTest::newRow("typed for longer than the timeout")
        << QStringList { "slow" } << true << true << 3000;
    QTest::newRow("wrong, then right") << QStringList { "wrong", "right" } << true << true << ample;
    QTest::newRow("Annuler") << QStringList { "cancel" } << true << false << ample;
    QTest::newRow("wrong twice") << QStringList { "wrong", "wrong" } << true << false << ample;
    QTest::newRow("no dialog (batch use)") << QStringList() << false << false << ample;
}

void TestSpoolerWait::passwordQueue()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, withDialog);
    QFETCH(bool, prints);
    QFETCH(int, timeoutMs);
    TestAccount account(QStringLiteral("tempadixtest"));
    if (!startScheduler(true, true))
        return;
    // Done after startScheduler, so a machine that cannot run the test skips before any account is
    // made.
    QVERIFY2(account.Create(), qPrintable(account.Error()));
    m_printer->SetTimeout(timeoutMs);
    // libcups takes its user name from here, so the dialog must name the test account. The guard
    // unsets it on every way out, failed checks included.
    qputenv("CUPS_USER", account.Name().toUtf8());
    auto restoreUser = qScopeGuard([] { qunsetenv("CUPS_USER"); });
    if (withDialog)
        InstallPasswordDialog();
    auto form = showForm();
    QVERIFY(form);

    QStringList shown; // the dialogs' messages
    QStringList left = answers;
    // Becomes null when the dialog is destroyed, so a second dialog at the same address is not
    // taken for the first.
    QPointer<QWidget> handled;
    QTimer user;
    // Plays the user while press() is still blocked below. Each dialog is marked as handled before
    // any step that can process events, so a tick during the wait or the typing leaves it alone.
    connect(&user, &QTimer::timeout, [&] {
        TPasswordDialog *dialog = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *shownDialog = qobject_cast<TPasswordDialog *>(window);
                shownDialog && shownDialog->isVisible())
                dialog = shownDialog;
        if (!dialog || dialog == handled)
            return;
        handled = dialog;
        shown << dialog->Message->text();
        // A dialog more than expected is cancelled so that the press can return; the count
        // compared below then fails the row.
        if (left.isEmpty()) {
            QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
            return;
        }
        QCOMPARE(dialog->Password->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog->OkButton->text(), QStringLiteral("OK"));
        QCOMPARE(dialog->CancelButton->text(), QStringLiteral("Annuler"));
        const QString answer = left.takeFirst();
        if (answer == QLatin1String("cancel")) {
            QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
            return;
        }
        // With the row's timeout of 3000 ms this waits 4500 ms.
        if (answer == QLatin1String("slow"))
            QTest::qWait(m_printer->Timeout() * 3 / 2);
        QTest::keyClicks(dialog->Password,
            answer == QLatin1String("wrong") ? QStringLiteral("pas-le-bon") : account.Password());
        QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
    });
    user.start(20);
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    press(*form);
    qInstallMessageHandler(previous);
    user.stop();

    const QStringList errors = env.TakeErrors();
    QCOMPARE(errors,
        prints ? QStringList()
               : QStringList { Failed + QStringLiteral("l'accès à l'imprimante est refusé.") });
    QCOMPARE(shown.size(), answers.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Guillemets hold their words with non-breaking spaces.
        QVERIFY2(shown[i].contains(QStringLiteral("«\u00A0tempadix-test\u00A0»"))
                && shown[i].contains(QStringLiteral("«\u00A0tempadixtest\u00A0»")),
            qPrintable(shown[i]));
        // Only a repeated request may speak of a refusal: for "wrong, then right" the first
        // message must not start this way and the second must.
        QCOMPARE(shown[i].startsWith(QStringLiteral("Le mot de passe a été refusé")), i > 0);
    }
    QCOMPARE(shownDate(*form), EncodeDate(2004, 1, prints ? 12 : 5));
    if (prints) {
        QVERIFY2(m_scheduler->WaitForFinishedJobs(1, 20000), qPrintable(m_scheduler->LogTail()));
        QVERIFY(m_scheduler->Jobs().value(0).completed);
        QVERIFY(PdfText(m_scheduler->OutputFile(Queue))
                    .simplified()
                    .contains(QStringLiteral("Semaine n° 2")));
    } else {
        // The password is asked when the job is created, so a refusal leaves none behind.
        // JobCount() gives -1 when the scheduler cannot be asked, so 0 also shows that it
        // answered.
        QCOMPARE(m_scheduler->JobCount(), 0);
    }

    // The password shows nowhere: not in a message, a box or the scheduler's logs.
    const QString secret = account.Password();
    for (const QString &text : shown + errors + g_messages)
        QVERIFY2(!text.contains(secret), qPrintable(text));
    QVERIFY(!m_scheduler->Logs().contains(secret.toUtf8()));
}

QTEST_MAIN(TestSpoolerWait)
#include "tst_spoolerwait.moc"
