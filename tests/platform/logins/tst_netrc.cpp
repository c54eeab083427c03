// SPDX-License-Identifier: GPL-3.0-or-later
#include "netrc.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

// Tests the reading of logins from a .netrc file at two levels. find() gives text straight to
// FindNetrcLogin() and checks which entry is chosen for the host cabinet.example and how its words
// are read. refusal() puts a real file, folder or pipe at a path and checks that ReadNetrcLogin()
// either reads it or says in French why not. QtTest runs each _data slot first and then the test
// once per row, and no state passes between rows.
class tst_Netrc : public QObject {
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void refusal_data();
    void refusal();
};

void tst_Netrc::find_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("user"); // the user asked for, if any
    QTest::addColumn<bool>("found"); // for the host cabinet.example
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");

    QTest::newRow("machine") << QByteArray("machine cabinet.example login anne password s3cret\n")
                             << "" << true << "anne"
                             << "s3cret";
    QTest::newRow("host in another case")
        << QByteArray("machine Cabinet.EXAMPLE login anne password s3cret") << "" << true << "anne"
        << "s3cret";
    QTest::newRow("keywords in capitals")
        << QByteArray("MACHINE cabinet.example LOGIN anne PASSWORD s3cret") << "" << true << "anne"
        << "s3cret";
    // With no user asked for, the order in the file decides between entries for the same host.
    QTest::newRow("first machine wins") << QByteArray("machine cabinet.example login anne "
                                                      "password 1\n"
                                                      "machine cabinet.example login bob "
                                                      "password 2\n")
                                        << "" << true << "anne"
                                        << "1";
    // The host must match whole: neither a longer name that begins with it nor a shorter one that
    // ends it will do.
    QTest::newRow("another host's entry is not taken")
        << QByteArray("machine cabinet.example.org login anne password 1\n"
                      "machine example login bob password 2\n")
        << "" << false << ""
        << "";
    QTest::newRow("default for any other host")
        << QByteArray("machine ailleurs.example login anne password 1\n"
                      "default login invite password 2\n")
        << "" << true << "invite"
        << "2";
    // The default entry serves only when no machine entry fits, wherever it is written.
    QTest::newRow("default written first still comes last")
        << QByteArray("default login invite password 2\n"
                      "machine cabinet.example login anne password 1\n")
        << "" << true << "anne"
        << "1";
    QTest::newRow("user asked: only that user's entry")
        << QByteArray("machine cabinet.example login anne password 1\n"
                      "machine cabinet.example login bob password 2\n")
        << "bob" << true << "bob"
        << "2";
    // An entry that names no user, and a default for someone else, are both passed over: their
    // passwords may not be bob's.
    QTest::newRow("user asked: none of theirs")
        << QByteArray("machine cabinet.example login anne password 1\n"
                      "machine cabinet.example password 3\n"
                      "default login invite password 2\n")
        << "bob" << false << ""
        << "";
    // Still a login that was found, with an empty user, and so not the same as finding nothing.
    QTest::newRow("entry naming no user")
        << QByteArray("machine cabinet.example password s3cret") << "" << true << ""
        << "s3cret";
    QTest::newRow("quoted, with escapes")
        << QByteArray(R"(machine cabinet.example login "Anne Martin" password "a\"b\\c d\te\z")")
        << "" << true << "Anne Martin"
        << "a\"b\\c d\tez";
    QTest::newRow("non-ASCII") << QByteArray("machine cabinet.example login \xc3\xa9lise "
                                             "password \xc3\xa9t\xc3\xa9")
                               << "" << true << "élise"
                               << "été";
    // Line ends count as blanks, so an entry may run over several lines, with tabs, carriage
    // returns and empty lines between its words.
    QTest::newRow("tokens across lines")
        << QByteArray("machine\n  cabinet.example\nlogin\tanne\r\n\npassword\n s3cret\n") << ""
        << true << "anne"
        << "s3cret";
    // A # opens a comment only where a word would begin, so "p#ss" stays whole. A comment may
    // stand in the middle of an entry, which goes on with the next line.
    QTest::newRow("comments") << QByteArray("# machine cabinet.example login old password old\n"
                                            "machine cabinet.example login anne # password old\n"
                                            "password p#ss\n")
                              << "" << true << "anne"
                              << "p#ss";
    // A macro ends only at a truly empty line. The line of three blanks does not end it, so the
    // entry for macro2 is still macro text and anne's is the first one read.
    QTest::newRow("macdef skipped to the empty line")
        << QByteArray("macdef init\nmachine cabinet.example login macro password macro\n"
                      "   \n"
                      "machine cabinet.example login macro2 password macro2\n"
                      "\n"
                      "machine cabinet.example login anne password s3cret\n")
        << "" << true << "anne"
        << "s3cret";
    // The word after "account" is its value whatever it says: the first "login" is used up there,
    // and the second one is the keyword.
    QTest::newRow("account value is no keyword")
        << QByteArray("machine cabinet.example account login login anne password s3cret") << ""
        << true << "anne"
        << "s3cret";
    QTest::newRow("keyword as a value")
        << QByteArray("machine cabinet.example login machine password default") << "" << true
        << "machine"
        << "default";
    QTest::newRow("empty file") << QByteArray() << "" << false << ""
                                << "";
}

