// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <utility>

// A CUPS scheduler of the test's own: its own configuration folder and socket, no network,
// queues whose device is a file that the test reads back. While it exists CUPS_SERVER points
// at its socket, so the machine's printers and default are never seen nor touched.
class CupsScheduler {
public:
    struct Job {
        int id = 0;
        QString queue;
        QString title;
        bool finished = false; // completed, cancelled or aborted
        bool completed = false;
        QString sides; // as the job was created: "one-sided", "two-sided-long-edge"...; empty
                       // when the job did not ask
    };

    // With a loopback listener, clients reach the scheduler over TCP on 127.0.0.1 (a port it
    // picks), where queues that ask for a password do ask: its own socket would let root in.
    explicit CupsScheduler(bool loopback = false);
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler &) = delete;
    CupsScheduler &operator=(const CupsScheduler &) = delete;

    // Why no scheduler can run here (it needs root and cupsd), or empty when one can.
    static QString Unavailable();
    // True when a scheduler can run; otherwise records why in the current test, as a failure
    // under CI (root with everything installed, where it is a fault) and as a skip elsewhere.
    static bool CanRun();

    // Starts the scheduler, or starts it again with the queues it had, and waits until it
    // answers; false with Error() otherwise.
    bool Start();
    // Stops it; the socket path stays in CUPS_SERVER, so clients find nobody there.
    void Stop();
    QString Error() const { return m_error; }
    // Stops it answering (SIGSTOP) without closing anything, and lets it go on.
    bool Pause();
    bool Resume();

    // Adds an A4 colour queue whose output lands in OutputFile(name); hardware margins are
    // given in points (left, top, right, bottom). A duplex queue can print two-sided.
    bool AddQueue(const QString &name, bool makeDefault, const QMarginsF &marginsPt = {},
        bool duplex = false);
    // Adds a queue as AddQueue does whose jobs need the password of a system account (Basic
    // authentication, checked by the system); needs the loopback listener.
    bool AddPasswordQueue(const QString &name, bool makeDefault);
    // Sets one of the queue's defaults as an administrator would (lpadmin -o NAME=VALUE).
    bool SetQueueOption(const QString &name, const QString &option);
    bool RemoveQueue(const QString &name);
    bool RejectJobs(const QString &name);
    // Stops the queue as an administrator does (cupsdisable), with the reason given if any: it
    // still takes jobs, and prints none.
    bool DisableQueue(const QString &name, const QString &reason = {});
    QString OutputFile(const QString &name) const;

    // Every job the scheduler knows of, finished or not; empty when it cannot be asked.
    QList<Job> Jobs();
    // How many jobs it knows of, or -1 when it cannot be asked.
    int JobCount();
    // Waits, within timeoutMs, until the scheduler knows count jobs and all are finished.
    bool WaitForFinishedJobs(int count, int timeoutMs);
    // Every job and its state, one a line, to explain a wait that failed.
    QString JobsText();

    // The end of the scheduler's error log, to explain a failure.
    QString LogTail() const;
    // Everything the scheduler logged: errors and requests.
    QByteArray Logs() const;

private:
    bool run(const QString &program, const QStringList &arguments);
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString socket() const { return path(QStringLiteral("cups.sock")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_cupsd;
    const bool m_loopback;
    quint16 m_port = 0;
    QString m_error;
    // The client's settings as they were before, put back on destruction.
    QList<std::pair<const char *, std::optional<QByteArray>>> m_savedEnvironment;
};
