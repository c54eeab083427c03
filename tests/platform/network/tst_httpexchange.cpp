// SPDX-License-Identifier: GPL-3.0-or-later
#include "httpexchange.h"
#include "localserver.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

// Checks HttpExchange against a server on this machine: the failure class, the reason, the status,
// the address reached and the body of the THttpAnswer it returns. initTestCase starts the server
// first, and the tests build their addresses from its port, so they depend on that start. Failures
// and logins come from tables, each filled by the _data slot of the test that fetches it. Every
// exchange runs on a std::thread, and its results are read after the join. The metatype lets a
// Failure be a column of such a table.
Q_DECLARE_METATYPE(THttpAnswer::Failure)

namespace {

// The exchange as its callers make it: on a thread of their own.
THttpAnswer exchangeOnThread(const THttpRequest &request, const THttpOptions &options = {})
{
    THttpAnswer answer;
    // Capturing by reference is sound because the join below comes before anything captured goes
    // out of scope.
    std::thread thread([&] { answer = HttpExchange(request, options); });
    thread.join();
    return answer;
}

} // namespace

class TestHttpExchange : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void failure_data();
    void failure();
    void relativeRedirect();
    void login_data();
    void login();
    void cancelled();

private:
    QUrl address(const QString &path) const
    {
        // The port goes in first and the path last, so a percent sign in a path is not taken for a
        // marker.
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.Port()).arg(path));
    }

    // Declared before the server, hence destroyed after it: the folder holding the served file
    // outlives the server.
    QTemporaryDir m_dir;
    LocalServer m_server;
};

void TestHttpExchange::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile ics(m_dir.filePath(QStringLiteral("feed.ics")));
    QVERIFY(ics.open(QIODevice::WriteOnly));
    ics.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n");
    // Closing flushes the buffered bytes, so the file is whole when the server gets its name.
    ics.close();
    QVERIFY2(m_server.StartCalendarServer({ QStringLiteral("--ics"), ics.fileName() }),
        qPrintable(m_server.Error()));
}

// Each way an exchange fails, and the class its caller acts on: an unreachable server lets a
// copy stand in, the others do not.
void TestHttpExchange::failure_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<THttpAnswer::Failure>("failure");
    // A fragment the reason must contain, not the whole message.
    QTest::addColumn<QString>("reason");

    // The port is known here because QtTest runs initTestCase before it asks for a test's rows.
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(m_server.Port());
    using F = THttpAnswer::Failure;
    QTest::newRow("5xx") << base + "error500" << F::Unreachable << "« 500";
    QTest::newRow("refused") << QStringLiteral("http://127.0.0.1:%1/").arg(LocalServer::FreePort())
                             << F::Unreachable << "refusée";
    // The reason tells the two slow cases apart: 10 seconds without headers, 30 for an answer that
    // trickles in.
    QTest::newRow("no headers") << base + "silent" << F::Unreachable << "en 10 secondes";
    QTest::newRow("answer too slow") << base + "trickle" << F::Unreachable << "30 secondes";
    QTest::newRow("announced too large") << base + "huge-length" << F::Other << "20 Mio";
    QTest::newRow("streamed too large") << base + "huge-stream" << F::Other << "20 Mio";
    QTest::newRow("redirect loop") << base + "loop" << F::Other << "plus de 5 fois";
    QTest::newRow("4xx") << base + "nowhere" << F::Other << "« 404";
    QTest::newRow("login wanted, none")
        << base + "private.ics" << F::LoginRefused << "demande un identifiant";
    QTest::newRow("not http") << "ftp://127.0.0.1/x.ics" << F::Other << "ni par http";
}

void TestHttpExchange::failure()
{
    QFETCH(QString, url);
    QFETCH(THttpAnswer::Failure, failure);
    QFETCH(QString, reason);
    const THttpAnswer answer = exchangeOnThread({ "GET", QUrl(url), {}, {} });
    QCOMPARE(answer.failure, failure);
    QVERIFY2(answer.reason.contains(reason), qPrintable(answer.reason));
    // Checked on failures too: what arrived before a stream was given up must also keep to the
    // limit.
    QVERIFY(answer.body.size() <= HttpLimits::MaxBody);
}

