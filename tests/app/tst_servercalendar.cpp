// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendarreader.h"
#include "form1.h"
#include "httpexchange.h"
#include "localserver.h"
#include "pdftools.h"
#include "serverpassworddialog.h"
#include "windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <thread>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Run {
    int status = -1;
    QString err;
};

// The program run from a shell with the test's environment and these variables.
Run runProgram(const QStringList &arguments, const QStringList &set)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &variable : set)
        environment.insert(
            variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TEMPADIX_PROGRAM), arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        qWarning() << "tempadix" << arguments << process.errorString();
        return run;
    }
    run.status = process.exitCode();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QStringList printedTexts(const RecordingPrinter &printer)
{
    QStringList texts;
    for (const RecordingPrinter::Call &c : printer.CallsOf(RecordingPrinter::TextOutOp))
        texts << c.text;
    return texts;
}

// Europe/Paris as calendar programs write it beside their events.
const QByteArray parisZone = "BEGIN:VTIMEZONE\r\nTZID:Europe/Paris\r\n"
                             "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
                             "DTSTART:19701025T030000\r\n"
                             "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
                             "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                             "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                             "END:DAYLIGHT\r\nEND:VTIMEZONE\r\n";

QByteArray calendarObject(const QByteArray &uid, const QByteArray &day, const QByteArray &summary)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//FR\r\n" + parisZone
        + "BEGIN:VEVENT\r\nUID:" + uid
        + "\r\nDTSTAMP:20261001T000000Z\r\nDTSTART;TZID=Europe/Paris:" + day
        + "T100000\r\nDTEND;TZID=Europe/Paris:" + day + "T110000\r\nSUMMARY:" + summary
        + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

const QByteArray goodNetrc = "machine 127.0.0.1 login anne password secret\n";

} // namespace

// The office's calendar on a CalDAV server of the test's own (Radicale, with a password), read by
// the program as a whole: a run from a shell with its ~/.netrc, and the window with its dialog.
class tst_ServerCalendar : public QObject, protected WindowCommandsFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void batchRun_data();
    void batchRun();
    // In this order: the window's logins are the process's, kept from one window to the next.
    void windowLoginDeclined();
    void windowAsksOnce();

private:
    bool startServer();
    // Prints from the window, shown with the server's calendar if it is not yet; false when
    // nothing was printed.
    bool print();
    QString collection() const
    {
        return QStringLiteral("http://127.0.0.1:%1/anne/agenda/").arg(m_server.Port());
    }

    QTemporaryDir m_dir;
    LocalServer m_server;
    // Answers each login dialog the window shows (false: Échap). The dialog runs its own event
    // loop, which serves the timer.
    QTimer m_answering;
    std::function<bool(TServerPasswordDialog *)> m_answer;
    int m_dialogs = 0;
    bool m_rememberOffered = false; // by the last dialog
};

bool tst_ServerCalendar::startServer()
{
    return m_server.StartRadicale(m_dir.path());
}

