// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "cupsscheduler.h"
#include "form1access.h"
#include "pdftools.h"
#include "sysutils.h"
#include "testaccount.h"
#include "testsupport.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

// Runs the program as a user would, with the test's environment less the named variables and
// with the given ones, standard output going to `output` when one is named.
Run runProgram(const QStringList &arguments, const QStringList &unset = {},
    const QStringList &set = {}, const QString &output = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : unset)
        environment.remove(name);
    for (const QString &variable : set)
        environment.insert(
            variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(environment);
    if (!output.isEmpty())
        process.setStandardOutputFile(output);
    process.start(QStringLiteral(TEMPADIX_PROGRAM), arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        qWarning() << "tempadix" << arguments << process.errorString();
        return run;
    }
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The files of a folder, so that a failed run is seen to leave nothing behind.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString header(const QDate &day)
{
    return FormatDateTime(QStringLiteral("dddd d mmm"),
        EncodeDate(Word(day.year()), Word(day.month()), Word(day.day())));
}

const QString Queue = QStringLiteral("tempadix-cli");

// The bound of a wait that follows a run's steps (its lines, its end, its requests passed on,
// the scheduler's answer to them): each ends with its step, however slowly a busy machine takes
// it, and only a fault reaches the bound, which leaves the failure told before the test
// function's own time is out.
constexpr int RunStepMs = 180000;

// Stands between the program and the scheduler's socket, and holds everything back from the
// moment a request of the given IPP operation starts (Create-Job, 5, by default; 0: never)
// until told to let it through: a scheduler that stalls right then. What a client sent before
// it went away still arrives, as from a socket's buffer, and like a socket it takes only so
// much before the client has to wait.
class StallingRelay : public QObject {
public:
    explicit StallingRelay(
        const QString &scheduler, int operation = 5, bool onlyThatRequest = false)
        : m_scheduler(scheduler), m_operation(operation), m_onlyThatRequest(onlyThatRequest)
    {
        QLocalServer::removeServer(path());
        m_server.listen(path());
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *client = m_server.nextPendingConnection())
                relay(client);
        });
    }
    ~StallingRelay() override
    {
        // The sockets go a moment after the pairs: none of their signals may reach a pair.
        for (Pair *pair : std::as_const(m_pairs)) {
            pair->client->disconnect(this);
            pair->upstream->disconnect(this);
        }
        qDeleteAll(m_pairs);
    }
    QString path() const { return m_scheduler + QStringLiteral(".relay"); }
    bool Stalled() const { return m_stalled; }
    // Every client has gone, and what it sent is here.
    bool ClientsGone() const
    {
        return std::all_of(
            m_pairs.begin(), m_pairs.end(), [](const Pair *pair) { return pair->clientGone; });
    }
    // Nothing a client sent is held or waits to be written to the scheduler.
    bool AllPassedOn() const
    {
        return std::all_of(m_pairs.begin(), m_pairs.end(), [](const Pair *pair) {
            return pair->held.isEmpty() && pair->upstream->bytesToWrite() == 0;
        });
    }
    void Release()
    {
        m_stalled = false;
        m_released = true;
        for (Pair *pair : std::as_const(m_pairs))
            take(pair);
    }
    // Called once the client has made its count-th connection.
    void OnConnection(int count, std::function<void()> then)
    {
        m_connectionCount = count;
        m_onConnection = std::move(then);
    }
    // The answer to the stalled request comes in two pieces: its header, then its body ms
    // later, as from a busy scheduler.
    void DelayAnswerBody(int ms) { m_answerBodyDelayMs = ms; }

private:
    struct Pair {
        QLocalSocket *client;
        QLocalSocket *upstream;
        QByteArray held;
        QByteArray seen; // the request's start, to find its operation
        QByteArray answer; // an answer held back until its body is due
        bool clientGone = false;
        bool stalled = false; // the connection whose request stalled
        enum { WholeAnswers, HeaderAwaited, BodyHeld } answerStage = WholeAnswers;
    };
    // What a socket takes before its writer waits.
    static constexpr qint64 Capacity = 256 * 1024;

    void relay(QLocalSocket *client)
    {
        auto *pair = new Pair { client, new QLocalSocket(this), {}, {}, {} };
        m_pairs.append(pair);
        client->setReadBufferSize(Capacity);
        pair->upstream->connectToServer(m_scheduler);
        pair->upstream->waitForConnected(5000);
        connect(client, &QLocalSocket::readyRead, this, [this, pair] { take(pair); });
        connect(client, &QLocalSocket::disconnected, this, [this, pair] {
            pair->clientGone = true;
            take(pair);
        });
        if (m_pairs.size() == m_connectionCount && m_onConnection)
            m_onConnection();
        connect(pair->upstream, &QLocalSocket::readyRead, this, [this, pair] {
            pair->answer += pair->upstream->readAll();
            if (pair->answerStage == Pair::BodyHeld)
                return;
            if (pair->answerStage == Pair::HeaderAwaited) {
                // Past an interim 100 Continue, up to the end of the final header.
                static const QRegularExpression header(QStringLiteral(
                    "HTTP/1\\.[01] [2-9][0-9][0-9][^\\r]*\\r\\n(?:[^\\r]+\\r\\n)*\\r\\n"));
                const QRegularExpressionMatch match
                    = header.match(QString::fromLatin1(pair->answer));
                if (!match.hasMatch())
                    return;
                pair->answerStage = Pair::BodyHeld;
                answerToClient(pair, match.capturedEnd());
                QTimer::singleShot(m_answerBodyDelayMs, this, [this, pair] {
                    pair->answerStage = Pair::WholeAnswers;
                    answerToClient(pair, pair->answer.size());
                });
                return;
            }
            answerToClient(pair, pair->answer.size());
        });
    }

    void answerToClient(Pair *pair, qsizetype length)
    {
        const QByteArray answer = pair->answer.left(length);
        pair->answer.remove(0, length);
        if (!pair->clientGone)
            pair->client->write(answer);
    }

    void take(Pair *pair)
    {
        if (m_stalled && pair->stalled && pair->held.size() >= Capacity)
            return;
        const QByteArray data = pair->client->readAll();
        if (pair->seen.size() < 4096)
            pair->seen += data.left(4096);
        // An IPP request of the operation, after its HTTP header and a chunk's length.
        const QRegularExpression request(
            QStringLiteral("\\r\\n\\r\\n(?:[0-9a-fA-F]+\\r\\n)?[\\x01\\x02].\\x00\\x%1")
                .arg(m_operation, 2, 16, QLatin1Char('0')),
            QRegularExpression::DotMatchesEverythingOption);
        if (!m_released && m_operation && QString::fromLatin1(pair->seen).contains(request)) {
            m_stalled = true;
            pair->stalled = true;
            if (m_answerBodyDelayMs)
                pair->answerStage = Pair::HeaderAwaited;
        }
        pair->held += data;
        flush(pair);
    }

    void flush(Pair *pair)
    {
        if (m_stalled && (pair->stalled || !m_onlyThatRequest))
            return;
        pair->upstream->write(std::exchange(pair->held, {}));
        pair->upstream->flush();
        if (pair->clientGone)
            pair->upstream->disconnectFromServer();
    }

    QString m_scheduler;
    const int m_operation;
    const bool m_onlyThatRequest;
    QLocalServer m_server;
    QList<Pair *> m_pairs;
    bool m_stalled = false;
    bool m_released = false; // a scheduler stalls once
    int m_connectionCount = 0;
    std::function<void()> m_onConnection;
    int m_answerBodyDelayMs = 0;
};

} // namespace

