// SPDX-License-Identifier: GPL-3.0-or-later
#include "runningcopy.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <latch>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

// Tests that a later start of the program finds the copy already running on the same display and
// hands it a request to come forward. The socket between them is named after the environment, so
// init() gives each test row a runtime folder of its own and a plain X11 display, and tests that
// need other values set them before making a copy. FirstCopy claims the display on the test's
// thread; laterStartFindsACopy() then asks from a second thread while the first one serves events.
// What reaches the first copy gathers in FirstCopy::raises, which the tests wait for and compare.
Q_DECLARE_METATYPE(TRaiseRequest)

namespace {

// Shared by all the copies made here, so that only the runtime folder and the display can tell
// their claims apart.
const QString kName = QStringLiteral("Tempadix");

void setEnvironment(const char *name, const QByteArray &value)
{
    // Null and empty differ here: QByteArray() removes the variable, while QByteArray("") would
    // leave it set to nothing.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

void setDisplay(const QByteArray &wayland, const QByteArray &x11)
{
    // Both variables change together, so that neither the desktop running the test nor an earlier
    // call leaves one behind. setDisplay({}, ":0") gives a session with X11 alone.
    setEnvironment("WAYLAND_DISPLAY", wayland);
    setEnvironment("DISPLAY", x11);
}

// A copy that has claimed its display and records every request to come forward.
struct FirstCopy {
    TRunningCopy copy { kName };
    QList<TRaiseRequest> raises;
    // AskRunningCopy() gives true when another copy was found and false when this one took the
    // claim, hence the negation. Members are initialised in the order declared, so copy and raises
    // must stay above this line, which uses both. The handler keeps this, so a FirstCopy must not
    // be moved or copied.
    bool claimed = !copy.AskRunningCopy([this](const TRaiseRequest &r) { raises << r; });
};

// A later start, made from a thread of its own as from a process of its own, while this
// thread's event loop lets the first copy answer. Gives whether it found a running copy.
bool laterStartFindsACopy()
{
    bool found = false;
    const std::unique_ptr<QThread> later(QThread::create([&found] {
        TRunningCopy copy(kName);
        // The handler may be empty because this copy is destroyed as the thread's function ends.
        // If it found nobody it held the claim for that short while only.
        found = copy.AskRunningCopy({});
    }));
    later->start();
    // Waits in steps of 10 ms with events served between them. One long wait() would keep the
    // first copy, which lives on this thread, from answering.
    while (!later->wait(10))
        QCoreApplication::processEvents();
    // Read only once wait() has given true: the thread has ended by then, so nothing writes to
    // found any more.
    return found;
}

} // namespace

class tst_RunningCopy : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copiesStartedTogetherLeaveOneHolder();
    void aCopyStillStartingIsNotTakenOver();
    void laterStartHandsOverItsTokens_data();
    void laterStartHandsOverItsTokens();
    void claimIsScopedToTheDisplay_data();
    void claimIsScopedToTheDisplay();
    void hostileDisplayNamesStayInTheRuntimeFolder_data();
    void hostileDisplayNamesStayInTheRuntimeFolder();
    void whatIsLeftInPlaceOfTheSocketIsTakenOver_data();
    void whatIsLeftInPlaceOfTheSocketIsTakenOver();
    void malformedRequestsAreIgnored_data();
    void malformedRequestsAreIgnored();

private:
    // Takes the place of the user's runtime folder. Each row gets a new one, so a socket left by
    // one row cannot be found by the next.
    std::unique_ptr<QTemporaryDir> m_runtime;
};

void tst_RunningCopy::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    setDisplay({}, ":0");
}

// The tokens go too, or the requests of later tests would carry those of
// laterStartHandsOverItsTokens(). The copies are local to the test functions, so they are gone
// before their folder is removed.
void tst_RunningCopy::cleanup()
{
    qunsetenv("XDG_ACTIVATION_TOKEN");
    qunsetenv("DESKTOP_STARTUP_ID");
    m_runtime.reset();
}

