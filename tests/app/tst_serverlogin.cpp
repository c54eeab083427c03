// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyring.h"
#include "serverlogin.h"
#include "serverpassworddialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// A keyring in memory, or one that does not answer.
class FakeKeyring : public TKeyring {
public:
    // Passing false makes Lookup fail with an error text, which is how a test plays a desktop with
    // no keyring.
    explicit FakeKeyring(bool answers) : TKeyring(QStringLiteral("test")), answers(answers) { }
    // The user argument is ignored: entries are found by server and realm alone. A missing entry
    // and a silent keyring both give nullopt, but only the silent one sets the error text.
    std::optional<TKeyringLogin> Lookup(
        const QString &server, const QString &realm, const QString &, QString *error) override
    {
        // Counted before the check below, so lookups that get no answer count too.
        ++lookups;
        if (!answers) {
            *error = QStringLiteral("aucun trousseau ne répond sur le bus de session");
            return std::nullopt;
        }
        error->clear();
        // For a key that is not there, value() gives a default-constructed optional, that is
        // nullopt.
        return kept.value(server + '|' + realm);
    }
    // Keeps the label as well as the login, so that a test can check the text that goes with the
    // entry.
    bool Store(const QString &server, const QString &realm, const TKeyringLogin &login,
        const QString &label, QString *error) override
    {
        error->clear();
        kept[server + '|' + realm] = login;
        lastLabel = label;
        return true;
    }
    // Reports success and leaves the kept entries as they are.
    bool Clear(const QString &, const QString &, const QString &, QString *) override
    {
        return true;
    }

    bool answers;
    int lookups = 0;
    QHash<QString, std::optional<TKeyringLogin>> kept;
    QString lastLabel;
};

const QUrl address(QStringLiteral("https://cabinet.example/dav/agenda/"));
const QString realm = QStringLiteral("Agenda du cabinet");

} // namespace

// Each test builds its own provider, so no login passes from one test to another. The dialog count
// does, since all the slots run on one object.
class tst_ServerLogin : public QObject {
    Q_OBJECT
private slots:
    void dialogFromReadingThread();
    void cancelGivesNothing();
    void askedOncePerServerAndRealm();
    void refusedLoginAskedAgain();
    void keyringFirst();
    void rememberedOnceAccepted();
    void noKeyringGreysRemember();
    void batchFromNetrc_data();
    void batchFromNetrc();

private:
    // Calls the provider on a thread of its own, as the calendar's reading thread does, and
    // answers each dialog it shows with `answer` (which gets the dialog; false: "Annuler").
    std::optional<TServerLogin> login(const TServerLoginProvider &provider, const QUrl &url,
        const QString &realmName, bool retry,
        const std::function<bool(TServerPasswordDialog *)> &answer = {});
    // Raised by login() for each dialog it answers and never reset there: a test that compares it
    // sets it to 0 first.
    int m_dialogs = 0;
};

// The provider runs on the new thread while this one keeps serving events, because widgets can
// only live on the GUI thread. Blocking here at once would leave the dialog with nothing to show
// it or answer it.
std::optional<TServerLogin> tst_ServerLogin::login(const TServerLoginProvider &provider,
    const QUrl &url, const QString &realmName, bool retry,
    const std::function<bool(TServerPasswordDialog *)> &answer)
{
    // Written by the thread and read only after wait() returns, so it needs no lock.
    std::optional<TServerLogin> result;
    QThread *thread = QThread::create([&] { result = provider(url, realmName, retry); });
    // The dialog runs its own event loop: it is answered from a timer, which that loop serves.
    QTimer answering;
    // Each tick looks for a visible modal login dialog and does nothing if there is none yet. An
    // empty answer counts as a cancel, so a test that expects no question can leave it out: an
    // unexpected dialog is closed and shows in m_dialogs.
    connect(&answering, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<TServerPasswordDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        ++m_dialogs;
        if (answer && answer(dialog))
            dialog->OkButton->click();
        else
            dialog->CancelButton->click();
    });
    answering.start(10);
    thread->start();
    QElapsedTimer waited;
    waited.start();
    // Events are served in slices of at most 10 ms, so the end of the thread is noticed soon after
    // it comes.
    while (!thread->isFinished() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The thread must have ended before it is deleted, since destroying a running QThread aborts
    // the program.
    thread->wait();
    delete thread;
    return result;
}