// The program run from a shell: batch PDF files and printing, help, usage errors, failures.
class TestBatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void helpAndVersion_data();
    void helpAndVersion();
    void usageErrorsWriteNothing_data();
    void usageErrorsWriteNothing();
    void pdfOfSeveralWeeks_data();
    void pdfOfSeveralWeeks();
    void pdfOnStandardOutput();
    void failuresKeepTheFormerFile_data();
    void failuresKeepTheFormerFile();
    void targetsTheUserMayNotWrite_data();
    void targetsTheUserMayNotWrite();
    void printsOneJobOnTheSpooler_data();
    void printsOneJobOnTheSpooler();
    void pausedQueueIsToldOnStandardError();
    void missingQueueSendsNothing_data();
    void missingQueueSendsNothing();
    void stalledSchedulerKeepsNoJob_data();
    void stalledSchedulerKeepsNoJob();
    void interruptedPrintKeepsNoJob_data();
    void interruptedPrintKeepsNoJob();
    void interruptedRunLeavesNothing_data();
    void interruptedRunLeavesNothing();
    void helpAndVersionReportWriteErrors_data();
    void helpAndVersionReportWriteErrors();
    void dayNamesWithoutRegionalSettings_data();
    void dayNamesWithoutRegionalSettings();
    void fileNamesReachTheSystemAsGiven_data();
    void fileNamesReachTheSystemAsGiven();
    void settingsChooseTheQueueAndSides_data();
    void settingsChooseTheQueueAndSides();
    void brokenSettingsWarnOnStandardError();
    void settingsThatAreNoFileWarnOnce_data();
    void settingsThatAreNoFileWarnOnce();
    void schoolHolidaysOnTheSheet_data();
    void schoolHolidaysOnTheSheet();
    void importSchoolHolidays_data();
    void importSchoolHolidays();
    void calendarTitlesLeftOut_data();
    void calendarTitlesLeftOut();
    void severalCalendars_data();
    void severalCalendars();
    void holidayNamesAndIsoWeeksAcrossAYear_data();
    void holidayNamesAndIsoWeeksAcrossAYear();

private:
    // The settings file that the program reads; a null content removes it.
    void writeSettings(const QByteArray &content);
    bool startScheduler(CupsScheduler &scheduler);
    int weekNumber(const QDate &day)
    {
        return TForm1Access::WeekNumber(
            m_form, EncodeDate(Word(day.year()), Word(day.month()), Word(day.day())));
    }

    TestEnvironment env;
    TForm1 m_form;
    QTemporaryDir m_dir;
    QTemporaryDir m_config; // XDG_CONFIG_HOME of every run
    QTemporaryDir m_data; // XDG_DATA_HOME of every run: where an import is kept
};

void TestBatch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    QVERIFY(m_data.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    for (const char *tool : { "pdfinfo", "pdftotext" })
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
}

void TestBatch::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("--help") << QStringList { "--help" } << HelpText();
    QTest::newRow("-h among other options") << QStringList { "--pdf=x.pdf", "-h" } << HelpText();
    QTest::newRow("--version") << QStringList { "--version" } << QStringLiteral("Tempadix 2.01\n");
    QTest::newRow("-V") << QStringList { "-V" } << QStringLiteral("Tempadix 2.01\n");
}

// Answered without a display: nothing of Qt's is started.
void TestBatch::helpAndVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    const Run run = runProgram(arguments, { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" });
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(run.out), expected);
    QCOMPARE(run.err, QString());
}

void TestBatch::usageErrorsWriteNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << QStringList { "--pdf", "OUT", "--semaines", "2" }
                                    << QStringLiteral("option inconnue «\u00A0--semaines\u00A0»");
    QTest::newRow("date that does not exist")
        << QStringList { "--pdf=OUT", "--date=2026-02-30" }
        << QStringLiteral("date incorrecte pour «\u00A0--date\u00A0»\u00A0: "
                          "«\u00A02026-02-30\u00A0» (AAAA-MM-JJ ou "
                          "JJ/MM/AAAA, du 01/01/0100 au 31/12/9999)");
    QTest::newRow("slot 0")
        << QStringList { "--pdf", "OUT", "--slot", "0" }
        << QStringLiteral("durée de rendez-vous incorrecte pour «\u00A0--slot\u00A0»"
                          "\u00A0: «\u00A00\u00A0» (un nombre entier de minutes, de 1 à 119)");
    QTest::newRow("paper with printing")
        << QStringList { "--print", "--paper", "A5" }
        << QStringLiteral("«\u00A0--paper A5\u00A0» ne vaut qu'avec «\u00A0--pdf\u00A0»\u00A0: "
                          "l'imprimante a son propre "
                          "papier");
}

void TestBatch::usageErrorsWriteNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QString out = m_dir.filePath(QStringLiteral("usage.pdf"));
    arguments.replaceInStrings(QStringLiteral("OUT"), out);
    const Run run = runProgram(arguments);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err,
        QStringLiteral("tempadix\u00A0: %1\nSaisissez «\u00A0tempadix --help\u00A0» pour plus "
                       "d'informations.\n")
            .arg(message));
    QVERIFY(!QFile::exists(out));
}

void TestBatch::pdfOfSeveralWeeks_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QDate>("firstDay");
    QTest::addColumn<int>("weeks");
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<QStringList>("unset");

    // The year changes in the first week: every week keeps the label of its own first day.
    QTest::newRow("three weeks across the new year, A4")
        << QStringList { "--date", "2024-12-30", "--weeks", "3" } << QDate(2024, 12, 30) << 3
        << QStringLiteral("595 x 842 pts (A4)") << QStringList {};
    QTest::newRow("two weeks from a Thursday, A5")
        << QStringList { "--date=5/6/2025", "--weeks=2", "--paper=A5" } << QDate(2025, 6, 5) << 2
        << QStringLiteral("420 x 595 pts (A5)") << QStringList {};
    QTest::newRow("one week, letter, without a display")
        << QStringList { "--date", "2026-07-13", "--paper", "letter" } << QDate(2026, 7, 13) << 1
        << QStringLiteral("612 x 792 pts (letter)")
        << QStringList { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" };
    QTest::newRow("the last week of the calendar")
        << QStringList { "--date=25/12/9999" } << QDate(9999, 12, 25) << 1
        << QStringLiteral("595 x 842 pts (A4)") << QStringList {};
}

void TestBatch::pdfOfSeveralWeeks()
{
    QFETCH(QStringList, arguments);
    QFETCH(QDate, firstDay);
    QFETCH(int, weeks);
    QFETCH(QString, pageSize);
    QFETCH(QStringList, unset);
    const QString pdf = m_dir.filePath(QStringLiteral("weeks.pdf"));
    QFile::remove(pdf);

    const Run run = runProgram(QStringList { QStringLiteral("--pdf"), pdf } + arguments, unset);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(PdfInfo(pdf).value(QStringLiteral("Pages")), QString::number(2 * weeks));
    QCOMPARE(PdfInfo(pdf).value(QStringLiteral("Page size")), pageSize);
    for (int week = 0; week < weeks; ++week) {
        const QDate first = firstDay.addDays(7 * week);
        const QString front = PdfText(pdf, 2 * week + 1);
        const QString back = PdfText(pdf, 2 * week + 2);
        for (int day = 0; day < 4; ++day)
            QVERIFY2(front.contains(header(first.addDays(day))), qPrintable(front));
        for (int day = 4; day < 7; ++day)
            QVERIFY2(back.contains(header(first.addDays(day))), qPrintable(back));
        const int label = weekNumber(first);
        QVERIFY2(back.contains(QStringLiteral("Semaine n° %1").arg(label)), qPrintable(back));
        QVERIFY(!front.contains(QStringLiteral("Semaine n°")));
    }
    QCOMPARE(filesIn(m_dir.path()), QStringList { QStringLiteral("weeks.pdf") });
}