void tst_ServerCalendar::initTestCase()
{
    if (LocalServer::Radicale().isEmpty())
        QSKIP("Radicale n'est pas installé (paquet radicale)");
    QVERIFY(m_dir.isValid());
    // The window's copies of the servers' calendars; each run from a shell has its own.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("window-cache"))));
    QVERIFY2(startServer(), qPrintable(m_server.Error()));
    connect(&m_answering, &QTimer::timeout, this, [this] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<TServerPasswordDialog *>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            ++m_dialogs;
            m_rememberOffered = dialog->Remember->isEnabled();
            if (m_answer && m_answer(dialog))
                dialog->OkButton->click();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    m_answering.start(20);

    std::optional<TNetworkLogin> anne
        = TNetworkLogin { QStringLiteral("anne"), QStringLiteral("secret") };
    THttpOptions options;
    options.known = &anne;
    const auto send = [&](const QByteArray &verb, const QString &url, const QByteArray &body) {
        THttpAnswer answer;
        // Waited for on a thread of its own, as the program's readers do.
        std::thread([&] {
            answer = HttpExchange(
                { verb, QUrl(url), { { "Content-Type", "text/calendar; charset=utf-8" } }, body },
                options);
        }).join();
        return answer.status;
    };
    QCOMPARE(send("MKCALENDAR", collection(), {}), 201);
    // One event in each of the two weeks from Monday 9 November 2026.
    QCOMPARE(
        send("PUT", collection() + "reunion.ics", calendarObject("reunion", "20261111", "Réunion")),
        201);
    QCOMPARE(send("PUT", collection() + "entretien.ics",
                 calendarObject("entretien", "20261117", "Entretien")),
        201);
}

void tst_ServerCalendar::init()
{
    initWindow(QDate(2026, 11, 9));
    m_answer = nullptr;
    m_dialogs = 0;
}

void tst_ServerCalendar::cleanup()
{
    if (env)
        env->App.SetMainForm(nullptr);
    cleanupWindow();
    QTRY_COMPARE(RunningCalendarReaders(), 0);
}

void tst_ServerCalendar::batchRun_data()
{
    QTest::addColumn<bool>("primed"); // a good run first leaves a copy of the calendar
    QTest::addColumn<QByteArray>("netrc"); // the run's ~/.netrc
    QTest::addColumn<int>("mode"); // its permissions
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<bool>("events"); // both weeks' events on the sheets
    QTest::addColumn<QStringList>("said"); // on standard error; nothing when empty
    QTest::addColumn<int>("reports"); // REPORTs the server answered in the run
    QTest::addColumn<QString>("login"); // what the server's log says of it; "": none was sent

    // Both weeks asked in one question.
    QTest::newRow("~/.netrc") << false << goodNetrc << 0600 << false << true << QStringList() << 1
                              << "Successful login";
    QTest::newRow("server stopped: the copy")
        << true << goodNetrc << 0600 << true << true
        << QStringList { "est injoignable\u00a0: copie du ", " utilisée." } << 0 << "";
    QTest::newRow("~/.netrc readable by the group")
        << true << goodNetrc << 0640 << false << false
        << QStringList { "/.netrc\u00a0» n'est pas lu\u00a0: d'autres utilisateurs que vous "
                         "peuvent le lire",
               "n'est pas lu\u00a0: le serveur demande un identifiant et un mot de passe." }
        << 0 << "";
    QTest::newRow("wrong password")
        << true << QByteArray("machine 127.0.0.1 login anne password faux\n") << 0600 << false
        << false << QStringList { "a refusé l'identifiant" } << 0 << "Failed login attempt";
}

// A run from cron: the password from ~/.netrc, the copy when the server is down and said so, and
// never the copy when the calendar could not be read for a login.
void tst_ServerCalendar::batchRun()
{
    QFETCH(bool, primed);
    QFETCH(QByteArray, netrc);
    QFETCH(int, mode);
    QFETCH(bool, serverDown);
    QFETCH(bool, events);
    QFETCH(QStringList, said);
    QFETCH(int, reports);
    QFETCH(QString, login);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString netrcPath = home.filePath(QStringLiteral(".netrc"));
    const QString pdf = home.filePath(QStringLiteral("semaines.pdf"));
    const QStringList variables { QStringLiteral("HOME=") + home.path(),
        QStringLiteral("XDG_CACHE_HOME=") + home.filePath(QStringLiteral(".cache")) };
    const QStringList arguments { "--pdf", pdf, "--date", "2026-11-09", "--weeks", "2",
        "--calendar", collection() };
    const auto writeNetrc = [&](const QByteArray &text, int permissions) {
        return writeFile(netrcPath, text)
            && ::chmod(QFile::encodeName(netrcPath).constData(), mode_t(permissions)) == 0;
    };
    if (primed) {
        QVERIFY(writeNetrc(goodNetrc, 0600));
        const Run run = runProgram(arguments, variables);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QFile::remove(pdf);
    }
    QVERIFY(writeNetrc(netrc, mode));
    const auto restart = qScopeGuard([&] {
        if (serverDown)
            QVERIFY2(startServer(), qPrintable(m_server.Error()));
    });
    if (serverDown)
        m_server.Stop();
    const qsizetype before = m_server.Log().size();

    const Run run = runProgram(arguments, variables);
    QCOMPARE(run.status, 0);
    if (said.isEmpty())
        QCOMPARE(run.err, QString());
    for (const QString &part : std::as_const(said))
        QVERIFY2(run.err.contains(part), qPrintable(run.err));
    // A calendar that could not be read for its login is never printed from the copy.
    QCOMPARE(run.err.contains(QStringLiteral("copie du")), serverDown);
    // Every line is the program's, and none gives the password away.
    for (const QString &line : run.err.split(u'\n', Qt::SkipEmptyParts))
        QVERIFY2(line.startsWith(QStringLiteral("tempadix\u00a0: ")), qPrintable(line));
    QVERIFY(!run.err.contains(QStringLiteral("secret")));
    const QStringList sheets = PdfText(pdf).split(u'\f');
    QVERIFY2(sheets.size() >= 4, qPrintable(sheets.join(u'\f')));
    // Each event on its own week's sheets.
    QCOMPARE(sheets.at(0).contains(QStringLiteral("Réunion")), events);
    QCOMPARE(sheets.at(2).contains(QStringLiteral("Entretien")), events);
    QVERIFY(!sheets.at(0).contains(QStringLiteral("Entretien")));

    const QString log = m_server.Log().mid(before);
    QCOMPARE(log.count(QRegularExpression(QStringLiteral("REPORT response status.*207"))), reports);
    for (const QString &kind :
        { QStringLiteral("Successful login"), QStringLiteral("Failed login attempt") })
        QVERIFY2(log.contains(kind) == (kind == login), qPrintable(log));
}

bool tst_ServerCalendar::print()
{
    if (!form) {
        if (!showForm())
            return false;
        // As the program does: the login dialog stands over the window.
        env->App.SetMainForm(form.get());
        form->Calendars = QStringList { collection() };
    }
    // Once a dialog is gone, the offscreen platform does not give the window its activation
    // back, as a desktop's window manager would.
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        return false;
    const int submitted = printer->Submitted();
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    if (!QTest::qWaitFor([&] { return printer->Submitted() == submitted + 1; }, 60000))
        return false;
    // The job's notices come right after it, from the event loop.
    QCoreApplication::processEvents();
    return true;
}

// Échap in the login dialog: the week prints without the calendar, and says why.
void tst_ServerCalendar::windowLoginDeclined()
{
    m_answer = [](TServerPasswordDialog *) { return false; };
    QVERIFY(print());
    QCOMPARE(m_dialogs, 1);
    // No keyring answers: nothing to remember the login in.
    QVERIFY(!m_rememberOffered);
    QVERIFY(!printedTexts(*printer).contains(QStringLiteral("Réunion")));
    const QStringList errors = env->TakeErrors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(collection()), qPrintable(errors.first()));
    QVERIFY2(!errors.first().contains(QStringLiteral("copie")), qPrintable(errors.first()));
}