void tst_Netrc::find()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, user);
    QFETCH(bool, found);
    QFETCH(QString, login);
    QFETCH(QString, password);

    QString syntaxError;
    const std::optional<TNetrcLogin> result
        = FindNetrcLogin(text, QStringLiteral("cabinet.example"), user, &syntaxError);
    // Holds for the rows without a match too: finding no entry is not a syntax error.
    QCOMPARE(syntaxError, QString());
    QCOMPARE(result.has_value(), found);
    if (found) {
        QCOMPARE(result->user, login);
        QCOMPARE(result->password, password);
    }
}

// What stands at the path: "file" (with the content and mode), "none", "folder", "pipe",
// "someone else's" (a file of another user's, or a link to one).
void tst_Netrc::refusal_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reason"); // part of the refusal; empty: read
    QTest::addColumn<bool>("found");

    const QByteArray entry = "machine cabinet.example login anne password s3cret\n";
    QTest::newRow("private file") << "file" << entry << 0600 << "" << true;
    // The owner needs no right to write, as the file is only read.
    QTest::newRow("read-only for its owner") << "file" << entry << 0400 << "" << true;
    // Having no such file is usual, so it gives neither a login nor a refusal.
    QTest::newRow("no file") << "none" << QByteArray() << 0 << "" << false;
    // This row and the next two each add one right for the group or for others: to read, to write,
    // to execute. Each is enough to have the file refused.
    QTest::newRow("group-readable")
        << "file" << entry << 0640 << "d'autres utilisateurs que vous" << false;
    QTest::newRow("other-writable")
        << "file" << entry << 0602 << "d'autres utilisateurs que vous" << false;
    QTest::newRow("group-executable")
        << "file" << entry << 0610 << "d'autres utilisateurs que vous" << false;
    QTest::newRow("folder") << "folder" << QByteArray() << 0700
                            << "ce n'est pas un fichier ordinaire" << false;
    // Opening a pipe in the plain way to read it waits for a writer, and there is none here, so
    // this row would also show a read that hangs.
    QTest::newRow("named pipe") << "pipe" << QByteArray() << 0600
                                << "ce n'est pas un fichier ordinaire" << false;
    QTest::newRow("someone else's")
        << "someone else's" << entry << 0600 << "il appartient à un autre utilisateur" << false;
    // A good entry of 51 bytes comes first, then 1 MiB of line feeds. Only the size can have it
    // refused, and a reader that stopped at the limit would wrongly find the login.
    QTest::newRow("over 1 Mio") << "file" << entry + QByteArray(1024 * 1024, '\n') << 0600
                                << "il dépasse 1\u00a0Mio" << false;
    QTest::newRow("quote never closed")
        << "file" << QByteArray("machine cabinet.example\nlogin anne password \"s3cret\n") << 0600
        << "un guillemet n'est pas refermé à la ligne 2" << false;
}

void tst_Netrc::refusal()
{
    QFETCH(QString, what);
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(QString, reason);
    QFETCH(bool, found);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral(".netrc"));
    const QByteArray name = QFile::encodeName(path);
    // Someone else's file starts as a file like the others and changes owner further down. For
    // "none" no branch applies and the path stays empty.
    if (what == QLatin1String("file") || what == QLatin1String("someone else's")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Set after closing, because the umask takes part in the mode of a new file and because
        // one of mode 0400 could not be opened for writing by an ordinary user.
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (what == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(name.constData(), mode_t(mode)), 0);
    }
    if (what == QLatin1String("someone else's")) {
        // Root hands the file over to nobody; anyone else links to a file of root's.
        if (::geteuid() == 0) {
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
        } else {
            // A link cannot be made where a file stands, so the file just written goes first.
            QVERIFY(QFile::remove(path));
            // The link itself belongs to the user running the test, so the row passes only if the
            // owner of the file it leads to is looked at.
            QVERIFY(QFile::link(QStringLiteral("/etc/hostname"), path));
        }
    }

    const TNetrcAnswer answer = ReadNetrcLogin(path, QStringLiteral("cabinet.example"), QString());
    // Any text contains the empty string, so this checks nothing for rows that expect no refusal;
    // the else branch below asks for an empty one.
    QVERIFY2(answer.refusal.contains(reason), qPrintable(answer.refusal));
    if (!reason.isEmpty()) {
        // The message must tell the user which file to mend, but never show the password, not even
        // when it sits on the faulty line.
        QVERIFY2(answer.refusal.contains(path), qPrintable(answer.refusal));
        QVERIFY(!answer.refusal.contains(QLatin1String("s3cret")));
    } else {
        QCOMPARE(answer.refusal, QString());
    }
    // Checked for refused files too: a refusal must not come with a login.
    QCOMPARE(answer.login.has_value(), found);
    if (found)
        QCOMPARE(answer.login->password, QStringLiteral("s3cret"));
}

QTEST_GUILESS_MAIN(tst_Netrc)
#include "tst_netrc.moc"
