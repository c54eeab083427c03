// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyring.h"

#include <QtTest>

// Run by tst_keyring.sh on a private session bus: with a keyring of its own there, or with
// TEMPADIX_TEST_KEYRING_FAULT naming what each call must say when none answers.
class tst_Keyring : public QObject {
    Q_OBJECT
private slots:
    void storeLookUpClear();
    void unanswered();
};

namespace {
const QString schema = QStringLiteral("org.tempadix.test.CalendarServer");
const QString server = QStringLiteral("https://cabinet.example:443");
const QString realm = QStringLiteral("Agenda du cabinet");
const QString label = QStringLiteral("Tempadix : calendrier sur cabinet.example");
} // namespace

void tst_Keyring::storeLookUpClear()
{
    if (qEnvironmentVariableIsEmpty("TEMPADIX_TEST_KEYRING"))
        QSKIP("no keyring of the test's own (gnome-keyring-daemon missing)");
    TKeyring keyring(schema);
    QString error;

    QVERIFY(!keyring.Lookup(server, realm, QString(), &error));
    QCOMPARE(error, QString());

    QVERIFY2(keyring.Store(server, realm, { "anne", "premier" }, label, &error), qPrintable(error));
    QVERIFY2(
        keyring.Store(server, realm, { "anne", "s3cret é" }, label, &error), qPrintable(error));
    QVERIFY2(keyring.Store(server, realm, { "bob", "autre" }, label, &error), qPrintable(error));

    // Stored again for the same user: the new password in place of the old.
    std::optional<TKeyringLogin> found = keyring.Lookup(server, realm, "anne", &error);
    QVERIFY2(found, qPrintable(error));
    QCOMPARE(found->user, QStringLiteral("anne"));
    QCOMPARE(found->password, QStringLiteral("s3cret é"));
    // Without a user: one of those kept, with its user.
    found = keyring.Lookup(server, realm, QString(), &error);
    QVERIFY2(found, qPrintable(error));
    QVERIFY(found->user == QLatin1String("anne") || found->user == QLatin1String("bob"));
    // Another realm, another port, another program's schema: nothing.
    QVERIFY(!keyring.Lookup(server, QStringLiteral("Autre"), "anne", &error));
    QVERIFY(!keyring.Lookup(QStringLiteral("https://cabinet.example:8443"), realm, "anne", &error));
    QVERIFY(!TKeyring(QStringLiteral("org.example.Other")).Lookup(server, realm, "anne", &error));
    QCOMPARE(error, QString());

    QVERIFY2(keyring.Clear(server, realm, "anne", &error), qPrintable(error));
    QVERIFY(!keyring.Lookup(server, realm, "anne", &error));
    QCOMPARE(error, QString());
    QVERIFY(keyring.Lookup(server, realm, "bob", &error));
    // Clearing what is not kept is no error.
    QVERIFY2(keyring.Clear(server, realm, "anne", &error), qPrintable(error));

    // From another thread, as the calendar's reading threads call.
    std::optional<TKeyringLogin> fromThread;
    QThread *thread
        = QThread::create([&] { fromThread = keyring.Lookup(server, realm, "bob", nullptr); });
    thread->start();
    QVERIFY(thread->wait(10000));
    delete thread;
    QVERIFY(fromThread);
    QCOMPARE(fromThread->password, QStringLiteral("autre"));
}

// Without a session bus, with one that has no keyring, or with a keyring that never answers:
// every call gives up at once or after its wait, and says why.
void tst_Keyring::unanswered()
{
    const QString fault = qEnvironmentVariable("TEMPADIX_TEST_KEYRING_FAULT");
    if (fault.isEmpty())
        QSKIP("run by tst_keyring.sh or with its environment");
    TKeyring keyring(schema, std::chrono::milliseconds(1500));
    QString error;
    QVERIFY(!keyring.Lookup(server, realm, "anne", &error));
    QVERIFY2(error.contains(fault), qPrintable(error));
    error.clear();
    QVERIFY(!keyring.Store(server, realm, { "anne", "s3cret" }, label, &error));
    QVERIFY2(error.contains(fault), qPrintable(error));
    error.clear();
    QVERIFY(!keyring.Clear(server, realm, "anne", &error));
    QVERIFY2(error.contains(fault), qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_Keyring)
#include "tst_keyring.moc"