void tst_RunningCopy::copiesStartedTogetherLeaveOneHolder()
{
    constexpr int kCopies = 4;
    // A race may come out right by luck, so it is run 20 times. Each round also needs the claim of
    // the round before to have been given up when its holder was destroyed, or it would count no
    // holder.
    for (int round = 0; round < 20; ++round) {
        // A latch serves once, so each round makes its own. This one lets the threads ask
        // together, after all four have built their copy.
        std::latch ready(kCopies);
        std::latch asked(kCopies);
        std::atomic<int> holders = 0;
        std::vector<std::unique_ptr<QThread>> copies;
        for (int i = 0; i < kCopies; ++i) {
            copies.emplace_back(QThread::create([&] {
                TRunningCopy copy(kName);
                // The holder runs no event loop here: the others give up waiting for its
                // answer at once, which does not change what they find.
                copy.SetTimeout(10);
                ready.arrive_and_wait();
                // False means that this copy took the claim. Two copies both told false would make
                // holders 2, and four all told true would leave it 0.
                if (!copy.AskRunningCopy({}))
                    ++holders;
                // Every copy stays until all have asked, as processes would.
                asked.arrive_and_wait();
            }));
            copies.back()->start();
        }
        // The threads use the latches and the counter of this round by reference, so all must have
        // ended before the round does.
        for (const auto &copy : copies)
            copy->wait();
        QCOMPARE(holders.load(), 1);
    }
}

void tst_RunningCopy::aCopyStillStartingIsNotTakenOver()
{
    FirstCopy first;
    QVERIFY(first.claimed);
    // This thread serves nothing meanwhile, as a first copy still building its window.
    bool found = false;
    const std::unique_ptr<QThread> later(QThread::create([&found] {
        TRunningCopy copy(kName);
        copy.SetTimeout(10);
        found = copy.AskRunningCopy({});
    }));
    later->start();
    // A plain wait on purpose, unlike laterStartFindsACopy(): no event is served, so the later
    // copy gets no answer within its 10 ms and must still report a running one.
    later->wait();
    QVERIFY(found);
    // The request waited in the socket for the first copy's event loop.
    QTRY_COMPARE(first.raises.size(), 1);
}

void tst_RunningCopy::laterStartHandsOverItsTokens_data()
{
    QTest::addColumn<QByteArray>("activationToken");
    QTest::addColumn<QByteArray>("startupId");
    QTest::addColumn<TRaiseRequest>("received");

    // The longest token that is passed on: 512 characters arrive whole, and the row with 513
    // arrives without its token.
    const QByteArray longest(512, 'k');
    QTest::newRow("both") << QByteArray("wl-7f3a:1") << QByteArray("kwin/tempadix/12-0-host_TIME42")
                          << TRaiseRequest { "wl-7f3a:1", "kwin/tempadix/12-0-host_TIME42" };
    QTest::newRow("none") << QByteArray() << QByteArray() << TRaiseRequest {};
    QTest::newRow("Wayland only") << QByteArray("abc") << QByteArray()
                                  << TRaiseRequest { "abc", {} };
    QTest::newRow("X11 only") << QByteArray() << QByteArray("id_TIME1")
                              << TRaiseRequest { {}, "id_TIME1" };
    QTest::newRow("longest token") << longest << QByteArray() << TRaiseRequest { longest, {} };
    // A token that cannot be passed on is left out by itself. The other one and the request still
    // arrive, here as an empty activation token and "id".
    QTest::newRow("too long, dropped")
        << QByteArray(513, 'k') << QByteArray("id") << TRaiseRequest { {}, "id" };
    QTest::newRow("blank, dropped")
        << QByteArray("a b") << QByteArray("id") << TRaiseRequest { {}, "id" };
    QTest::newRow("control character, dropped")
        << QByteArray("a") << QByteArray("id\x1b]0;x\x07") << TRaiseRequest { "a", {} };
    QTest::newRow("quote, dropped")
        << QByteArray("a") << QByteArray("id\"x") << TRaiseRequest { "a", {} };
    // A request is a single line, so a line feed inside a token would end it early and start a
    // second one with "raise".
    QTest::newRow("line feed, dropped")
        << QByteArray("a\nraise") << QByteArray("id") << TRaiseRequest { {}, "id" };
}

void tst_RunningCopy::laterStartHandsOverItsTokens()
{
    QFETCH(QByteArray, activationToken);
    QFETCH(QByteArray, startupId);
    QFETCH(TRaiseRequest, received);

    FirstCopy first;
    QVERIFY(first.claimed);
    // Set even when empty, so that what the test itself was launched with plays no part.
    qputenv("XDG_ACTIVATION_TOKEN", activationToken);
    qputenv("DESKTOP_STARTUP_ID", startupId);
    QVERIFY(laterStartFindsACopy());
    // The later start may be done before this thread has handled its request, so the test waits
    // for it to arrive.
    QTRY_COMPARE(first.raises.size(), 1);
    QCOMPARE(first.raises.first(), received);
}

