// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <optional>

// Asks the user for the password of `user` on `printer`; nullopt when they decline. `retry`
// tells that the password given just before was refused.
using TPasswordPrompt = std::function<std::optional<QString>(
    const QString &printer, const QString &user, bool retry)>;
// The prompt that queues asking for a password use, called on the GUI thread; without one
// (batch use) such a queue is refused at once, never asked for on a terminal.
void SetPasswordPrompt(TPasswordPrompt prompt);
const TPasswordPrompt &PasswordPrompt();
