// SPDX-License-Identifier: GPL-3.0-or-later
#include "cupsscheduler.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cups/cups.h>
#include <signal.h>
#include <unistd.h>

namespace {
const char *const ServerVariable = "CUPS_SERVER";
// What else could lead the client to another server or another default printer.
const char *const ClientVariables[] = { ServerVariable, "CUPS_SERVERROOT", "LPDEST", "PRINTER" };

// Looks in these two folders only, not in PATH, which often lacks them. Empty when cupsd is not
// found.
QString cupsd()
{
    return QStandardPaths::findExecutable(
        QStringLiteral("cupsd"), { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
}

QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(
        name, { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin") });
}

// Under AppArmor cupsd may only use its own system folders: the scheduler then lives in a
// folder of its own below /run/cups, which its profile allows.
QString baseFolder()
{
    // The kernel writes Y or N and a newline here, hence startsWith. Without the file, or if the
    // folder cannot be made, the ordinary temporary folder is used.
    QFile apparmor(QStringLiteral("/sys/module/apparmor/parameters/enabled"));
    if (apparmor.open(QIODevice::ReadOnly) && apparmor.readAll().startsWith('Y')
        && QDir().mkpath(QStringLiteral("/run/cups")))
        return QStringLiteral("/run/cups");
    return QDir::tempPath();
}

// The size is compared in UTF-8 bytes, which can outnumber the characters. A short or failed write
// gives false.
bool writeFile(const QString &fileName, const QString &text)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(text.toUtf8()) == text.toUtf8().size();
}

// An A4 colour printer description whose filter passes the PDF through unchanged: a queue
// without one sends nothing to a file device.
QString ppd(const QMarginsF &m, bool duplex)
{
    // Margins become the corners of the printable area, in points from the lower left of a 595 by
    // 842 sheet: left, bottom, right, top. Margins of left 10, top 20, right 30 and bottom 40 give
    // "10 40 565 822"; no margins give the whole sheet.
    const QString area = QStringLiteral("%1 %2 %3 %4")
                             .arg(m.left())
                             .arg(m.bottom())
                             .arg(595 - m.right())
                             .arg(842 - m.top());
    // Both markers are filled by one arg() call: %1 with the area, %2 with the two-sided options
    // or with nothing for a one-sided printer.
    return QStringLiteral("*PPD-Adobe: \"4.3\"\n"
                          "*FormatVersion: \"4.3\"\n"
                          "*FileVersion: \"1.0\"\n"
                          "*LanguageVersion: English\n"
                          "*LanguageEncoding: ISOLatin1\n"
                          "*PCFileName: \"TPXTEST.PPD\"\n"
                          "*Manufacturer: \"Tempadix\"\n"
                          "*Product: \"(Test printer)\"\n"
                          "*ModelName: \"Tempadix test printer\"\n"
                          "*ShortNickName: \"Tempadix test printer\"\n"
                          "*NickName: \"Tempadix test printer\"\n"
                          "*PSVersion: \"(3010.000) 0\"\n"
                          "*LanguageLevel: \"3\"\n"
                          "*ColorDevice: True\n"
                          "*DefaultColorSpace: RGB\n"
                          "*cupsFilter: \"application/pdf 0 gziptoany\"\n"
                          "*OpenUI *PageSize/Media Size: PickOne\n"
                          "*DefaultPageSize: A4\n"
                          "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                          "*CloseUI: *PageSize\n"
                          "*OpenUI *PageRegion: PickOne\n"
                          "*DefaultPageRegion: A4\n"
                          "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                          "*CloseUI: *PageRegion\n"
                          "*DefaultImageableArea: A4\n"
                          "*ImageableArea A4: \"%1\"\n"
                          "*DefaultPaperDimension: A4\n"
                          "*PaperDimension A4: \"595 842\"\n"
                          "%2")
        .arg(area,
            duplex ? QStringLiteral("*OpenUI *Duplex/Two-sided: PickOne\n"
                                    "*OrderDependency: 10 AnySetup *Duplex\n"
                                    "*DefaultDuplex: None\n"
                                    "*Duplex None/Off: \"<</Duplex false>>setpagedevice\"\n"
                                    "*Duplex DuplexNoTumble/Long edge: \"<</Duplex true "
                                    "/Tumble false>>setpagedevice\"\n"
                                    "*Duplex DuplexTumble/Short edge: \"<</Duplex true "
                                    "/Tumble true>>setpagedevice\"\n"
                                    "*CloseUI: *Duplex\n")
                   : QString());
}
// One text attribute of a job as the scheduler keeps it; empty when the job has none.
QString jobAttribute(int jobId, const char *name)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    // The address only names the job. The request itself travels over the client's default
    // connection, so it reaches the server set by Start().
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(
        request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, name);
    // cupsDoRequest frees the request, so only the response is left to delete. It is null when the
    // scheduler gives no answer; the lookup then finds nothing and the value stays empty.
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString value;
    // IPP_TAG_ZERO accepts the attribute whatever its value type, so keywords such as "sides" are
    // found as well as plain text.
    if (ipp_attribute_t *attr = ippFindAttribute(response, name, IPP_TAG_ZERO))
        value = QString::fromUtf8(ippGetString(attr, 0, nullptr));
    ippDelete(response);
    return value;
}
} // namespace

// Saves the client's variables before Start() changes them. An unset variable is kept as nullopt,
// apart from one set to an empty value, so that the destructor can restore either state exactly.
CupsScheduler::CupsScheduler(bool loopback) : m_loopback(loopback)
{
    for (const char *name : ClientVariables) {
        std::optional<QByteArray> value;
        if (qEnvironmentVariableIsSet(name))
            value = qgetenv(name);
        m_savedEnvironment.append({ name, value });
    }
    // Start() reports cupsd's output when it ends early, and this brings its error stream into the
    // same read.
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
}

// The scheduler ends first, while its folder still exists; the folder itself goes with m_dir after
// this body. The server is reset last, so that libcups reads the restored variables and not the
// private ones.
CupsScheduler::~CupsScheduler()
{
    Stop();
    for (const auto &[name, value] : m_savedEnvironment) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    cupsSetServer(nullptr);
}

// qFail and qSkip record the outcome but do not leave the test function, so the caller must return
// when this gives false.
bool CupsScheduler::CanRun()
{
    const QString why = Unavailable();
    if (why.isEmpty())
        return true;
    if (qEnvironmentVariableIsSet("CI"))
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    else
        QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
    return false;
}

QString CupsScheduler::Unavailable()
{
    // The effective user counts, as it is what decides the rights of the processes started from
    // here.
    if (geteuid() != 0)
        return QStringLiteral("a private CUPS scheduler needs root");
    if (cupsd().isEmpty() || tool(QStringLiteral("lpadmin")).isEmpty())
        return QStringLiteral("cupsd or lpadmin is not installed");
    return {};
}

// Writes the configuration on the first call only, starts cupsd, points the client at it, then
// waits for a connection. Queues can only be added after this has succeeded, as their files live
// in the folder made here.
bool CupsScheduler::Start()
{
    m_error.clear();
    if (const QString why = Unavailable(); !why.isEmpty()) {
        m_error = why;
        return false;
    }
    // The folder, port and configuration outlive Stop(), so a second start finds the same queues
    // and clients keep the same address.
    if (!m_dir) {
        m_dir = std::make_unique<QTemporaryDir>(
            baseFolder() + QStringLiteral("/tempadix-cups-XXXXXX"));
        if (!m_dir->isValid()) {
            m_error = QStringLiteral("no temporary folder: ") + m_dir->errorString();
            return false;
        }
        // cupsd runs its filters as an unprivileged user, who must reach the spool.
        QFile::setPermissions(m_dir->path(),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                | QFileDevice::ExeOther);
        // These must match the folders named in cups-files.conf below. mkpath makes the parents
        // too, so "spool/tmp" also gives the spool.
        for (const char *sub : { "spool/tmp", "cache", "state", "log" })
            QDir(m_dir->path()).mkpath(QString::fromLatin1(sub));
        // The default policy lets every operation through. The policy named password asks for a
        // valid user only when a job is created or printed, so finding the queue and listing its
        // jobs need no login. Private values are switched off so that Jobs() can read titles, and
        // a log size of 0 turns off rotation, which keeps all lines where Logs() reads them.
        const QString conf = QStringLiteral("Listen %1\n"
                                            "LogLevel warn\n"
                                            "MaxLogSize 0\n"
                                            "Browsing No\n"
                                            "WebInterface No\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n"
                                            "</Location>\n"
                                            "<Policy default>\n"
                                            "  JobPrivateAccess all\n  JobPrivateValues none\n"
                                            "  SubscriptionPrivateAccess all\n"
                                            "  SubscriptionPrivateValues none\n"
                                            "  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                            "</Policy>\n"
                                            "<Policy password>\n"
                                            "  JobPrivateAccess all\n  JobPrivateValues none\n"
                                            "  SubscriptionPrivateAccess all\n"
                                            "  SubscriptionPrivateValues none\n"
                                            "  <Limit Create-Job Print-Job Print-URI>\n"
                                            "    AuthType Basic\n    Require valid-user\n"
                                            "    Order deny,allow\n  </Limit>\n"
                                            "  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                            "</Policy>\n")
                                 .arg(socket());
        if (m_loopback) {
            // A port free now; nothing else on the machine is likely to take it meanwhile.
            QTcpServer probe;
            // No port is given, so the system picks a free one. It is released when the probe goes
            // out of scope, before cupsd starts and takes it.
            if (!probe.listen(QHostAddress::LocalHost)) {
                m_error = QStringLiteral("no free loopback port: ") + probe.errorString();
                return false;
            }
            m_port = probe.serverPort();
        }
        const QString files = QStringLiteral("FileDevice Yes\n"
                                             "ServerRoot %1\n"
                                             "RequestRoot %1/spool\n"
                                             "TempDir %1/spool/tmp\n"
                                             "CacheDir %1/cache\n"
                                             "StateDir %1/state\n"
                                             "ErrorLog %1/log/error_log\n"
                                             "AccessLog %1/log/access_log\n"
                                             "PageLog %1/log/page_log\n")
                                  .arg(m_dir->path());
        // Basic authentication is only accepted where it is the default type.
        const QString listen = m_loopback
            ? QStringLiteral("Listen 127.0.0.1:%1\nDefaultAuthType Basic\n").arg(m_port)
            : QStringLiteral("DefaultAuthType None\n");
        if (!writeFile(path(QStringLiteral("cupsd.conf")), listen + conf)
            || !writeFile(path(QStringLiteral("cups-files.conf")), files)) {
            m_error = QStringLiteral("cannot write the scheduler's configuration");
            return false;
        }
    }

    // A scheduler that was killed can leave its socket file behind. With it gone, the socket
    // reached by the loop below is one made by the new process.
    QFile::remove(socket());
    // -f keeps cupsd in the foreground, so the process QProcess knows is the scheduler itself;
    // Pause(), Resume() and Stop() signal that process.
    m_cupsd.start(cupsd(),
        { QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("cupsd.conf")),
            QStringLiteral("-s"), path(QStringLiteral("cups-files.conf")) });
    if (!m_cupsd.waitForStarted(5000)) {
        m_error = QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
        return false;
    }
    // With loopback the client goes over TCP, while the tools started by run() still use the
    // socket.
    qputenv(ServerVariable,
        m_loopback ? QByteArray("127.0.0.1:") + QByteArray::number(m_port)
                   : socket().toLocal8Bit());
    // No client.conf nor lpoptions of the machine (read once, at the client's first use).
    qputenv("CUPS_SERVERROOT", m_dir->path().toLocal8Bit());
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
    cupsSetServer(nullptr); // forget any server and connection read before

    const QDeadlineTimer deadline(10000);
    // Being started does not yet mean listening, so the socket is tried until it accepts, for up
    // to ten seconds. A cupsd that has ended stops the wait early, with its output and log in the
    // error. The socket is probed even with a loopback listener.
    while (!deadline.hasExpired()) {
        if (m_cupsd.state() != QProcess::Running) {
            m_error = QStringLiteral("cupsd stopped: ") + QString::fromLocal8Bit(m_cupsd.readAll())
                + LogTail();
            return false;
        }
        QLocalSocket probe;
        probe.connectToServer(socket());
        if (probe.waitForConnected(100))
            return true;
        QThread::msleep(20);
    }
    m_error = QStringLiteral("cupsd does not answer on ") + socket();
    Stop();
    return false;
}

// The listening sockets of a stopped process stay open and the system still queues connections to
// them, so a client connects and then gets no reply, instead of being refused. False when no
// scheduler runs.
bool CupsScheduler::Pause()
{
    return m_cupsd.state() == QProcess::Running && ::kill(pid_t(m_cupsd.processId()), SIGSTOP) == 0;
}

// The continue signal does nothing to a process that is not stopped, so Stop() can call this
// without knowing whether the scheduler was paused.
bool CupsScheduler::Resume()
{
    return m_cupsd.state() == QProcess::Running && ::kill(pid_t(m_cupsd.processId()), SIGCONT) == 0;
}

void CupsScheduler::Stop()
{
    // A paused scheduler would never take the request to end.
    Resume();
    if (m_cupsd.state() == QProcess::NotRunning)
        return;
    // Asks politely and allows ten seconds, then kills. Both waits also let QProcess notice the
    // end, so that Start() can be used again.
    m_cupsd.terminate();
    if (!m_cupsd.waitForFinished(10000)) {
        m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

// Runs one CUPS tool to its end and keeps its output for Error(). The error is written only on
// failure, so an earlier message stays after a success.
bool CupsScheduler::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // -h sends the tool to the private socket whatever CUPS_SERVER says, and root is let in there
    // without a password. A tool that is not found gives an empty program name, which fails to
    // start and is reported below.
    process.start(tool(program), QStringList { QStringLiteral("-h"), socket() } + arguments);
    // A timeout, a crash and a non-zero exit code all count as failure. A tool still running after
    // ten seconds is killed when the QProcess is destroyed.
    const bool ok = process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (!ok)
        m_error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))
            + QStringLiteral(": ") + QString::fromLocal8Bit(process.readAll())
            + process.errorString();
    return ok;
}