// Fills the dialog with a user and password.
std::function<bool(TServerPasswordDialog *)> typing(
    const QString &user, const QString &password, bool remember = false)
{
    // Captured by copy, because the function is called after the parameters of typing() are gone.
    return [=](TServerPasswordDialog *dialog) {
        dialog->User->setText(user);
        dialog->Password->setText(password);
        dialog->Remember->setChecked(remember);
        return true;
    };
}

// The address carries a user, "anne@", which must reach the dialog's user field but stay out of
// the server name in the message.
void tst_ServerLogin::dialogFromReadingThread()
{
    TWindowServerLogin logins(std::make_shared<FakeKeyring>(true));
    QString message;
    QString proposed;
    bool masked = false;
    QStringList names;
    bool remember = false;
    const std::optional<TServerLogin> got
        = login(logins.Provider(), QUrl(QStringLiteral("https://anne@cabinet.example/dav/")), realm,
            false, [&](TServerPasswordDialog *dialog) {
                // Copied out here and checked after login() returns: the dialog is only there
                // during the call, and QVERIFY cannot return from a lambda that gives a bool.
                message = dialog->Message->text();
                proposed = dialog->User->text();
                masked = dialog->Password->echoMode() == QLineEdit::Password;
                names = QStringList { dialog->User->accessibleName(),
                    dialog->Password->accessibleName() };
                remember = dialog->Remember->isEnabled();
                // The user field is left alone, so the "anne" in the result can only come from the
                // one proposed.
                dialog->Password->setText(QStringLiteral("s3cret"));
                return true;
            });
    QVERIFY(got);
    QCOMPARE(got->user, QStringLiteral("anne"));
    QCOMPARE(got->password, QStringLiteral("s3cret"));
    QVERIFY2(message.contains(QStringLiteral("«\u00a0https://cabinet.example\u00a0»")),
        qPrintable(message));
    QVERIFY2(message.contains(realm), qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("refusé")));
    QCOMPARE(proposed, QStringLiteral("anne"));
    QVERIFY(masked);
    QCOMPARE(names, QStringList({ "Utilisateur", "Mot de passe" }));
    QVERIFY(remember);
}

// The count goes from 1 to 2, which shows that a cancel is not remembered as an answer.
void tst_ServerLogin::cancelGivesNothing()
{
    TWindowServerLogin logins(std::make_shared<FakeKeyring>(true));
    m_dialogs = 0;
    QVERIFY(!login(logins.Provider(), address, realm, false));
    QCOMPARE(m_dialogs, 1);
    // Nothing was given: the next read asks again.
    QVERIFY(login(logins.Provider(), address, realm, false, typing("anne", "s3cret")));
    QCOMPARE(m_dialogs, 2);
}

void tst_ServerLogin::askedOncePerServerAndRealm()
{
    TWindowServerLogin logins(std::make_shared<FakeKeyring>(true));
    const TServerLoginProvider provider = logins.Provider();
    m_dialogs = 0;
    QVERIFY(login(provider, address, realm, false, typing("anne", "1")));
    QCOMPARE(m_dialogs, 1);
    // Same server and realm, another collection on it: no question.
    std::optional<TServerLogin> again = login(
        provider, QUrl(QStringLiteral("https://CABINET.example:443/dav/autre/")), realm, false);
    QCOMPARE(m_dialogs, 1);
    QVERIFY(again);
    QCOMPARE(again->password, QStringLiteral("1"));
    // Another realm, another port, another host: each asked.
    QVERIFY(login(provider, address, QStringLiteral("Autre"), false, typing("anne", "2")));
    QVERIFY(login(provider, QUrl(QStringLiteral("https://cabinet.example:8443/dav/")), realm, false,
        typing("anne", "3")));
    QVERIFY(login(provider, QUrl(QStringLiteral("https://autre.example/dav/")), realm, false,
        typing("anne", "4")));
    QCOMPARE(m_dialogs, 4);
    // The three logins typed since then have not replaced the first: its password is still "1",
    // and the count stays at 4.
    QCOMPARE(login(provider, address, realm, false)->password, QStringLiteral("1"));
    QCOMPARE(m_dialogs, 4);
}