void TestBatch::pdfOnStandardOutput()
{
    const Run run = runProgram({ "--pdf", "-", "--date", "2025-01-06", "--weeks", "2" });
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.startsWith("%PDF-"));
    const QString pdf = m_dir.filePath(QStringLiteral("stdout.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(run.out);
    file.close();
    QCOMPARE(PdfInfo(pdf).value(QStringLiteral("Pages")), QStringLiteral("4"));
    QVERIFY(file.remove());
}

void TestBatch::failuresKeepTheFormerFile_data()
{
    QTest::addColumn<QString>("target"); // in the test's folder
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("readOnlyFolder");

    QTest::newRow("missing folder") << QStringLiteral("absent/planning.pdf") << QStringList {}
                                    << QStringLiteral("tempadix\u00A0: Le planning n'a pas pu être "
                                                      "enregistré dans «\u00A0%1\u00A0»\u00A0: ")
                                    << false;
    QTest::newRow("the target is a folder")
        << QStringLiteral("folder") << QStringList {}
        << QStringLiteral("tempadix\u00A0: Le planning n'a pas pu être enregistré dans "
                          "«\u00A0%1\u00A0»\u00A0: ")
        << false;
    QTest::newRow("a later week runs past 31/12/9999")
        << QStringLiteral("planning.pdf") << QStringList { "--date", "9999-12-12", "--weeks", "3" }
        << QStringLiteral(
               "tempadix\u00A0: Le planning de 3 semaine(s) à partir du 12/12/9999 irait "
               "au-delà du 31/12/9999\n")
        << false;
    QTest::newRow("the only week runs past 31/12/9999")
        << QStringLiteral("planning.pdf") << QStringList { "--date=26/12/9999" }
        << QStringLiteral(
               "tempadix\u00A0: Le planning de 1 semaine(s) à partir du 26/12/9999 irait "
               "au-delà du 31/12/9999\n")
        << false;
    QTest::newRow("read-only folder")
        << QStringLiteral("planning.pdf") << QStringList {}
        << QStringLiteral("tempadix\u00A0: Le planning n'a pas pu être enregistré dans "
                          "«\u00A0%1\u00A0»\u00A0: ")
        << true;
}

void TestBatch::failuresKeepTheFormerFile()
{
    QFETCH(QString, target);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(bool, readOnlyFolder);
    if (readOnlyFolder && ::geteuid() == 0)
        QSKIP("root writes into read-only folders");

    QTemporaryDir dir;
    const QString path = dir.filePath(target);
    const QByteArray former = "%PDF- the former planning";
    if (target == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(target));
    } else if (!target.contains(u'/')) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(former);
    }
    const QStringList before = filesIn(dir.path());
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));

    const Run run = runProgram(QStringList { QStringLiteral("--pdf"), path } + arguments);
    if (readOnlyFolder)
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(run.status, 1);
    if (message.contains(QLatin1String("%1")))
        message = message.arg(QFileInfo(path).absoluteFilePath());
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
    QVERIFY(run.err.endsWith(u'\n'));
    QCOMPARE(run.err.count(u'\n'), 1);
    QCOMPARE(filesIn(dir.path()), before);
    if (QFileInfo(path).isFile()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), former);
    }
}

void TestBatch::targetsTheUserMayNotWrite_data()
{
    QTest::addColumn<bool>("usersFolder"); // else root's, which the user may not write
    QTest::addColumn<QString>("fileOwner"); // "user", "root", or "" for no former file
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reason"); // empty: the planning is written

    const QString file = QStringLiteral("vous n'avez pas le droit de modifier ce fichier");
    const QString folder
        = QStringLiteral("vous n'avez pas le droit d'écrire dans le dossier « %1 »");
    QTest::newRow("the user's read-only file") << true << "user" << 0444 << file;
    QTest::newRow("another user's file in the user's folder") << true << "root" << 0644 << file;
    QTest::newRow("a new file in another user's folder") << false << "" << 0 << folder;
    QTest::newRow("the user's file in another user's folder") << false << "user" << 0644 << folder;
    // Written in place, as `cp` does, so that the file stays its owner's.
    QTest::newRow("another user's file that the user may write") << true << "root" << 0666 << "";
    QTest::newRow("the user's own file") << true << "user" << 0640 << "";
}

// A target that the user could not open for writing is refused, saying whether the file or
// its folder is the problem, and neither changes; the owner of a written file stays.
void TestBatch::targetsTheUserMayNotWrite()
{
    QFETCH(bool, usersFolder);
    QFETCH(QString, fileOwner);
    QFETCH(int, mode);
    QFETCH(QString, reason);
    if (::geteuid() != 0)
        QSKIP("needs root to play another user: the checks are the system's own for a user");
    TestAccount account(QStringLiteral("tempadixpdf"));
    QVERIFY2(account.Create(), qPrintable(account.Error()));
    const passwd *user = ::getpwnam(account.Name().toLocal8Bit().constData());
    QVERIFY(user);
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;

    QTemporaryDir dir, home;
    const QByteArray folder = QFile::encodeName(dir.path());
    QCOMPARE(::chmod(folder.constData(), 0755), 0);
    if (usersFolder)
        QCOMPARE(::chown(folder.constData(), uid, gid), 0);
    QCOMPARE(::chown(QFile::encodeName(home.path()).constData(), uid, gid), 0);
    const QString path = dir.filePath(QStringLiteral("planning.pdf"));
    const QByteArray nativePath = QFile::encodeName(path);
    const QByteArray former = "%PDF- the former planning";
    if (!fileOwner.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(former);
        file.close();
        QCOMPARE(::chmod(nativePath.constData(), mode_t(mode)), 0);
        if (fileOwner == QLatin1String("user"))
            QCOMPARE(::chown(nativePath.constData(), uid, gid), 0);
    }
    struct stat before { };
    ::stat(nativePath.constData(), &before);
    const QStringList entries = filesIn(dir.path());

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : { "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" })
        environment.insert(QLatin1String(variable), home.path());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(99);
    });
    process.start(QStringLiteral(TEMPADIX_PROGRAM), { "--no-settings", "--pdf", path });
    // A checkout in a private home (root's, say) is out of another user's reach.
    if (!process.waitForStarted(60000) && process.error() == QProcess::FailedToStart)
        QSKIP("the program's folder is out of another user's reach; check out elsewhere");
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());

    struct stat after { };
    ::stat(nativePath.constData(), &after);
    QFile written(path);
    QCOMPARE(written.open(QIODevice::ReadOnly), !fileOwner.isEmpty() || reason.isEmpty());
    if (reason.isEmpty()) {
        QCOMPARE(err, QString());
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(written.readAll().startsWith("%PDF-1."));
    } else {
        const QString expected = FrenchSpacing(
            QStringLiteral("tempadix : Le planning n'a pas pu être enregistré dans "
                           "« %1 » : %2\n")
                .arg(path, reason.contains(QLatin1String("%1")) ? reason.arg(dir.path()) : reason));
        QCOMPARE(err, expected);
        QCOMPARE(process.exitCode(), 1);
        if (!fileOwner.isEmpty()) {
            QCOMPARE(written.readAll(), former);
            QCOMPARE(after.st_ino, before.st_ino);
        }
    }
    QCOMPARE(filesIn(dir.path()),
        entries.isEmpty() && reason.isEmpty() ? QStringList { "planning.pdf" } : entries);
    if (!fileOwner.isEmpty()) {
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_mode, before.st_mode);
    }
}