void tst_RunningCopy::claimIsScopedToTheDisplay_data()
{
    QTest::addColumn<QByteArray>("firstWayland");
    QTest::addColumn<QByteArray>("firstX11");
    QTest::addColumn<QByteArray>("laterWayland");
    QTest::addColumn<QByteArray>("laterX11");
    QTest::addColumn<bool>("shared");

    const QByteArray none;
    QTest::newRow("same X display") << none << QByteArray(":0") << none << QByteArray(":0") << true;
    QTest::newRow("another X display")
        << none << QByteArray(":0") << none << QByteArray(":1") << false;
    // The screen number after the dot does not count: ":0" and ":0.1" are one display, so they
    // share one copy.
    QTest::newRow("another screen of the X display")
        << none << QByteArray(":0") << none << QByteArray(":0.1") << true;
    QTest::newRow("X display named with unix:")
        << none << QByteArray(":0") << none << QByteArray("unix:0") << true;
    QTest::newRow("same Wayland display") << QByteArray("wayland-0") << QByteArray(":1")
                                          << QByteArray("wayland-0") << QByteArray(":1") << true;
    // Where a Wayland display is named, it decides: the same ":1" on both sides does not make
    // these two sessions one.
    QTest::newRow("another Wayland display, same X name")
        << QByteArray("wayland-0") << QByteArray(":1") << QByteArray("wayland-1")
        << QByteArray(":1") << false;
    QTest::newRow("X session and Wayland session")
        << none << QByteArray(":0") << QByteArray("wayland-0") << QByteArray(":1") << false;
    QTest::newRow("no display") << none << none << none << none << true;
    // The code of "/" is 2f in hexadecimal, so writing it as "_2f" would turn "a/b" into "a_2fb".
    // The two names must still give two claims.
    QTest::newRow("names that would meet once made safe")
        << QByteArray("a/b") << none << QByteArray("a_2fb") << none << false;
    // The names differ only in character 201, so a name cut to its first characters would take
    // them for the same display.
    QTest::newRow("long names that share their start")
        << QByteArray(200, 'w') + "1" << none << QByteArray(200, 'w') + "2" << none << false;
}

void tst_RunningCopy::claimIsScopedToTheDisplay()
{
    QFETCH(QByteArray, firstWayland);
    QFETCH(QByteArray, firstX11);
    QFETCH(QByteArray, laterWayland);
    QFETCH(QByteArray, laterX11);
    QFETCH(bool, shared);

    setDisplay(firstWayland, firstX11);
    FirstCopy first;
    QVERIFY(first.claimed);
    setDisplay(laterWayland, laterX11);
    QCOMPARE(laterStartFindsACopy(), shared);
    // A start on another display must send nothing here, as it takes a claim of its own.
    QTRY_COMPARE(first.raises.size(), shared ? 1 : 0);
}

void tst_RunningCopy::hostileDisplayNamesStayInTheRuntimeFolder_data()
{
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("x11");

    QTest::newRow("parent folders") << QByteArray() << QByteArray("../../../etc/passwd");
    QTest::newRow("absolute path") << QByteArray("/tmp/evil") << QByteArray(":0");
    QTest::newRow("line feed and nul") << QByteArray("a\nb\0c", 5) << QByteArray();
    // Would be filled in, and the name spoilt, if the socket's name were built by repeated calls
    // of QString::arg().
    QTest::newRow("placeholders") << QByteArray("%1%2%3") << QByteArray();
    QTest::newRow("very long") << QByteArray(4000, '.') << QByteArray();
    QTest::newRow("non-ASCII") << QByteArray() << QByteArray("\xc3\xa9:0");
}

void tst_RunningCopy::hostileDisplayNamesStayInTheRuntimeFolder()
{
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, x11);

    setDisplay(wayland, x11);
    FirstCopy first;
    const QFileInfo socket(first.copy.SocketName());
    // A display name whose slashes or dots were taken as a path would change the folder found
    // here.
    QCOMPARE(socket.absolutePath(), QFileInfo(m_runtime->path()).absoluteFilePath());
    // The part after the number has no slash, blank or control character, and from 1 to 40
    // characters: no display at all still gives a name, and 4000 dots give a short one, since a
    // socket's path has little room.
    QVERIFY2(QRegularExpression(QStringLiteral("^tempadix-[0-9]+-[A-Za-z0-9_.-]{1,40}\\.socket$"))
                 .match(socket.fileName())
                 .hasMatch(),
        qPrintable(socket.fileName()));
    QVERIFY(first.claimed);
    QVERIFY(laterStartFindsACopy());
}

