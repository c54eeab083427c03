// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendarsource.h"
#include "netrc.h"
#include "serverpassworddialog.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class TKeyring;

using TServerLoginProvider = decltype(TCalendarSourceOptions::login);
using TServerLoginAccepted = decltype(TCalendarSourceOptions::accepted);

// The keyring's schema for the office's calendar servers.
inline constexpr const char *ServerLoginSchema = "org.tempadix.CalendarServer";

// The server a login is filed under in the keyring: scheme://host:port, the scheme's own port
// when the address names none (webcal and webcals are read over https).
QString LoginServer(const QUrl &address);

// Logins for a run without a window: from ~/.netrc only, never asked on a terminal. A password
// that the server refused is not given twice. A ~/.netrc refused for its permissions is said
// once, through `warn` (called from the reading threads; by default, standard error).
TServerLoginProvider BatchServerLogin(
    std::function<void(const QString &)> warn = {}, const QString &netrcPath = DefaultNetrcPath());

// Logins for the window: the desktop's keyring first, then the program's dialog, asked once per
// server and realm for the life of the process (what the user gave is kept in memory until the
// server refuses it). A login the user asked to remember goes to the keyring once the server
// has taken it. Without a keyring, logins live in memory only.
class TWindowServerLogin {
public:
    using TAsker
        = std::function<std::optional<TServerPasswordAnswer>(const TServerPasswordRequest &)>;

    // `keyring` may be null (no keyring at all); `ask` is the dialog unless given.
    explicit TWindowServerLogin(std::shared_ptr<TKeyring> keyring, TAsker ask = AskServerPassword);

    TServerLoginProvider Provider() const;
    TServerLoginAccepted Accepted() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// How the window opens the office's calendars: its logins (one memory for the whole process,
// the keyring when one answers) and the servers' copies in the user's cache folder.
TCalendarSourceOptions WindowCalendarSourceOptions();
// How a run without a window opens them: logins from ~/.netrc, the same copies; a ~/.netrc
// refused is said through `warn`, as the run's other messages.
TCalendarSourceOptions BatchCalendarSourceOptions(std::function<void(const QString &)> warn);