bool TestBatch::startScheduler(CupsScheduler &scheduler)
{
    if (!CupsScheduler::CanRun())
        return false;
    if (!scheduler.Start() || !scheduler.AddQueue(QStringLiteral("default"), true)
        || !scheduler.AddQueue(Queue, false)) {
        QTest::qFail(qPrintable(scheduler.Error()), __FILE__, __LINE__);
        return false;
    }
    return true;
}

void TestBatch::printsOneJobOnTheSpooler_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<int>("weeks");
    QTest::newRow("--print, two weeks")
        << QStringList { "--print", "--weeks", "2" } << QStringLiteral("default") << 2;
    QTest::newRow("--printer=NAME, three weeks")
        << QStringList { "--printer=" + Queue, "--weeks=3" } << Queue << 3;
    QTest::newRow("--printer QUEUE/INSTANCE")
        << QStringList { "--printer", Queue + "/brouillon" } << Queue << 1;
}

void TestBatch::printsOneJobOnTheSpooler()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, queue);
    QFETCH(int, weeks);
    CupsScheduler scheduler;
    if (!startScheduler(scheduler))
        return;
    // An instance is a queue with options saved by lpoptions, in the scheduler's folder here.
    QFile options(QFile::decodeName(qgetenv("CUPS_SERVERROOT")) + QStringLiteral("/lpoptions"));
    QVERIFY(options.open(QIODevice::WriteOnly));
    options.write("Dest " + Queue.toUtf8() + "/brouillon print-quality=3\n");
    options.close();
    const Run run = runProgram(arguments << QStringLiteral("--date=2025-03-03"),
        { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" });
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QVERIFY2(scheduler.WaitForFinishedJobs(1, 60000), qPrintable(scheduler.LogTail()));
    const QList<CupsScheduler::Job> jobs = scheduler.Jobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.first().queue, queue);
    QVERIFY(jobs.first().completed);
    const QString output = scheduler.OutputFile(queue);
    QCOMPARE(PdfInfo(output).value(QStringLiteral("Pages")), QString::number(2 * weeks));
    const QString label
        = QStringLiteral("Semaine n° %1").arg(weekNumber(QDate(2025, 3, 3 + 7 * (weeks - 1))));
    QVERIFY(PdfText(output, 2 * weeks).contains(label));
}

// A stopped queue takes the run's one job and prints it once resumed: the run says so, once
// for all its weeks, and still succeeds.
void TestBatch::pausedQueueIsToldOnStandardError()
{
    CupsScheduler scheduler;
    if (!startScheduler(scheduler))
        return;
    QVERIFY2(scheduler.DisableQueue(Queue, QStringLiteral("Plus de toner")),
        qPrintable(scheduler.Error()));
    const Run run = runProgram({ "--printer", Queue, "--date=2025-03-03", "--weeks=2" },
        { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" });
    QCOMPARE(run.err,
        QStringLiteral("tempadix\u00A0: L'imprimante «\u00A0%1\u00A0» est en pause "
                       "(«\u00A0Plus de toner\u00A0»)\u00A0: le planning lui a été envoyé et "
                       "sera imprimé quand elle reprendra\n")
            .arg(Queue));
    QCOMPARE(run.status, 0);
    const QList<CupsScheduler::Job> jobs = scheduler.Jobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.first().queue, Queue);
    QVERIFY(!jobs.first().finished);
}

void TestBatch::missingQueueSendsNothing_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // the run's last line
    const auto notAName = [](const QString &name) {
        return QStringLiteral("L'imprimante «\u00A0%1\u00A0» est introuvable\u00A0: ce n'est pas "
                              "un nom de file d'impression")
            .arg(name);
    };
    QTest::newRow("--printer absente") << QByteArray() << QStringList { "--printer", "absente" }
                                       << QStringLiteral("L'imprimante «\u00A0absente\u00A0» est "
                                                         "introuvable");
    // The spooler would take an empty queue name for its default one.
    QTest::newRow("--printer /x") << QByteArray() << QStringList { "--printer", "/x" }
                                  << notAName("/x");
    QTest::newRow("--printer /") << QByteArray() << QStringList { "--printer=/" } << notAName("/");
    QTest::newRow("an instance never saved")
        << QByteArray() << QStringList { "--printer", Queue + "/typo" }
        << QStringLiteral("L'imprimante «\u00A0%1/typo\u00A0» est introuvable\u00A0: la file "
                          "«\u00A0%1\u00A0» n'a pas d'instance «\u00A0typo\u00A0»")
               .arg(Queue);
    // A saved name that cannot be a queue's is still the printer that was named.
    QTest::newRow("saved with a blank") << QByteArray("[printing]\nprinter=Accueil 2\n")
                                        << QStringList { "--print" } << notAName("Accueil 2");
    QTest::newRow("saved in single quotes") << QByteArray("[printing]\nprinter='Simplex'\n")
                                            << QStringList { "--print" } << notAName("'Simplex'");
    QTest::newRow("saved with an empty instance")
        << QByteArray("[printing]\nprinter=" + Queue.toUtf8() + "/\n") << QStringList { "--print" }
        << notAName(Queue + "/");
    QTest::newRow("saved without \"=\"")
        << QByteArray("[printing]\nprinter " + Queue.toUtf8() + "\n") << QStringList { "--print" }
        << notAName("printer " + Queue);
}

// A printer that was named and cannot be used stops the run: nothing goes to another printer.
void TestBatch::missingQueueSendsNothing()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    CupsScheduler scheduler;
    if (!startScheduler(scheduler))
        return;
    writeSettings(settings);
    const Run run = runProgram(arguments << QStringLiteral("--weeks=2"));
    writeSettings(QByteArray());
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.endsWith(QStringLiteral("tempadix\u00A0: ") + message + u'\n'),
        qPrintable(run.err));
    // A saved name that is wrong is also told when the file is read.
    QCOMPARE(run.err.count(QStringLiteral("tempadix\u00A0:")), settings.isNull() ? 1 : 2);
    QCOMPARE(scheduler.JobCount(), 0);
}

void TestBatch::stalledSchedulerKeepsNoJob_data()
{
    QTest::addColumn<bool>("stopScheduler");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("answerBodyDelayMs");
    QTest::newRow("answers held from the job's request") << false << QStringList {} << 0;
    // Then the request that creates the job has been sent and waits in the scheduler's socket.
    QTest::newRow("scheduler stopped 10 ms after the third connection, 1000 weeks")
        << true << QStringList { "--weeks", "1000" } << 0;
    // The job's number is in the body: the job is created whether or not it is read.
    QTest::newRow("job's answer held, then its body a second after its header")
        << false << QStringList {} << 1000;
}

