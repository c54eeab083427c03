// SPDX-License-Identifier: GPL-3.0-or-later
#include "calendarsource.h"
#include "httpexchange.h"
#include "localserver.h"
#include "schoolholidays.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <thread>

namespace {

// The zone every source here is given. The feed's event at 09:00 UTC on 10 November is therefore
// expected at 10:00, Paris being one hour ahead in winter.
const QTimeZone paris("Europe/Paris");

// The readers run on a thread of their own, as they do in the program.
void onThread(const std::function<void()> &work)
{
    // The join comes before the return, so the work may capture the caller's locals by reference,
    // and what it wrote can be read afterwards without a lock.
    std::thread thread(work);
    thread.join();
}

// A week as "day: 9:00-10:00 Summary; [note]", the empty days left out.
QString shown(const TCalendarWeek &week)
{
    // Day 0 is the date the week was asked from, a Monday in these tests. A week without events
    // gives an empty string, which the tests compare against.
    QStringList days;
    for (int i = 0; i < 7; ++i) {
        QStringList parts;
        for (const TCalendarNote &note : week[i].notes)
            parts << QStringLiteral("[%1]").arg(note.summary);
        // Times are minutes since midnight: 570 gives 570 / 60 = 9 and 570 % 60 = 30, shown as
        // "9:30". The minutes are padded to two digits, the hours are not.
        for (const TCalendarBlock &block : week[i].blocks)
            parts << QStringLiteral("%1:%2-%3:%4 %5")
                         .arg(block.start / 60)
                         .arg(block.start % 60, 2, 10, QLatin1Char('0'))
                         .arg(block.end / 60)
                         .arg(block.end % 60, 2, 10, QLatin1Char('0'))
                         .arg(block.summary);
        if (!parts.isEmpty())
            days << QStringLiteral("%1: %2").arg(i).arg(parts.join(QStringLiteral("; ")));
    }
    return days.join(QStringLiteral(" | "));
}

// What one reading of a week gave, carried from the reader's thread back to the test's, where the
// comparisons are made.
struct Read {
    QString week;
    QString warning;
    QStringList notices;
};

Read readWeek(TCalendarSource &source, QDate first)
{
    Read read;
    // Week() is called first, because the notices and the warning are looked at for what that
    // reading ran into.
    onThread([&] {
        read.week = shown(source.Week(first));
        read.notices = source.Notices();
        read.warning = source.Warning();
    });
    return read;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure too, so a truncated fixture can't be mistaken for a
    // complete one.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One event given in UTC, with the CRLF line ends of iCalendar. The accent in the summary also
// checks that the bytes are read as UTF-8.
const QByteArray feedCalendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//FR\r\n"
                                "BEGIN:VEVENT\r\nUID:feed-1\r\nDTSTART:20261110T090000Z\r\n"
                                "DTEND:20261110T100000Z\r\nSUMMARY:Comité\r\nEND:VEVENT\r\n"
                                "END:VCALENDAR\r\n";

// Europe/Paris as calendar programs write it beside their events.
const QByteArray parisZone = "BEGIN:VTIMEZONE\r\nTZID:Europe/Paris\r\n"
                             "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\n"
                             "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                             "END:DAYLIGHT\r\nBEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\n"
                             "TZOFFSETTO:+0100\r\nDTSTART:19701025T030000\r\n"
                             "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
                             "END:VTIMEZONE\r\n";

QByteArray object(const QByteArray &events, bool zone = true)
{
    // The zone block goes in when the events name TZID=Europe/Paris; events in UTC do without it.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//FR\r\n" + (zone ? parisZone : "")
        + events + "END:VCALENDAR\r\n";
}

// Every file of the copies' folder is the user's alone, and none is named after the server.
void checkCopies(const QString &folder, const QStringList &absent)
{
    // A check that fails in here returns from this function alone: the test is marked as failed,
    // but its caller goes on with the next line.
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // st_mode also holds the file type, so the mask keeps the permission bits only. The folder is
    // for its owner alone (0700), and the files below likewise (0600).
    QCOMPARE(info.st_mode & 0777, mode_t(0700));
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    // With an empty folder the loop would check nothing and still pass, so at least one copy is
    // required.
    QVERIFY(!files.isEmpty());
    for (const QFileInfo &file : files) {
        QCOMPARE(::stat(QFile::encodeName(file.filePath()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));
        QVERIFY2(!file.fileName().contains(QStringLiteral("127")), qPrintable(file.fileName()));
        QFile f(file.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The texts are searched for in the raw bytes as UTF-8, in every copy, whatever the format
        // it is kept in.
        for (const QString &text : absent)
            QVERIFY2(!bytes.contains(text.toUtf8()), qPrintable(file.fileName() + " " + text));
    }
}

} // namespace

// Sources are opened against local servers and read on a second thread. initTestCase() starts two
// servers that the rows of warning() share. feedAndCopy() and caldav() start their own, because
// they stop them midway to see the copy used, and because they count requests in a log that must
// hold no others.
class TestRemoteCalendar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void feedAndCopy();
    void warning_data();
    void warning();
    void caldav();

private:
    // Holds the feed, the certificate and its key for both servers. It is declared before them and
    // so destroyed after them, which keeps the files in place as long as the servers exist.
    QTemporaryDir m_dir;
    LocalServer m_server; // on every interface, for the address that is not the loopback
    // Serves the same feed over TLS with the certificate made in initTestCase().
    LocalServer m_tls;
};

// A failure here makes Qt Test skip the other tests, so they can rely on both servers being up.
void TestRemoteCalendar::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("feed.ics")), feedCalendar));
    QVERIFY2(m_server.StartCalendarServer(
                 { QStringLiteral("--ics"), m_dir.filePath(QStringLiteral("feed.ics")),
                     QStringLiteral("--host"), QStringLiteral("0.0.0.0") }),
        qPrintable(m_server.Error()));
    // A certificate of its own, which no authority of the system vouches for.
    QProcess openssl;
    // -nodes leaves the key without a passphrase, so the server can load it with nobody to type
    // one. The certificate is signed with its own key, which is what the certificate rows of
    // warning() need.
    openssl.start(QStringLiteral("openssl"),
        { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
            QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
            QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
            QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("key.pem")),
            QStringLiteral("-out"), m_dir.filePath(QStringLiteral("cert.pem")) });
    // The wait also returns false when openssl could not be started, so a machine without it stops
    // here and not at the exit code.
    QVERIFY(openssl.waitForFinished(60'000));
    QCOMPARE(openssl.exitCode(), 0);
    QVERIFY2(m_tls.StartCalendarServer(
                 { QStringLiteral("--ics"), m_dir.filePath(QStringLiteral("feed.ics")),
                     QStringLiteral("--tls"), m_dir.filePath(QStringLiteral("cert.pem")),
                     m_dir.filePath(QStringLiteral("key.pem")) }),
        qPrintable(m_tls.Error()));
}

// A feed read, kept, asked again with its ETag and Last-Modified, and read from the copy when
// its server is gone.
void TestRemoteCalendar::feedAndCopy()
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.log"));
    LocalServer server;
    QVERIFY2(server.StartCalendarServer({ QStringLiteral("--ics"),
                 m_dir.filePath(QStringLiteral("feed.ics")), QStringLiteral("--log"), log }),
        qPrintable(server.Error()));
    const QString address = QStringLiteral("http://127.0.0.1:%1/feed.ics").arg(server.Port());
    TCalendarSourceOptions options;
    options.zone = paris;
    // The test does not create this folder; checkCopies() later looks at the permissions the
    // source gave it.
    options.cacheDir = dir.filePath(QStringLiteral("copies"));
    const QString expected = QStringLiteral("1: 10:00-11:00 Comité");

    // Each run opens a new source, so the second knows of the first only through the copy on disk.
    // That is where the ETag it sends must come from.
    for (int run = 0; run < 2; ++run) {
        const std::unique_ptr<TCalendarSource> source = OpenCalendarSource(address, options);
        QCOMPARE(source->Name(), address);
        const Read read = readWeek(*source, QDate(2026, 11, 9));
        QCOMPARE(read.week, expected);
        QCOMPARE(read.warning, QString());
        QCOMPARE(read.notices, QStringList());
        // Later weeks come from the same answer.
        QCOMPARE(readWeek(*source, QDate(2026, 11, 16)).week, QString());
    }
    checkCopies(options.cacheDir, {});

    // One question of the kind and one GET each time; the second GET conditional.
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<QJsonObject> requests;
    // The log holds one JSON object per line; the newline that ends the last line leaves an empty
    // piece, which is skipped.
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.isEmpty())
            requests << QJsonDocument::fromJson(line).object();
    QStringList methods;
    for (const QJsonObject &request : requests)
        methods << request.value(QStringLiteral("method")).toString();
    QCOMPARE(methods, QStringList({ "PROPFIND", "GET", "PROPFIND", "GET" }));
    // The GETs are at 1 and 3, each after its PROPFIND. The first has no copy to compare with and
    // so must not be conditional.
    const QJsonObject first = requests.at(1).value(QStringLiteral("headers")).toObject();
    const QJsonObject second = requests.at(3).value(QStringLiteral("headers")).toObject();
    QVERIFY(!first.contains(QStringLiteral("if-none-match")));
    // The quotation marks are part of an ETag, so they have to come back exactly as the server
    // gave them.
    QCOMPARE(
        second.value(QStringLiteral("if-none-match")).toString(), QStringLiteral("\"tempadix-1\""));
    QVERIFY(second.value(QStringLiteral("if-modified-since")).toString().endsWith("GMT"));

    // With the server stopped, a third source has just the copy. The week is still complete, so
    // this is told as a notice and not as a warning.
    server.Stop();
    const std::unique_ptr<TCalendarSource> source = OpenCalendarSource(address, options);
    const Read read = readWeek(*source, QDate(2026, 11, 9));
    QCOMPARE(read.week, expected);
    QCOMPARE(read.warning, QString());
    QCOMPARE(read.notices.size(), 1);
    const QString notice = read.notices.first();
    // The hour of the copy varies from run to run, so the sentence is checked up to it and after
    // it, but not the hour itself.
    QVERIFY2(
        notice.startsWith(QStringLiteral("Le calendrier «\u00a0%1\u00a0» est injoignable\u00a0: "
                                         "copie du %2 à ")
                              .arg(address, FrenchLongDate(QDate::currentDate()))),
        qPrintable(notice));
    QVERIFY(notice.endsWith(QStringLiteral(" utilisée.")));
}