// Like every path here it needs the folder, so Start() must have been called first.
QString CupsScheduler::OutputFile(const QString &name) const
{
    return path(name + QStringLiteral(".out"));
}

// False can leave the queue in place: making it the default is a second command, run once the
// queue exists.
bool CupsScheduler::AddQueue(
    const QString &name, bool makeDefault, const QMarginsF &marginsPt, bool duplex)
{
    const QString description = path(name + QStringLiteral(".ppd"));
    if (!writeFile(description, ppd(marginsPt, duplex))) {
        m_error = QStringLiteral("cannot write ") + description;
        return false;
    }
    // Placed after -p, -E enables the queue and makes it accept jobs; placed before, it would ask
    // for encryption instead.
    if (!run(QStringLiteral("lpadmin"),
            { QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                QStringLiteral("file://") + OutputFile(name), QStringLiteral("-P"), description }))
        return false;
    return !makeDefault || run(QStringLiteral("lpadmin"), { QStringLiteral("-d"), name });
}

// Makes an ordinary queue, then switches it to the policy named password in cupsd.conf; the two
// names must stay the same.
bool CupsScheduler::AddPasswordQueue(const QString &name, bool makeDefault)
{
    if (!m_loopback) {
        m_error = QStringLiteral("a password queue needs the loopback listener");
        return false;
    }
    return AddQueue(name, makeDefault)
        && run(QStringLiteral("lpadmin"),
            { QStringLiteral("-p"), name, QStringLiteral("-o"),
                QStringLiteral("printer-op-policy=password") });
}