// The job requested when the scheduler stalled is cancelled before the run ends: a batch run
// has no window living on to see to it, and the scheduler would keep an empty job for
// 15 minutes. The run says why it waits.
void TestBatch::stalledSchedulerKeepsNoJob()
{
    QFETCH(bool, stopScheduler);
    QFETCH(QStringList, arguments);
    QFETCH(int, answerBodyDelayMs);
    CupsScheduler scheduler;
    if (!startScheduler(scheduler))
        return;
    StallingRelay relay(QFile::decodeName(qgetenv("CUPS_SERVER")), stopScheduler ? 0 : 5);
    relay.DelayAnswerBody(answerBodyDelayMs);
    bool stopped = false;
    if (stopScheduler)
        relay.OnConnection(
            3, [&] { QTimer::singleShot(10, [&] { stopped = scheduler.Pause(); }); });
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), relay.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TEMPADIX_PROGRAM),
        QStringList { "--printer", Queue, "--date", "2025-03-03" } + arguments);

    // The program gives up waiting after its 10 seconds and says so, and that it cancels the
    // job; then the scheduler answers again. Its weeks are drawn first, as slowly as a busy
    // machine makes it; a run that ends instead has what it said compared at once.
    QString err;
    QTRY_VERIFY_WITH_TIMEOUT(
        (err += QString::fromUtf8(process.readAllStandardError())).count(u'\n') >= 2
            || process.state() == QProcess::NotRunning,
        RunStepMs);
    QVERIFY(stopScheduler ? stopped : relay.Stalled());
    QCOMPARE(err,
        QStringLiteral("tempadix\u00A0: Le document n'a pas pu être imprimé sur "
                       "«\u00A0tempadix-cli\u00A0»\u00A0: le service d'impression n'a pas "
                       "répondu à temps\ntempadix\u00A0: Annulation du travail auprès du service "
                       "d'impression (jusqu'à deux minutes s'il ne répond pas)\n"));
    QVERIFY(process.state() == QProcess::Running);
    if (stopScheduler)
        QVERIFY(scheduler.Resume());
    else
        relay.Release();
    // Then the run's own end is followed: it ends once the cancellation is on its way, maybe
    // before the relay has passed on the rest of its document; then the relay passes on all it
    // sent; then the scheduler holds the job cancelled. The relay lives on the test's events:
    // they run all along, or the scheduler would be left waiting for the document's end.
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, RunStepMs);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(relay.ClientsGone() && relay.AllPassedOn(), RunStepMs);
    QTRY_VERIFY2_WITH_TIMEOUT(scheduler.WaitForFinishedJobs(1, 0),
        qPrintable(scheduler.JobsText() + scheduler.LogTail()), RunStepMs);
    const QList<CupsScheduler::Job> jobs = scheduler.Jobs();
    QCOMPARE(jobs.size(), 1);
    QVERIFY(!jobs.first().completed);
}

void TestBatch::interruptedPrintKeepsNoJob_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

// A job whose document is on its way when the run is ended by a signal is cancelled before the
// program dies of it: the scheduler would hold it, empty, for 15 minutes.
void TestBatch::interruptedPrintKeepsNoJob()
{
    QFETCH(int, signal);
    CupsScheduler scheduler;
    if (!startScheduler(scheduler))
        return;
    // The document's connection held from its start on: the job exists, its document half
    // sent, and the scheduler answers other requests.
    StallingRelay relay(QFile::decodeName(qgetenv("CUPS_SERVER")), 6, true);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), relay.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TEMPADIX_PROGRAM),
        { "--printer", Queue, "--date", "2025-03-03", "--weeks", "200" });
    QTRY_VERIFY_WITH_TIMEOUT(relay.Stalled(), 60000);
    ::kill(pid_t(process.processId()), signal);
    // The relay lives on the test's events: waited for without blocking them.
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 30000);
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QTRY_VERIFY(relay.ClientsGone());
    relay.Release();
    QTRY_VERIFY_WITH_TIMEOUT(scheduler.WaitForFinishedJobs(1, 0), 20000);
    const QList<CupsScheduler::Job> jobs = scheduler.Jobs();
    QCOMPARE(jobs.size(), 1);
    QVERIFY(!jobs.first().completed);
}

void TestBatch::interruptedRunLeavesNothing_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
    QTest::newRow("SIGHUP (terminal closed)") << int(SIGHUP);
    // Signals that no handler can catch or that the program does not watch.
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGQUIT (Ctrl+\\)") << int(SIGQUIT);
    QTest::newRow("SIGXFSZ (file size limit)") << int(SIGXFSZ);
    QTest::newRow("SIGALRM") << int(SIGALRM);
    QTest::newRow("SIGUSR1") << int(SIGUSR1);
    QTest::newRow("SIGPIPE") << int(SIGPIPE);
}

// Whatever ends a run while the document is written, nothing is left beside its target, and
// the former file stays as it was.
void TestBatch::interruptedRunLeavesNothing()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("long.pdf"));
    const QByteArray former = "%PDF- the former planning";
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(former);
    }
    QProcess process;
    process.start(QStringLiteral(TEMPADIX_PROGRAM), { "--pdf", target, "--weeks", "5000" });
    QVERIFY(process.waitForStarted());
    // The document is being written once the program holds a file of the target's folder,
    // named or not.
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(process.processId());
    const auto writing = [&] {
        const QDir open(descriptors);
        const QByteArray folder = QFile::encodeName(dir.path()) + '/';
        for (const QString &fd : open.entryList(QDir::AllEntries | QDir::System)) {
            char link[4096];
            const ssize_t n
                = ::readlink(QFile::encodeName(open.filePath(fd)).constData(), link, sizeof link);
            if (n > 0 && QByteArray(link, n).startsWith(folder))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(writing(), 30000);
    ::kill(pid_t(process.processId()), signal);
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(filesIn(dir.path()), QStringList { QStringLiteral("long.pdf") });
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), former);
}

void TestBatch::helpAndVersionReportWriteErrors_data()
{
    QTest::addColumn<QString>("option");
    QTest::newRow("--help") << "--help";
    QTest::newRow("--version") << "--version";
}

// A full disk on standard output is an error, as for any other program.
void TestBatch::helpAndVersionReportWriteErrors()
{
    QFETCH(QString, option);
    const Run run = runProgram({ option }, {}, {}, QStringLiteral("/dev/full"));
    QCOMPARE(run.status, 1);
    QCOMPARE(run.err,
        QStringLiteral("tempadix\u00A0: écriture impossible sur la sortie standard\u00A0: plus "
                       "de place sur le disque\n"));
}

void TestBatch::dayNamesWithoutRegionalSettings_data()
{
    QTest::addColumn<QStringList>("locale"); // the variables set, all others unset
    QTest::addColumn<QString>("monday");
    QTest::newRow("under cron: none set") << QStringList {} << QStringLiteral("lundi 4 janv.");
    QTest::newRow("LANG=C") << QStringList { "LANG=C" } << QStringLiteral("lundi 4 janv.");
    QTest::newRow("LANG=C.UTF-8") << QStringList { "LANG=C.UTF-8" }
                                  << QStringLiteral("lundi 4 janv.");
    QTest::newRow("LC_ALL=POSIX") << QStringList { "LC_ALL=POSIX" }
                                  << QStringLiteral("lundi 4 janv.");
    // A chosen locale keeps its own names.
    QTest::newRow("LANG=en_US.UTF-8")
        << QStringList { "LANG=en_US.UTF-8" } << QStringLiteral("Monday 4 Jan");
    QTest::newRow("LANG=de_DE.UTF-8")
        << QStringList { "LANG=de_DE.UTF-8" } << QStringLiteral("Montag 4 Jan.");
}

void TestBatch::dayNamesWithoutRegionalSettings()
{
    QFETCH(QStringList, locale);
    QFETCH(QString, monday);
    const QString pdf = m_dir.filePath(QStringLiteral("locale.pdf"));
    const Run run = runProgram({ "--pdf", pdf, "--date", "2027-01-04" },
        { "LANG", "LC_ALL", "LC_TIME", "LC_MESSAGES", "LANGUAGE" }, locale);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QString front = PdfText(pdf, 1);
    QVERIFY2(front.contains(monday), qPrintable(front));
    QVERIFY(PdfText(pdf, 2).contains(QStringLiteral("NOTES")));
    QVERIFY(QFile::remove(pdf));
}