void tst_RunningCopy::whatIsLeftInPlaceOfTheSocketIsTakenOver_data()
{
    QTest::addColumn<QString>("left");

    QTest::newRow("socket of a copy that crashed") << QStringLiteral("stale socket");
    QTest::newRow("plain file") << QStringLiteral("file");
    QTest::newRow("listening socket of another user") << QStringLiteral("other user");
}

void tst_RunningCopy::whatIsLeftInPlaceOfTheSocketIsTakenOver()
{
    QFETCH(QString, left);

    // A copy made only to learn the path. It asks nothing, so it claims nothing, and it is gone at
    // the end of the line.
    const QString path = TRunningCopy(kName).SocketName();
    const QByteArray nativePath = QFile::encodeName(path);
    QLocalServer impostor;
    if (left == QLatin1String("stale socket")) {
        // Bound and closed without unlinking, as a killed copy leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Made by hand because QLocalServer removes its socket when it closes. bind() creates the
        // file and close() leaves it there with nobody listening.
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, nativePath.constData(), sizeof address.sun_path);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    } else if (left == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        if (::getuid() != 0)
            QSKIP("needs root to give a socket to another user");
        // The server listens until the test ends, so a connection could succeed: only the owner of
        // the socket tells that it is no copy of this user's.
        QVERIFY(impostor.listen(path));
        // The -1 leaves the group as it is; only the owner changes.
        QCOMPARE(::chown(nativePath.constData(), 65534, -1), 0);
    }
    QVERIFY(QFileInfo::exists(path));

    FirstCopy first;
    QVERIFY(first.claimed);
    QVERIFY(laterStartFindsACopy());
    QTRY_COMPARE(first.raises.size(), 1);
}

void tst_RunningCopy::malformedRequestsAreIgnored_data()
{
    QTest::addColumn<QByteArray>("message");

    // The proper form is "raise activation=... startup=..." and a line feed, with single blanks
    // and either value possibly empty. Each row departs from it in one way.
    QTest::newRow("another verb") << QByteArray("quit activation= startup=\n");
    QTest::newRow("missing field") << QByteArray("raise activation=\n");
    QTest::newRow("extra field") << QByteArray("raise activation= startup= more=\n");
    QTest::newRow("fields swapped") << QByteArray("raise startup= activation=\n");
    QTest::newRow("two blanks") << QByteArray("raise  activation= startup=\n");
    QTest::newRow("control character") << QByteArray("raise activation=a\x01 startup=\n");
    // QByteArrayLiteral takes the length from the literal, so the bytes after the nul are sent
    // too. A QByteArray made from a plain C string would stop at it.
    QTest::newRow("nul byte") << QByteArrayLiteral("raise activation=a\0b startup=\n");
    QTest::newRow("backslash") << QByteArray("raise activation= startup=a\\\"b\n");
    QTest::newRow("carriage return") << QByteArray("raise activation= startup=\r\n");
    QTest::newRow("line over the limit")
        << QByteArray("raise activation=") + QByteArray(2000, 'a') + " startup=\n";
    // No line feed ever comes, so the copy must give up on the length alone instead of waiting for
    // the end of the line.
    QTest::newRow("no line end, over the limit") << QByteArray(100000, 'a');
}

void tst_RunningCopy::malformedRequestsAreIgnored()
{
    QFETCH(QByteArray, message);

    FirstCopy first;
    QVERIFY(first.claimed);
    QLocalSocket peer;
    peer.connectToServer(first.copy.SocketName());
    QVERIFY(peer.waitForConnected(1000));
    peer.write(message);
    // The copy must close the connection itself, since the test never does. It must also send no
    // answer and raise nothing.
    QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(peer.readAll(), QByteArray());
    QVERIFY(first.raises.isEmpty());

    // The copy still serves a proper request after a bad one.
    QVERIFY(laterStartFindsACopy());
    QTRY_COMPARE(first.raises.size(), 1);
}

// Runs without a GUI application, so the made-up display names are never opened as displays.
QTEST_GUILESS_MAIN(tst_RunningCopy)
#include "tst_runningcopy.moc"