// What is not read is said in a warning that names the address, with no event and no copy.
void TestRemoteCalendar::warning_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("password"); // the login callback's, none when empty
    QTest::addColumn<QString>("reason");

    const QString local = QStringLiteral("http://127.0.0.1:%1/").arg(m_server.Port());
    QTest::newRow("HTML page") << local + "html"
                               << ""
                               << "une page web";
    QTest::newRow("JSON") << local + "json"
                          << ""
                          << "JSON";
    QTest::newRow("empty") << local + "empty"
                           << ""
                           << "réponse vide";
    QTest::newRow("calendar cut short") << local + "cut.ics"
                                        << ""
                                        << "il s'arrête à la ligne 4 avant END:VEVENT";
    // Nothing is started on this port, so the connection is refused. The cache folder of each row
    // is new, which leaves no copy to fall back on.
    QTest::newRow("unreachable, no copy")
        << QStringLiteral("http://127.0.0.1:%1/agenda.ics").arg(LocalServer::FreePort()) << ""
        << "est injoignable\u00a0: la connexion a été refusée.";
    QTest::newRow("self-signed certificate")
        << QStringLiteral("https://127.0.0.1:%1/feed.ics").arg(m_tls.Port()) << ""
        << "son certificat est refusé (le certificat est signé par le serveur lui-même";
    QTest::newRow("webcals, self-signed")
        << QStringLiteral("webcals://127.0.0.1:%1/feed.ics").arg(m_tls.Port()) << ""
        << "son certificat est refusé";
    QTest::newRow("login refused") << local + "private.ics"
                                   << "faux"
                                   << "le serveur a refusé l'identifiant et le mot de passe";
    // An address of this machine other than the loopback, where the server also answers because it
    // listens on 0.0.0.0. The last one found is used; a machine without any, such as one off the
    // network, leaves the row out.
    QString outside;
    for (const QHostAddress &host : QNetworkInterface::allAddresses())
        if (host.protocol() == QAbstractSocket::IPv4Protocol && !host.isLoopback())
            outside = host.toString();
    if (!outside.isEmpty())
        QTest::newRow("password in clear text")
            << QStringLiteral("http://%1:%2/private.ics").arg(outside).arg(m_server.Port())
            << "secret"
            << "refuse d'envoyer un mot de passe en clair";
}