void TestHttpExchange::relativeRedirect()
{
    const THttpAnswer answer
        = exchangeOnThread({ "GET", address(QStringLiteral("moved")), {}, {} });
    QCOMPARE(answer.failure, THttpAnswer::Failure::None);
    QCOMPARE(answer.status, 200);
    // The answer carries the address finally reached, not the one asked for, and the status of
    // that last answer.
    QCOMPARE(answer.url, address(QStringLiteral("feed.ics")));
    QVERIFY(answer.body.startsWith("BEGIN:VCALENDAR"));
}

// The logins the callback gives in turn (empty: it gives none), and what the server made of
// them.
void TestHttpExchange::login_data()
{
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<bool>("knownRight");
    QTest::addColumn<int>("status");
    // The retry flag expected at each call of the login callback, so the list's length is also the
    // number of calls.
    QTest::addColumn<QList<bool>>("retries");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("right") << QStringList { "anne:secret" } << false << 200 << QList<bool> { false }
                           << true;
    QTest::newRow("wrong, then right") << QStringList { "anne:faux", "anne:secret" } << false << 200
                                       << QList<bool> { false, true } << true;
    // Four logins are ready but three calls are expected: "anne:d" would be used if the exchange
    // asked once more.
    QTest::newRow("always wrong") << QStringList { "anne:a", "anne:b", "anne:c", "anne:d" } << false
                                  << 401 << QList<bool> { false, true, true } << false;
    QTest::newRow("none to give") << QStringList { "" } << false << 401 << QList<bool> { false }
                                  << false;
    // An earlier exchange's login is given without asking.
    QTest::newRow("known") << QStringList {} << true << 200 << QList<bool> {} << false;
}

void TestHttpExchange::login()
{
    QFETCH(QStringList, given);
    QFETCH(bool, knownRight);
    QFETCH(int, status);
    QFETCH(QList<bool>, retries);
    QFETCH(bool, accepted);

    QList<bool> asked;
    QStringList realms;
    std::optional<TNetworkLogin> wasAccepted;
    std::optional<TNetworkLogin> known;
    if (knownRight)
        known = TNetworkLogin { QStringLiteral("anne"), QStringLiteral("secret") };
    THttpOptions options;
    // The exchange gets the optional itself and fills it: rows that start without a known login
    // must find the right password there afterwards.
    options.known = &known;
    options.login
        = [&](const QUrl &, const QString &realm, bool retry) -> std::optional<TNetworkLogin> {
        realms << realm;
        asked << retry;
        // The call is already counted in `asked`, so the second call reads given.at(1). The size
        // is tested first because at() needs a valid index.
        if (asked.size() > given.size() || given.at(asked.size() - 1).isEmpty())
            return std::nullopt;
        const QStringList parts = given.at(asked.size() - 1).split(QLatin1Char(':'));
        return TNetworkLogin { parts.at(0), parts.at(1) };
    };
    options.accepted
        = [&](const QUrl &, const QString &, const TNetworkLogin &login) { wasAccepted = login; };
    const THttpAnswer answer
        = exchangeOnThread({ "GET", address(QStringLiteral("private.ics")), {}, {} }, options);
    QCOMPARE(answer.status, status);
    QCOMPARE(asked, retries);
    for (const QString &realm : std::as_const(realms))
        QCOMPARE(realm, QStringLiteral("Agenda"));
    QCOMPARE(wasAccepted.has_value(), accepted);
    if (status == 200) {
        QCOMPARE(answer.failure, THttpAnswer::Failure::None);
        QVERIFY(known);
        QCOMPARE(known->password, QStringLiteral("secret"));
    } else {
        QCOMPARE(answer.failure, THttpAnswer::Failure::LoginRefused);
    }
    // No password in what a message may show.
    QVERIFY(!answer.reason.contains(QStringLiteral("secret")));
}

void TestHttpExchange::cancelled()
{
    // Atomic because this thread sets it while the exchange's thread reads it.
    std::atomic<bool> cancel = false;
    THttpOptions options;
    options.cancelled = [&cancel] { return cancel.load(); };
    THttpAnswer answer;
    std::thread thread([&] {
        answer = HttpExchange({ "GET", address(QStringLiteral("silent")), {}, {} }, options);
    });
    // Lets the exchange get as far as waiting for the silent server, well short of its 10 seconds,
    // so that the flag is what ends it.
    QTest::qWait(300);
    cancel = true;
    thread.join();
    QCOMPARE(answer.failure, THttpAnswer::Failure::Cancelled);
}

QTEST_GUILESS_MAIN(TestHttpExchange)
#include "tst_httpexchange.moc"