bool CupsScheduler::SetQueueOption(const QString &name, const QString &option)
{
    return run(
        QStringLiteral("lpadmin"), { QStringLiteral("-p"), name, QStringLiteral("-o"), option });
}

bool CupsScheduler::RemoveQueue(const QString &name)
{
    return run(QStringLiteral("lpadmin"), { QStringLiteral("-x"), name });
}

// The queue stays visible but refuses new jobs, unlike a disabled one, which takes them and holds
// them.
bool CupsScheduler::RejectJobs(const QString &name)
{
    return run(QStringLiteral("cupsreject"), { name });
}

bool CupsScheduler::DisableQueue(const QString &name, const QString &reason)
{
    // The -r option needs a text after it, so it is left out when there is no reason.
    return run(QStringLiteral("cupsdisable"),
        reason.isEmpty() ? QStringList { name }
                         : QStringList { QStringLiteral("-r"), reason, name });
}

// Asks for the jobs of all queues and all users, then makes one more request per job for its
// sides, which the job list does not carry. A failed query gives a count of -1, so the loop does
// not run.
QList<CupsScheduler::Job> CupsScheduler::Jobs()
{
    QList<Job> result;
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        Job job;
        job.id = jobs[i].id;
        job.queue = QString::fromUtf8(jobs[i].dest);
        job.title = QString::fromUtf8(jobs[i].title);
        // IPP numbers the end states last: cancelled 7, aborted 8, completed 9. The comparison
        // therefore takes in all three and leaves out pending, held, processing and stopped jobs.
        job.finished = jobs[i].state >= IPP_JSTATE_CANCELED;
        job.completed = jobs[i].state == IPP_JSTATE_COMPLETED;
        job.sides = jobAttribute(job.id, "sides");
        result.append(job);
    }
    cupsFreeJobs(count, jobs);
    return result;
}