void TestBatch::fileNamesReachTheSystemAsGiven_data()
{
    QTest::addColumn<QByteArray>("shellArguments"); // as a shell would pass them
    QTest::addColumn<QList<QByteArray>>("written");
    // Two names that differ only in a byte that is not UTF-8 are two files.
    QTest::newRow("not UTF-8") << QByteArray("--pdf \"$(printf 'plan\\351.pdf')\"; "
                                             "\"$0\" --pdf \"$(printf 'plan\\350.pdf')\"")
                               << QList<QByteArray> { "plan\xe9.pdf", "plan\xe8.pdf" };
    // The value of an option is the program's: Qt would take -platform for its own option and
    // the next argument for a platform's name.
    QTest::newRow("--pdf -platform")
        << QByteArray("--pdf -platform --date 2027-01-04") << QList<QByteArray> { "-platform" };
    QTest::newRow("-- ends the options") << QByteArray("--pdf -- --") << QList<QByteArray> { "--" };
}

void TestBatch::fileNamesReachTheSystemAsGiven()
{
    QFETCH(QByteArray, shellArguments);
    QFETCH(QList<QByteArray>, written);
    QTemporaryDir dir;
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    shell.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-c"),
            QStringLiteral("\"$0\" %1").arg(QString::fromLatin1(shellArguments)),
            QStringLiteral(TEMPADIX_PROGRAM) });
    QVERIFY(shell.waitForFinished(120000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), QString());
    QCOMPARE(shell.exitCode(), 0);
    for (const QByteArray &name : written) {
        const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY2(fd >= 0, path.constData());
        char head[5] = {};
        QCOMPARE(::read(fd, head, 5), ssize_t(5));
        ::close(fd);
        QCOMPARE(QByteArray(head, 5), QByteArray("%PDF-"));
        QCOMPARE(::unlink(path.constData()), 0); // Qt could not name it to remove it
    }
}

void TestBatch::writeSettings(const QByteArray &content)
{
    const QString path = m_config.filePath(QStringLiteral("tempadix/tempadix.conf"));
    QFile::remove(path);
    if (content.isNull())
        return;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void TestBatch::settingsChooseTheQueueAndSides_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("queue"); // empty: no job at all
    QTest::addColumn<QString>("sides"); // as the job holds it; empty: not asked, none default
    QTest::addColumn<QString>("err");

    const QByteArray accueil = "[printing]\nprinter=Accueil\nduplex=true\n";
    const QString twoSided = QStringLiteral("two-sided-long-edge");
    const QString oneSided = QStringLiteral("one-sided");
    QTest::newRow("the saved queue, two-sided")
        << accueil << QStringList { "--print" } << 0 << "Accueil" << twoSided << QString();
    QTest::newRow("two-sided asked of a one-sided queue, said once")
        << QByteArray("[printing]\nprinter=" + Queue.toUtf8() + "\nduplex=true\n")
        << QStringList { "--print", "--weeks", "2" } << 0 << Queue << QString()
        << QStringLiteral("tempadix\u00A0: L'imprimante «\u00A0%1\u00A0» n'imprime pas en recto "
                          "verso\u00A0: le planning lui a été envoyé en recto seul\n")
               .arg(Queue);
    QTest::newRow("--printer overrides the saved queue")
        << accueil << QStringList { "--printer", "default", "--no-duplex" } << 0 << "default"
        << oneSided << QString();
    QTest::newRow("--no-duplex overrides the saved choice")
        << accueil << QStringList { "--print", "--no-duplex" } << 0 << "Accueil" << oneSided
        << QString();
    QTest::newRow("--duplex without a settings file")
        << QByteArray() << QStringList { "--printer=Accueil", "--duplex" } << 0 << "Accueil"
        << twoSided << QString();
    QTest::newRow("--no-settings: the default printer, as described")
        << accueil << QStringList { "--print", "--no-settings" } << 0 << "default" << QString()
        << QString();
    QTest::newRow("--default-printer overrides the saved queue")
        << QByteArray("[printing]\nprinter=Accueil\n") << QStringList { "--default-printer" } << 0
        << "default" << QString() << QString();
    QTest::newRow("a saved queue that is gone: an error, never the default printer")
        << QByteArray("[printing]\nprinter=Salle-2\n") << QStringList { "--print" } << 1
        << QString() << QString()
        << QStringLiteral("tempadix\u00A0: L'imprimante «\u00A0Salle-2\u00A0» est introuvable\n");

    // A queue whose administrator made two sides its default: one side is asked for outright.
    QTest::newRow("--no-duplex on a queue that defaults to two sides")
        << QByteArray() << QStringList { "--printer", "Recto-verso", "--no-duplex" } << 0
        << "Recto-verso" << oneSided << QString();
    QTest::newRow("duplex=false on a queue that defaults to two sides")
        << QByteArray("[printing]\nprinter=Recto-verso\nduplex=false\n")
        << QStringList { "--print" } << 0 << "Recto-verso" << oneSided << QString();
    QTest::newRow("no choice: the queue's default stands")
        << QByteArray("[printing]\nprinter=Recto-verso\nduplex=\n") << QStringList { "--print" }
        << 0 << "Recto-verso" << twoSided << QString();
    QTest::newRow("--no-duplex on an instance that defaults to two sides")
        << QByteArray() << QStringList { "--printer", Queue + "/recto-verso", "--no-duplex" } << 0
        << Queue << oneSided << QString();
}

// The job's queue and its sides attribute, as the scheduler keeps them.
void TestBatch::settingsChooseTheQueueAndSides()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, queue);
    QFETCH(QString, sides);
    QFETCH(QString, err);
    CupsScheduler scheduler;
    if (!startScheduler(scheduler))
        return;
    QVERIFY2(scheduler.AddQueue(QStringLiteral("Accueil"), false, {}, true)
            && scheduler.AddQueue(QStringLiteral("Recto-verso"), false, {}, true)
            && scheduler.SetQueueOption(
                QStringLiteral("Recto-verso"), QStringLiteral("sides-default=two-sided-long-edge")),
        qPrintable(scheduler.Error()));
    QFile options(QFile::decodeName(qgetenv("CUPS_SERVERROOT")) + QStringLiteral("/lpoptions"));
    QVERIFY(options.open(QIODevice::WriteOnly));
    options.write("Dest " + Queue.toUtf8() + "/recto-verso sides=two-sided-long-edge\n");
    options.close();
    writeSettings(settings);
    const Run run = runProgram(arguments << QStringLiteral("--date=2025-03-03"),
        { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" });
    writeSettings(QByteArray());
    QCOMPARE(run.err, err);
    QCOMPARE(run.status, status);
    if (queue.isEmpty()) {
        QCOMPARE(scheduler.JobCount(), 0);
        return;
    }
    QVERIFY2(scheduler.WaitForFinishedJobs(1, 60000), qPrintable(scheduler.LogTail()));
    const QList<CupsScheduler::Job> jobs = scheduler.Jobs();
    QCOMPARE(jobs.size(), 1);
    QCOMPARE(jobs.first().queue, queue);
    QVERIFY(jobs.first().completed);
    QCOMPARE(jobs.first().sides, sides);
}

// A broken file stops nothing: one warning names each bad value, which falls back.
void TestBatch::brokenSettingsWarnOnStandardError()
{
    writeSettings("[planning]\nslot=abc\nhours=9\nweek-numbers=julian\n");
    const QString pdf = m_dir.filePath(QStringLiteral("broken.pdf"));
    const Run run = runProgram({ "--pdf", pdf, "--date", "2027-01-04" });
    const QString path = m_config.filePath(QStringLiteral("tempadix/tempadix.conf"));
    writeSettings(QByteArray());
    QCOMPARE(run.status, 0);
    QVERIFY2(
        run.err.startsWith(
            QStringLiteral("tempadix\u00A0: Le fichier de réglages «\u00A0%1\u00A0»").arg(path)),
        qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("[planning] slot = «\u00A0abc\u00A0»")),
        qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("[planning] week-numbers = «\u00A0julian\u00A0»")),
        qPrintable(run.err));
    QCOMPARE(run.err.count(QStringLiteral("tempadix\u00A0:")), 1);
    // The bad numbering falls back to the described one: 4 January 2027 is in its week 2, in
    // ISO week 1.
    QVERIFY(PdfText(pdf, 2).contains(QStringLiteral("Semaine n° 2")));
}