// The retry flag tells the provider that the server refused the login it gave last. The kept one
// must then be dropped and the question asked again, with the user proposed but the password left
// empty.
void tst_ServerLogin::refusedLoginAskedAgain()
{
    TWindowServerLogin logins(std::make_shared<FakeKeyring>(true));
    const TServerLoginProvider provider = logins.Provider();
    QVERIFY(login(provider, address, realm, false, typing("anne", "faux")));
    QString message;
    QString proposed;
    QString password;
    const std::optional<TServerLogin> got
        = login(provider, address, realm, true, [&](TServerPasswordDialog *dialog) {
              message = dialog->Message->text();
              proposed = dialog->User->text();
              password = dialog->Password->text();
              dialog->Password->setText(QStringLiteral("juste"));
              return true;
          });
    QVERIFY2(message.startsWith(QStringLiteral("Mot de passe refusé")), qPrintable(message));
    QCOMPARE(proposed, QStringLiteral("anne"));
    QCOMPARE(password, QString());
    QCOMPARE(got->password, QStringLiteral("juste"));
    // Refused, then cancelled: the refused one is not given again.
    m_dialogs = 0;
    QVERIFY(!login(provider, address, realm, true));
    // Without the retry flag a login still in memory would be given silently. The second dialog
    // proves that the refused one is gone.
    QVERIFY(!login(provider, address, realm, false));
    QCOMPARE(m_dialogs, 2);
}

// The first call finds the login in the keyring and shows no dialog. The retry goes straight to
// the dialog, so the lookups stay at 1.
void tst_ServerLogin::keyringFirst()
{
    auto keyring = std::make_shared<FakeKeyring>(true);
    keyring->kept[LoginServer(address) + '|' + realm] = TKeyringLogin { "anne", "gardé" };
    TWindowServerLogin logins(keyring);
    m_dialogs = 0;
    std::optional<TServerLogin> got = login(logins.Provider(), address, realm, false);
    QCOMPARE(m_dialogs, 0);
    QCOMPARE(got->user, QStringLiteral("anne"));
    QCOMPARE(got->password, QStringLiteral("gardé"));
    // The kept password refused: the dialog, not the keyring again.
    got = login(logins.Provider(), address, realm, true, typing("anne", "nouveau"));
    QCOMPARE(m_dialogs, 1);
    QCOMPARE(keyring->lookups, 1);
    QCOMPARE(got->password, QStringLiteral("nouveau"));
}

// Ticking the box stores nothing by itself. The login goes to the keyring when the function from
// Accepted() is called with the same address, realm and login.
void tst_ServerLogin::rememberedOnceAccepted()
{
    auto keyring = std::make_shared<FakeKeyring>(true);
    TWindowServerLogin logins(keyring);
    const QString key = LoginServer(address) + '|' + realm;
    // Pins the form of the server part of the key: scheme, host and port, with the default port
    // written out and the path left off.
    QCOMPARE(LoginServer(address), QStringLiteral("https://cabinet.example:443"));

    const std::optional<TServerLogin> kept
        = login(logins.Provider(), address, realm, false, typing("anne", "s3cret", true));
    QVERIFY(!keyring->kept.contains(key)); // not before the server took it
    logins.Accepted()(address, realm, *kept);
    QCOMPARE(keyring->kept.value(key)->password, QStringLiteral("s3cret"));
    QCOMPARE(keyring->lastLabel, QStringLiteral("Tempadix\u00a0: calendrier sur cabinet.example"));

    // Not asked to remember: accepted, and still not kept.
    const QUrl other(QStringLiteral("https://autre.example/"));
    const std::optional<TServerLogin> notKept
        = login(logins.Provider(), other, realm, false, typing("anne", "autre", false));
    logins.Accepted()(other, realm, *notKept);
    QVERIFY(!keyring->kept.contains(LoginServer(other) + '|' + realm));
}

