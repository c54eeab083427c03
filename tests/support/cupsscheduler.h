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
    };

    CupsScheduler();
    ~CupsScheduler();
    CupsScheduler(const CupsScheduler &) = delete;
    CupsScheduler &operator=(const CupsScheduler &) = delete;

    // Why no scheduler can run here (it needs root and cupsd), or empty when one can.
    static QString Unavailable();

    // Starts the scheduler, or starts it again with the queues it had, and waits until it
    // answers; false with Error() otherwise.
    bool Start();
    // Stops it; the socket path stays in CUPS_SERVER, so clients find nobody there.
    void Stop();
    QString Error() const { return m_error; }

    // Adds an A4 colour queue whose output lands in OutputFile(name); hardware margins are
    // given in points (left, top, right, bottom).
    bool AddQueue(const QString &name, bool makeDefault, const QMarginsF &marginsPt = {});
    bool RemoveQueue(const QString &name);
    bool RejectJobs(const QString &name);
    QString OutputFile(const QString &name) const;

    // Every job the scheduler knows of, finished or not; empty when it cannot be asked.
    QList<Job> Jobs();
    // How many jobs it knows of, or -1 when it cannot be asked.
    int JobCount();
    // Waits, within timeoutMs, until the scheduler knows count jobs and all are finished.
    bool WaitForFinishedJobs(int count, int timeoutMs);

    // The end of the scheduler's error log, to explain a failure.
    QString LogTail() const;

private:
    bool run(const QString &program, const QStringList &arguments);
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString socket() const { return path(QStringLiteral("cups.sock")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_cupsd;
    QString m_error;
    // The client's settings as they were before, put back on destruction.
    QList<std::pair<const char *, std::optional<QByteArray>>> m_savedEnvironment;
};