void TestBatch::settingsThatAreNoFileWarnOnce_data()
{
    QTest::addColumn<QByteArray>("settings"); // "<pipe>": a named pipe
    QTest::addColumn<QString>("why");
    QTest::newRow("a named pipe, never opened for writing")
        << QByteArray("<pipe>") << "ce n'est pas un fichier ordinaire";
    QTest::newRow("2 MiB") << QByteArray(2 * 1024 * 1024, ';')
                           << "le fichier est trop grand (plus de 1\u00a0Mio)";
}

// A run from cron must end, with the defaults and one warning, whatever lies in the
// settings file's place.
void TestBatch::settingsThatAreNoFileWarnOnce()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, why);
    const QString path = m_config.filePath(QStringLiteral("tempadix/tempadix.conf"));
    if (settings == "<pipe>") {
        writeSettings(QByteArray());
        QVERIFY(QDir().mkpath(m_config.filePath(QStringLiteral("tempadix"))));
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        writeSettings(settings);
    }
    const QString pdf = m_dir.filePath(QStringLiteral("defaults.pdf"));
    const Run run = runProgram({ "--pdf", pdf, "--date", "2027-01-04" });
    QFile::remove(path);
    QCOMPARE(run.status, 0);
    QVERIFY2(
        run.err.startsWith(
            QStringLiteral("tempadix\u00A0: Le fichier de réglages «\u00A0%1\u00A0»").arg(path)),
        qPrintable(run.err));
    QVERIFY2(run.err.contains(why), qPrintable(run.err));
    QCOMPARE(run.err.count(QStringLiteral("tempadix\u00A0:")), 1);
    QVERIFY(PdfText(pdf, 2).contains(QStringLiteral("Semaine n° 2")));
}

void TestBatch::holidayNamesAndIsoWeeksAcrossAYear_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("names");
    QTest::addColumn<bool>("iso");

    const QByteArray office
        = "[planning]\nholiday-names=true\nweek-numbers=iso\nzone=alsace-moselle\n";
    QTest::newRow("from the settings file") << office << QStringList {} << true << true;
    QTest::newRow("from the options")
        << QByteArray()
        << QStringList { "--holiday-names", "--week-numbers", "iso", "--zone=alsace-moselle" }
        << true << true;
    QTest::newRow("options switch the file's choices off")
        << office << QStringList { "--no-holiday-names", "--week-numbers=tempadix" } << false
        << false;
}

// 2027 begins on a Friday: every week's ISO number is one less than the described one, and
// the planning runs into 2028, whose 1 January (a Saturday) is in ISO week 52 of 2027.
void TestBatch::holidayNamesAndIsoWeeksAcrossAYear()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, arguments);
    QFETCH(bool, names);
    QFETCH(bool, iso);
    writeSettings(settings);
    const QString pdf = m_dir.filePath(QStringLiteral("year.pdf"));
    const QDate first(2027, 1, 4);
    const int weeks = 52;
    const Run run = runProgram(QStringList { "--pdf", pdf, "--date", first.toString(Qt::ISODate),
                                   "--weeks", QString::number(weeks) }
        + arguments);
    writeSettings(QByteArray());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QStringList pages = PdfText(pdf).split(u'\f');
    QVERIFY(pages.size() >= 2 * weeks);

    // Every name a holiday of the zone can carry, to see that none shows where it should not.
    QSet<QString> allNames;
    QList<QSet<QString>> expected(2 * weeks);
    for (int d = 0; d < 7 * weeks; ++d) {
        const QDate date = first.addDays(d);
        const TDateTime day = EncodeDate(Word(date.year()), Word(date.month()), Word(date.day()));
        m_form.DateTimePicker1->SetDate(day); // the holiday year is the day's own
        const QString name = TForm1Access::HolidayName(m_form, day, THolidayZone::AlsaceMoselle);
        if (name.isEmpty())
            continue;
        allNames.insert(name);
        if (names && date.dayOfWeek() != Qt::Sunday)
            expected[2 * (d / 7) + (d % 7 < 4 ? 0 : 1)].insert(name);
    }
    // Sunday holidays of that span get nothing: 15 August 2027 is one.
    QVERIFY(allNames.contains(QStringLiteral("Assomption")));
    QVERIFY(allNames.contains(QStringLiteral("Vendredi saint")));

    static const QRegularExpression label(QStringLiteral("Semaine n° (\\d+)"));
    int namesSeen = 0;
    for (int page = 0; page < 2 * weeks; ++page) {
        const QString &text = pages.at(page);
        for (const QString &name : allNames) {
            QVERIFY2(text.contains(name) == expected.at(page).contains(name),
                qPrintable(QStringLiteral("page %1, %2").arg(page + 1).arg(name)));
            namesSeen += text.contains(name);
        }
        if (page % 2 == 1) {
            const QDate weekStart = first.addDays(7 * (page / 2));
            const int number = iso ? weekStart.weekNumber() : weekNumber(weekStart);
            const auto m = label.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            QCOMPARE(m.captured(1).toInt(), number);
        }
    }
    QCOMPARE(namesSeen > 0, names);
}

void TestBatch::schoolHolidaysOnTheSheet_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name"); // written on the sheet; empty: no school holiday
    QTest::addColumn<QString>("notice"); // on standard error; empty: nothing there

    QTest::newRow("a known week") << QStringList { "--date", "2026-10-19", "--school-zone", "B" }
                                  << "Vacances de la Toussaint"
                                  << "";
    QTest::newRow("no zone") << QStringList { "--date", "2026-10-19" } << ""
                             << "";
    // The shipped calendar ends where the summer of 2028 begins.
    QTest::newRow("three weeks past the calendar, one notice")
        << QStringList { "--date", "2028-07-03", "--weeks", "3", "--school-zone=b" }
        << "Vacances d'été"
        << "tempadix\u00A0: Les vacances scolaires de la zone B ne sont connues que jusqu'au "
           "5 juillet 2028\u00A0: ces jours sont imprimés sans vacances scolaires.";
}

// The sheet of a batch run has the zone's school holidays; days past the calendar print
// without, and standard error says so once for the whole run.
void TestBatch::schoolHolidaysOnTheSheet()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    QFETCH(QString, notice);
    const QString pdf = m_dir.filePath(QStringLiteral("school.pdf"));
    const Run run = runProgram(QStringList { "--pdf", pdf } + arguments);
    QCOMPARE(run.status, 0);
    if (notice.isEmpty()) {
        QCOMPARE(run.err, QString());
    } else {
        QVERIFY2(run.err.startsWith(notice), qPrintable(run.err));
        QCOMPARE(run.err.count(QStringLiteral("tempadix\u00A0:")), 1);
    }
    const QString sheet = PdfText(pdf, 1);
    QCOMPARE(sheet.contains(QStringLiteral("Vacances")), !name.isEmpty());
    if (!name.isEmpty())
        QVERIFY2(sheet.contains(name), qPrintable(sheet));
}

