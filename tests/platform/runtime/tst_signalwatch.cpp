// SPDX-License-Identifier: GPL-3.0-or-later
#include "signalwatch.h"

#include <QtTest>
#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

char g_file[4096];

void removeFile()
{
    ::unlink(g_file);
}

} // namespace

class tst_SignalWatch : public QObject {
    Q_OBJECT
private slots:
    void endingSignal_data();
    void endingSignal();
};

// What a run does, one letter a step: C registers the removal of a file, W starts a watch (a
// job held at the spooler), I ignores SIGTERM as a user may, t sends SIGTERM, m notes that the
// run went on, E ends the run of the caught signal.
void tst_SignalWatch::endingSignal_data()
{
    QTest::addColumn<QByteArray>("steps");
    QTest::addColumn<QByteArray>("wentOn"); // one "m" each time the run went on
    QTest::addColumn<int>("endedBy"); // the signal the run ended of, 0 for a plain exit
    QTest::addColumn<bool>("removed");

    QTest::newRow("a file") << QByteArray("Ctm") << QByteArray() << SIGTERM << true;
    QTest::newRow("a watch") << QByteArray("WtmE") << QByteArray("m") << SIGTERM << false;
    // Whichever comes first, neither takes the other's place.
    QTest::newRow("a file, then a watch")
        << QByteArray("CWtmE") << QByteArray("m") << SIGTERM << true;
    QTest::newRow("a watch, then a file")
        << QByteArray("WCtmE") << QByteArray("m") << SIGTERM << true;
    QTest::newRow("a second signal") << QByteArray("CWtmtm") << QByteArray("m") << SIGTERM << true;
    QTest::newRow("an ignored signal") << QByteArray("ICWtmE") << QByteArray("m") << 0 << false;
}

// Each run is a child process of its own, as the program is: it may die of the signal, and the
// handlers are installed once in its life.
void tst_SignalWatch::endingSignal()
{
    QFETCH(QByteArray, steps);
    QFETCH(QByteArray, wentOn);
    QFETCH(int, endedBy);
    QFETCH(bool, removed);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("planning.pdf.tmp"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    qstrncpy(g_file, QFile::encodeName(path).constData(), sizeof g_file);
    int marks[2];
    QVERIFY(::pipe(marks) == 0);

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(marks[0]);
        // The program starts with the default actions; the test's own crash handler goes.
        for (int s : { SIGINT, SIGTERM, SIGHUP })
            std::signal(s, SIG_DFL);
        std::optional<TSignalWatch> watch;
        for (const char step : steps) {
            switch (step) {
            case 'C':
                TSignalWatch::AddCleanup(removeFile);
                break;
            case 'W':
                watch.emplace();
                break;
            case 'I':
                std::signal(SIGTERM, SIG_IGN);
                break;
            case 't':
                std::raise(SIGTERM);
                break;
            case 'm': {
                [[maybe_unused]] const ssize_t written = ::write(marks[1], "m", 1);
                break;
            }
            case 'E':
                watch->EndOfCaughtSignal();
                break;
            }
        }
        ::_exit(0);
    }
    ::close(marks[1]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QByteArray marked(16, '\0');
    const ssize_t got = ::read(marks[0], marked.data(), marked.size());
    ::close(marks[0]);
    marked.resize(qMax<ssize_t>(got, 0));

    QCOMPARE(marked, wentOn);
    if (endedBy) {
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString::number(status)));
        QCOMPARE(WTERMSIG(status), endedBy);
    } else {
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
    QCOMPARE(!QFile::exists(path), removed);
}

QTEST_GUILESS_MAIN(tst_SignalWatch)
#include "tst_signalwatch.moc"