int CupsScheduler::JobCount()
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    if (count > 0)
        cupsFreeJobs(count, jobs);
    return count < 0 ? -1 : count;
}

// The number must match exactly, so one job too many fails the wait as surely as one too few. With
// a count of 0 an empty list passes at the first look, since all_of holds for no elements.
bool CupsScheduler::WaitForFinishedJobs(int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const QList<Job> jobs = Jobs();
        const bool finished
            = std::all_of(jobs.begin(), jobs.end(), [](const Job &job) { return job.finished; });
        if (jobs.size() == count && finished)
            return true;
        // Tested after the jobs were read, so they are looked at once even when the timeout is 0.
        if (deadline.hasExpired())
            return false;
        // Blocks the thread without processing Qt events, so nothing in the window moves on during
        // this wait.
        QThread::msleep(20);
    }
}

// Reports a failed query as text, with libcups' own reason, so the result can go straight into a
// test message.
QString CupsScheduler::JobsText()
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    if (count < 0)
        return QStringLiteral("the scheduler cannot be asked for its jobs: %1\n")
            .arg(QString::fromUtf8(cupsLastErrorString()));
    QString text = QStringLiteral("%1 job(s)\n").arg(count);
    // The number is filled in first, then queue and state by one call, so a percent sign in a
    // queue name is not taken for a marker.
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("job %1 on %2: %3\n")
                    .arg(jobs[i].id)
                    .arg(QString::fromUtf8(jobs[i].dest),
                        QString::fromUtf8(ippEnumString("job-state", jobs[i].state)));
    cupsFreeJobs(count, jobs);
    return text;
}

// Returns the last 2000 bytes, or the whole log if it is shorter. Empty before the first start or
// when the log cannot be read.
QString CupsScheduler::LogTail() const
{
    if (!m_dir)
        return {};
    QFile log(path(QStringLiteral("log/error_log")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = log.readAll();
    return QString::fromLocal8Bit(text.right(2000));
}

// Joins the error, access and page logs in that order. A log that cannot be opened adds nothing,
// and the result is raw bytes, so a search in it needs encoded text.
QByteArray CupsScheduler::Logs() const
{
    QByteArray all;
    if (!m_dir)
        return all;
    for (const char *name : { "log/error_log", "log/access_log", "log/page_log" }) {
        QFile log(path(QString::fromLatin1(name)));
        if (log.open(QIODevice::ReadOnly))
            all += log.readAll();
    }
    return all;
}
