// SPDX-License-Identifier: GPL-3.0-or-later
#include "serverlogin.h"

#include "keyring.h"
#include "sysutils.h"

#include <QHash>
#include <QPair>
#include <cstdio>
#include <mutex>

namespace {

// Overwrites the text where it lies, when no other copy shares it.
void wipe(QString &text)
{
    if (text.isDetached())
        text.fill(QChar(0));
    text.clear();
}

} // namespace

QString LoginServer(const QUrl &address)
{
    QString scheme = address.scheme().toLower();
    // The program reads webcal addresses over https, as calendar programs do.
    if (scheme == QLatin1String("webcal") || scheme == QLatin1String("webcals"))
        scheme = QStringLiteral("https");
    const int port = address.port(scheme == QLatin1String("https") ? 443 : 80);
    return QStringLiteral("%1://%2:%3").arg(scheme, address.host()).arg(port);
}

TServerLoginProvider BatchServerLogin(
    std::function<void(const QString &)> warn, const QString &netrcPath)
{
    struct State {
        std::function<void(const QString &)> warn;
        QString path;
        std::mutex lock;
        bool warned = false;
    };
    auto state = std::make_shared<State>();
    state->warn = warn ? std::move(warn) : [](const QString &text) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    };
    state->path = netrcPath;
    return [state](
               const QUrl &address, const QString &, bool retry) -> std::optional<TServerLogin> {
        // Nobody to ask for another: trying the same again would only be refused again.
        if (retry)
            return std::nullopt;
        TNetrcAnswer answer = ReadNetrcLogin(state->path, address.host(), address.userName());
        if (!answer.refusal.isEmpty()) {
            const std::lock_guard lock(state->lock);
            if (!state->warned)
                state->warn(answer.refusal);
            state->warned = true;
            return std::nullopt;
        }
        if (!answer.login)
            return std::nullopt;
        const QString user = answer.login->user.isEmpty() ? address.userName() : answer.login->user;
        TServerLogin login { user, answer.login->password };
        wipe(answer.login->password);
        return login;
    };
}

struct TWindowServerLogin::State {
    // What is known of one server and realm.
    struct Known {
        std::optional<TServerLogin> login; // given and not refused since
        bool remember = false; // to go to the keyring once accepted
        QString lastUser;
    };

    std::shared_ptr<TKeyring> keyring;
    TAsker ask;
    // One question at a time: a second reading thread for the same server waits, then finds
    // the login the first one got.
    std::mutex lock;
    QHash<QPair<QString, QString>, Known> known;
    bool keyringAnswers = true;

    std::optional<TServerLogin> login(const QUrl &address, const QString &realm, bool retry);
    void accepted(const QUrl &address, const QString &realm, const TServerLogin &login);
};

std::optional<TServerLogin> TWindowServerLogin::State::login(
    const QUrl &address, const QString &realm, bool retry)
{
    const std::lock_guard guard(lock);
    const QString server = LoginServer(address);
    Known &entry = known[qMakePair(server, realm)];
    if (retry) {
        if (entry.login)
            wipe(entry.login->password);
        entry.login.reset();
    } else if (entry.login) {
        return entry.login;
    }

    if (!retry && keyring) {
        QString error;
        std::optional<TKeyringLogin> kept
            = keyring->Lookup(server, realm, address.userName(), &error);
        keyringAnswers = error.isEmpty();
        if (kept) {
            entry.login = TServerLogin { kept->user, kept->password };
            entry.lastUser = kept->user;
            entry.remember = false;
            wipe(kept->password);
            return entry.login;
        }
    }

    TServerPasswordRequest request;
    request.server = address.port() < 0
        ? QStringLiteral("%1://%2").arg(address.scheme(), address.host())
        : QStringLiteral("%1://%2:%3").arg(address.scheme(), address.host()).arg(address.port());
    request.realm = realm;
    request.user = entry.lastUser.isEmpty() ? address.userName() : entry.lastUser;
    request.retry = retry;
    request.keyringAnswers = keyring && keyringAnswers;
    std::optional<TServerPasswordAnswer> answer = ask(request);
    if (!answer)
        return std::nullopt;
    entry.login = TServerLogin { answer->user, answer->password };
    entry.lastUser = answer->user;
    entry.remember = answer->remember && request.keyringAnswers;
    wipe(answer->password);
    return entry.login;
}

void TWindowServerLogin::State::accepted(
    const QUrl &address, const QString &realm, const TServerLogin &login)
{
    const std::lock_guard guard(lock);
    const QString server = LoginServer(address);
    Known &entry = known[qMakePair(server, realm)];
    if (!entry.remember || !keyring || !entry.login || entry.login->user != login.user
        || entry.login->password != login.password)
        return;
    entry.remember = false;
    const QString label
        = FrenchSpacing(QStringLiteral("Tempadix : calendrier sur %1")).arg(address.host());
    // A keyring that fails now leaves the login in memory, as without one.
    QString error;
    keyringAnswers = keyring->Store(server, realm, { login.user, login.password }, label, &error)
        || error.isEmpty();
}

TWindowServerLogin::TWindowServerLogin(std::shared_ptr<TKeyring> keyring, TAsker ask)
    : m_state(std::make_shared<State>())
{
    m_state->keyring = std::move(keyring);
    m_state->ask = std::move(ask);
}

TServerLoginProvider TWindowServerLogin::Provider() const
{
    return [state = m_state](const QUrl &address, const QString &realm, bool retry) {
        return state->login(address, realm, retry);
    };
}

TServerLoginAccepted TWindowServerLogin::Accepted() const
{
    return [state = m_state](const QUrl &address, const QString &realm, const TServerLogin &login) {
        state->accepted(address, realm, login);
    };
}

TCalendarSourceOptions WindowCalendarSourceOptions()
{
    // Made once, what the user typed is asked once per server for the life of the process;
    // never destroyed, since a reading thread may still use it while the process ends.
    static const TWindowServerLogin *const logins
        = new TWindowServerLogin(std::make_shared<TKeyring>(ServerLoginSchema));
    TCalendarSourceOptions options;
    options.cacheDir = DefaultCalendarCacheDir();
    options.login = logins->Provider();
    options.accepted = logins->Accepted();
    return options;
}

TCalendarSourceOptions BatchCalendarSourceOptions(std::function<void(const QString &)> warn)
{
    TCalendarSourceOptions options;
    options.cacheDir = DefaultCalendarCacheDir();
    options.login = BatchServerLogin(std::move(warn));
    return options;
}