// The box is greyed and its tooltip says why, yet the login typed still serves the next call.
void tst_ServerLogin::noKeyringGreysRemember()
{
    TWindowServerLogin logins(std::make_shared<FakeKeyring>(false));
    bool enabled = true;
    QString tip;
    const std::optional<TServerLogin> got
        = login(logins.Provider(), address, realm, false, [&](TServerPasswordDialog *dialog) {
              enabled = dialog->Remember->isEnabled();
              tip = dialog->Remember->toolTip();
              // setChecked() works on a disabled box too, so the login is also tried with the box
              // ticked.
              return typing("anne", "s3cret", true)(dialog);
          });
    QVERIFY(!enabled);
    QVERIFY(tip.contains(QLatin1String("Aucun trousseau")));
    // Kept in memory for the process all the same.
    m_dialogs = 0;
    QCOMPARE(login(logins.Provider(), address, realm, false)->password, QStringLiteral("s3cret"));
    QCOMPARE(m_dialogs, 0);
}

void tst_ServerLogin::batchFromNetrc_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("retry");
    QTest::addColumn<QString>("user"); // empty: no login
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("warned");

    const QString plain = QStringLiteral("https://cabinet.example/dav/");
    // Both anne's and bob's entries match this host. With no user in the address the first one in
    // the file is taken.
    QTest::newRow("machine's entry") << 0600 << plain << false << "anne"
                                     << "1" << false;
    // The user in the address picks the entry: bob's is taken although anne's comes first.
    QTest::newRow("the address's user")
        << 0600 << "https://bob@cabinet.example/dav/" << false << "bob"
        << "2" << false;
    // There is no falling back on another user's entry for the same machine.
    QTest::newRow("the address's user has no entry")
        << 0600 << "https://claire@cabinet.example/" << false << ""
        << "" << false;
    QTest::newRow("no entry") << 0600 << "https://ailleurs.example/" << false << ""
                              << "" << false;
    QTest::newRow("refused: not given twice") << 0600 << plain << true << ""
                                              << "" << false;
    QTest::newRow("group-readable file") << 0640 << plain << false << ""
                                         << "" << true;
}

// No dialog is involved here, so the provider is called directly on the test's thread.
void tst_ServerLogin::batchFromNetrc()
{
    QFETCH(int, mode);
    QFETCH(QString, url);
    QFETCH(bool, retry);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, warned);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".netrc"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("machine cabinet.example login anne password 1\n"
               "machine cabinet.example login bob password 2\n"
               "machine autre.example password 3\n");
    file.close();
    // The permissions of a newly created file depend on the umask, so the mode under test is set
    // explicitly.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);

    QStringList warnings;
    const TServerLoginProvider provider
        = BatchServerLogin([&warnings](const QString &text) { warnings << text; }, path);
    // The same provider is asked twice and must answer alike. With mode 0640 both rounds give no
    // login, but the warnings end at 1, not 2.
    for (int round = 0; round < 2; ++round) {
        const std::optional<TServerLogin> got = provider(QUrl(url), realm, retry);
        QCOMPARE(got.has_value(), !user.isEmpty());
        if (got) {
            QCOMPARE(got->user, user);
            QCOMPARE(got->password, password);
        }
    }
    // Said once however many calendars ask, and never with a password.
    QCOMPARE(warnings.size(), warned ? 1 : 0);
    if (warned) {
        QVERIFY2(warnings[0].contains(path), qPrintable(warnings[0]));
        QVERIFY(!warnings[0].contains(QLatin1String("password")));
    }
}

// Creates the application object that the dialogs need, then runs the test slots in the order they
// are declared.
QTEST_MAIN(tst_ServerLogin)
#include "tst_serverlogin.moc"
