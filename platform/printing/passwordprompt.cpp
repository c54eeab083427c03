// SPDX-License-Identifier: GPL-3.0-or-later
#include "passwordprompt.h"

namespace {
TPasswordPrompt &prompt()
{
    static TPasswordPrompt installed;
    return installed;
}
} // namespace

void SetPasswordPrompt(TPasswordPrompt prompt)
{
    ::prompt() = std::move(prompt);
}

const TPasswordPrompt &PasswordPrompt()
{
    return prompt();
}