void TestBatch::calendarTitlesLeftOut_data()
{
    QTest::addColumn<QByteArray>("settings"); // null: no file
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("titles");

    QTest::newRow("titles by default") << QByteArray() << QStringList {} << true;
    QTest::newRow("--calendar-details occupe")
        << QByteArray() << QStringList { "--calendar-details", "occupe" } << false;
    QTest::newRow("the settings' choice")
        << QByteArray("[planning]\ncalendar-details=occupé\n") << QStringList {} << false;
    QTest::newRow("the option over the settings")
        << QByteArray("[planning]\ncalendar-details=occupe\n")
        << QStringList { "--calendar-details=titres" } << true;
}

// Where the sheet is left in sight, no patient's name reaches the PDF: neither a visit's title,
// nor an all-day note's, nor a closure's.
void TestBatch::calendarTitlesLeftOut()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, arguments);
    QFETCH(bool, titles);
    writeSettings(settings);
    const auto cleanup = qScopeGuard([this] { writeSettings(QByteArray()); });
    const QString ics = m_dir.filePath(QStringLiteral("cabinet.ics"));
    QFile file(ics);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const auto event = [](const char *lines) {
        return QByteArray("BEGIN:VEVENT\r\nUID:") + QByteArray::number(qHash(QByteArray(lines)))
            + "@cabinet\r\nDTSTAMP:20261201T000000Z\r\n" + lines + "END:VEVENT\r\n";
    };
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//cabinet//FR\r\n"
        + event("DTSTART:20261214T090000\r\nDTEND:20261214T100000\r\nSUMMARY:Durand\r\n")
        + event("DTSTART;VALUE=DATE:20261215\r\nTRANSP:TRANSPARENT\r\nSUMMARY:Leblanc\r\n")
        + event("DTSTART;VALUE=DATE:20261216\r\nSUMMARY:Martin\r\n") + "END:VCALENDAR\r\n");
    file.close();
    const QString pdf = m_dir.filePath(QStringLiteral("details.pdf"));
    const Run run = runProgram(
        QStringList { "--pdf", pdf, "--date", "2026-12-14", "--calendar", ics } + arguments);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    const QString sheet = PdfText(pdf);
    for (const char *title : { "Durand", "Leblanc", "Martin" })
        QVERIFY2(sheet.contains(QLatin1String(title)) == titles, qPrintable(sheet));
    QVERIFY2(sheet.contains(QStringLiteral("Occupé")) != titles, qPrintable(sheet));
}

void TestBatch::severalCalendars_data()
{
    QTest::addColumn<QByteArray>("settings"); // null: no file; @A, @B, @MISSING: the calendars
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("--calendar twice")
        << QByteArray()
        << QStringList { "--calendar", "@A", "--calendar=@B", "--calendar", "@MISSING" };
    QTest::newRow("a list in the settings")
        << QByteArray("[planning]\ncalendar=@A,@B,@MISSING\n") << QStringList {};
}

// The calendars print together: each one's events on the same sheet, one that cannot be read
// said on the error output without costing the others theirs.
void TestBatch::severalCalendars()
{
    QFETCH(QByteArray, settings);
    QFETCH(QStringList, arguments);
    const QString a = m_dir.filePath(QStringLiteral("Dr Durand.ics"));
    const QString b = m_dir.filePath(QStringLiteral("Dr Leblanc.ics"));
    const QString missing = m_dir.filePath(QStringLiteral("Dr Martin.ics"));
    const auto write = [](const QString &path, const QByteArray &events) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly)
            && file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//cabinet//FR\r\n" + events
                   + "END:VCALENDAR\r\n")
            > 0;
    };
    QVERIFY(write(a,
        "BEGIN:VEVENT\r\nUID:1@a\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20261214T090000\r\n"
        "DTEND:20261214T100000\r\nSUMMARY:Visite Arnaud\r\nEND:VEVENT\r\n"));
    QVERIFY(write(b,
        "BEGIN:VEVENT\r\nUID:1@b\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20261215T140000\r\n"
        "DTEND:20261215T150000\r\nSUMMARY:Visite Bernard\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:2@b\r\nDTSTAMP:20261201T000000Z\r\n"
        "DTSTART;VALUE=DATE:20261216\r\nTRANSP:TRANSPARENT\r\nSUMMARY:Congrès\r\nEND:VEVENT\r\n"));
    for (const auto &[mark, path] :
        { std::pair { "@A", a }, std::pair { "@B", b }, std::pair { "@MISSING", missing } }) {
        arguments.replaceInStrings(QLatin1String(mark), path);
        settings.replace(mark, path.toUtf8());
    }
    writeSettings(settings);
    const auto cleanup = qScopeGuard([this] { writeSettings(QByteArray()); });
    const QString pdf = m_dir.filePath(QStringLiteral("calendars.pdf"));
    const Run run = runProgram(QStringList { "--pdf", pdf, "--date", "2026-12-14" } + arguments);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains(QStringLiteral("Dr Martin.ics")), qPrintable(run.err));
    QCOMPARE(run.err.trimmed().count(u'\n'), 0); // that calendar's warning alone
    const QString sheet = PdfText(pdf);
    for (const char *title : { "Visite Arnaud", "Visite Bernard", "Congrès" })
        QVERIFY2(sheet.contains(QString::fromUtf8(title)), qPrintable(sheet));
}

void TestBatch::importSchoolHolidays_data()
{
    QTest::addColumn<QStringList>("arguments"); // "FEED": a zone B feed written by the test
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("a feed") << QStringList { "--import-school-holidays",
        "FEED" } << 0 << "Vacances scolaires importées\u00A0: zone B jusqu'au 6 novembre 2028."
                            << "";
    QTest::newRow("a missing file")
        << QStringList { "--import-school-holidays=/nonexistent/Zone-B.ics" } << 1 << ""
        << "tempadix\u00A0: ";
    QTest::newRow("with a planning option")
        << QStringList { "--import-school-holidays", "FEED", "--school-zone", "B" } << 2 << ""
        << "tempadix\u00A0: «\u00A0--school-zone B\u00A0» ne va pas avec";
}

// An import is a run of its own: the summary or the reason, and its exit status; only a good
// file is kept.
void TestBatch::importSchoolHolidays()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString feed = m_dir.filePath(QStringLiteral("Zone-B.ics"));
    QFile file(feed);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//FR\r\n"
               "BEGIN:VEVENT\r\nUID:1@test\r\nDTSTAMP:20280101T000000Z\r\n"
               "DTSTART;VALUE=DATE:20281021\r\nDTEND;VALUE=DATE:20281106\r\n"
               "SUMMARY:Vacances de la Toussaint - Zone B\r\nLOCATION:Zone B\r\n"
               "END:VEVENT\r\nEND:VCALENDAR\r\n");
    file.close();
    const QString stored = m_data.filePath(QStringLiteral("tempadix/school-holidays.csv"));
    QFile::remove(stored);
    arguments.replaceInStrings(QStringLiteral("FEED"), feed);

    const Run run = runProgram(arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(QString::fromUtf8(run.out).trimmed(), out);
    QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.startsWith(err), qPrintable(run.err));
    QCOMPARE(QFileInfo::exists(stored), status == 0);
}

QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