// The login typed in the program's dialog reads the week; the next print, and the next window,
// ask nothing more.
void tst_ServerCalendar::windowAsksOnce()
{
    m_answer = [](TServerPasswordDialog *dialog) {
        dialog->User->setText(QStringLiteral("anne"));
        dialog->Password->setText(QStringLiteral("secret"));
        return true;
    };
    QVERIFY(print());
    QCOMPARE(m_dialogs, 1);
    QCOMPARE(env->TakeErrors(), QStringList());
    QStringList texts = printedTexts(*printer);
    QVERIFY(texts.contains(QStringLiteral("Réunion")));
    QVERIFY(!texts.contains(QStringLiteral("Entretien")));

    // The window's next week.
    const qsizetype seen = texts.size();
    QVERIFY(print());
    QCOMPARE(m_dialogs, 1);
    texts = printedTexts(*printer).mid(seen);
    QVERIFY(texts.contains(QStringLiteral("Entretien")));
    QVERIFY(!texts.contains(QStringLiteral("Réunion")));
    QCOMPARE(env->TakeErrors(), QStringList());

    // Another window of the same process.
    env->App.SetMainForm(nullptr);
    form.reset();
    QVERIFY(print());
    QCOMPARE(m_dialogs, 1);
    QVERIFY(printedTexts(*printer).mid(seen).contains(QStringLiteral("Réunion")));
    QCOMPARE(env->TakeErrors(), QStringList());
}

QTEST_MAIN(tst_ServerCalendar)
#include "tst_servercalendar.moc"