void TestRemoteCalendar::warning()
{
    QFETCH(QString, address);
    QFETCH(QString, password);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    TCalendarSourceOptions options;
    options.zone = paris;
    options.cacheDir = dir.path();
    // Counts how often a login is asked for. The row on clear text needs the count itself, not
    // only the message.
    int asked = 0;
    options.login = [&](const QUrl &, const QString &, bool) -> std::optional<TServerLogin> {
        ++asked;
        // A password is given once at most. When the server refuses it and the source asks again,
        // the answer is none, so the reading ends with a warning instead of looping.
        if (password.isEmpty() || asked > 1)
            return std::nullopt;
        return TServerLogin { QStringLiteral("anne"), password };
    };
    const std::unique_ptr<TCalendarSource> source = OpenCalendarSource(address, options);
    const Read read = readWeek(*source, QDate(2026, 11, 9));
    QCOMPARE(read.week, QString());
    QCOMPARE(read.notices, QStringList());
    const QString shown = address.startsWith(QStringLiteral("webcals"))
        ? QStringLiteral("https") + address.mid(7)
        : address;
    QVERIFY2(read.warning.startsWith(QStringLiteral("Le calendrier «\u00a0%1\u00a0» ").arg(shown)),
        qPrintable(read.warning));
    QVERIFY2(read.warning.contains(reason), qPrintable(read.warning));
    // The password of the clear text row must not leak into the text shown to the user.
    QVERIFY(!read.warning.contains(QStringLiteral("secret")));
    // The refusal comes before the question: nobody is asked for a password that would not be sent
    // anyway.
    if (reason.contains(QStringLiteral("en clair")))
        QCOMPARE(asked, 0);
    // A failed reading leaves no copy, which a later run could otherwise show as if it were the
    // calendar.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A CalDAV collection on Radicale: the events of a span asked at once with a time range, a
// recurring event and its moved occurrence, the copy when the server is gone, and a refused
// password that never falls back on the copy.
void TestRemoteCalendar::caldav()
{
    if (LocalServer::Radicale().isEmpty())
        QSKIP("Radicale n'est pas installé (paquet radicale)");
    QTemporaryDir dir;
    LocalServer server;
    QVERIFY2(server.StartRadicale(dir.path()), qPrintable(server.Error()));
    const quint16 port = server.Port();

    // The collection and its events, put as a calendar program puts them.
    const QString collection = QStringLiteral("http://127.0.0.1:%1/anne/agenda/").arg(port);
    // put keeps a pointer to this login, so it has to outlive every call of send().
    std::optional<TNetworkLogin> anne
        = TNetworkLogin { QStringLiteral("anne"), QStringLiteral("secret") };
    THttpOptions put;
    put.known = &anne;
    // Sends one request on a thread of its own and returns the HTTP status; 201 means that the
    // server created the resource.
    const auto send = [&](const QByteArray &verb, const QString &url, const QByteArray &body) {
        THttpAnswer answer;
        onThread([&] {
            answer = HttpExchange(
                { verb, QUrl(url), { { "Content-Type", "text/calendar; charset=utf-8" } }, body },
                put);
        });
        return answer.status;
    };
    // The collection has to exist before events can be put into it.
    QCOMPARE(send("MKCALENDAR", collection, {}), 201);
    // The meeting is weekly from Monday 2 November at 9:00, ten times. The second VEVENT has the
    // same UID, and its RECURRENCE-ID names the start it replaces: the occurrence of Monday the
    // 16th moves to Tuesday the 17th at 14:00. The week of the 16th must show the moved one alone.
    QCOMPARE(
        send("PUT", collection + "reunion.ics",
            object("BEGIN:VEVENT\r\nUID:reunion\r\nDTSTART;TZID=Europe/Paris:20261102T090000\r\n"
                   "DTEND;TZID=Europe/Paris:20261102T100000\r\nRRULE:FREQ=WEEKLY;COUNT=10\r\n"
                   "SUMMARY:Réunion\r\nEND:VEVENT\r\n"
                   "BEGIN:VEVENT\r\nUID:reunion\r\n"
                   "RECURRENCE-ID;TZID=Europe/Paris:20261116T090000\r\n"
                   "DTSTART;TZID=Europe/Paris:20261117T140000\r\n"
                   "DTEND;TZID=Europe/Paris:20261117T150000\r\n"
                   "SUMMARY:Réunion déplacée\r\nEND:VEVENT\r\n")),
        201);
    QCOMPARE(send("PUT", collection + "entretien.ics",
                 object("BEGIN:VEVENT\r\nUID:entretien\r\nDTSTART;TZID=Europe/Paris:20261111T"
                        "100000\r\nDTEND;TZID=Europe/Paris:20261111T110000\r\n"
                        "SUMMARY:Entretien\r\nEND:VEVENT\r\n")),
        201);
    // 08:00 UTC on 10 March 2027 is 9:00 in Paris, still on winter time. The event lies months
    // past the span asked for first, so it shows whether the time range is applied.
    QCOMPARE(send("PUT", collection + "lointain.ics",
                 object("BEGIN:VEVENT\r\nUID:lointain\r\nDTSTART:20270310T080000Z\r\n"
                        "DTEND:20270310T090000Z\r\nSUMMARY:Lointain\r\nEND:VEVENT\r\n",
                     false)),
        201);
    // What the setting up logged.
    const qsizetype before = server.Log().size();

    TCalendarSourceOptions options;
    options.zone = paris;
    options.cacheDir = dir.filePath(QStringLiteral("copies"));
    // Keeps the retry flag of each question, so the tests see both how many there were and which
    // followed a refusal.
    QList<bool> asked;
    QStringList accepted;
    QString password = QStringLiteral("secret");
    // The password is captured by reference: the second block changes it and uses the same
    // options. After two questions none is given, which stops a source that would ask without end.
    options.login = [&](const QUrl &, const QString &, bool retry) -> std::optional<TServerLogin> {
        asked << retry;
        if (asked.size() > 2)
            return std::nullopt;
        return TServerLogin { QStringLiteral("anne"), password };
    };
    options.accepted
        = [&](const QUrl &, const QString &, const TServerLogin &login) { accepted << login.user; };
    const QString week1 = QStringLiteral("0: 9:00-10:00 Réunion | 2: 10:00-11:00 Entretien");
    const QString week2 = QStringLiteral("1: 14:00-15:00 Réunion déplacée");
    {
        const std::unique_ptr<TCalendarSource> source = OpenCalendarSource(collection, options);
        // Announces both weeks before the first is read, so that one REPORT can fetch them
        // together; the counts below depend on it.
        onThread([&] { source->Expect(QDate(2026, 11, 9), QDate(2026, 11, 22)); });
        Read read = readWeek(*source, QDate(2026, 11, 9));
        QCOMPARE(read.week, week1);
        QCOMPARE(read.warning, QString());
        QCOMPARE(readWeek(*source, QDate(2026, 11, 16)).week, week2);
        // One login asked for the whole run, and kept.
        QCOMPARE(asked, QList<bool> { false });
        QCOMPARE(accepted, QStringList { "anne" });
        const QString log = server.Log().mid(before);
        // Each question is asked once without the login, which the server refuses, then with it.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("REPORT response status.*207"))), 1);
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("PROPFIND response status.*207"))), 1);
        // The events come inside the answer to the REPORT and are not fetched one by one.
        QVERIFY2(!log.contains(QStringLiteral("GET request")), qPrintable(log));
        // The time range left the far event out of the answer.
        checkCopies(options.cacheDir, { "Lointain", "secret" });
        // A week outside the span expected is asked for on its own.
        read = readWeek(*source, QDate(2027, 3, 8));
        QCOMPARE(read.week, QStringLiteral("2: 9:00-10:00 Lointain"));
        QCOMPARE(server.Log().mid(before).count(
                     QRegularExpression(QStringLiteral("REPORT response status.*207"))),
            2);
    }
    {
        // The copies of the first block are still in the folder. A refused login must not bring
        // them up: the week stays empty, with a warning and no notice.
        password = QStringLiteral("faux");
        asked.clear();
        const std::unique_ptr<TCalendarSource> source = OpenCalendarSource(collection, options);
        const Read read = readWeek(*source, QDate(2026, 11, 9));
        QCOMPARE(read.week, QString());
        QCOMPARE(read.notices, QStringList());
        QVERIFY2(read.warning.contains(QStringLiteral("a refusé l'identifiant")),
            qPrintable(read.warning));
        // A first question, then one marked as a retry after the refusal, and no third.
        QCOMPARE(asked, QList<bool>({ false, true }));
    }
    // The folder still holds what the right password fetched, and a new source must find it there
    // for the same span.
    server.Stop();
    const std::unique_ptr<TCalendarSource> source = OpenCalendarSource(collection, options);
    onThread([&] { source->Expect(QDate(2026, 11, 9), QDate(2026, 11, 22)); });
    const Read read = readWeek(*source, QDate(2026, 11, 16));
    QCOMPARE(read.week, week2);
    QCOMPARE(read.warning, QString());
    QCOMPARE(read.notices.size(), 1);
    QVERIFY2(read.notices.first().contains(QStringLiteral("est injoignable\u00a0: copie du %1 à ")
                                               .arg(FrenchLongDate(QDate::currentDate()))),
        qPrintable(read.notices.first()));
    // A week no copy holds.
    const Read missing = readWeek(*source, QDate(2026, 12, 7));
    QCOMPARE(missing.week, QString());
    QVERIFY2(missing.warning.contains(
                 QStringLiteral("est injoignable\u00a0: la connexion a été refusée")),
        qPrintable(missing.warning));
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestRemoteCalendar)
#include "tst_remotecalendar.moc"
