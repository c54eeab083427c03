// SPDX-License-Identifier: GPL-3.0-or-later
#include "termination.h"

#include <atomic>

namespace {
std::atomic<bool> requested { false };
std::atomic<bool (*)()> followed { nullptr };
}

bool TerminationRequested()
{
    if (bool (*other)() = followed.load())
        return other();
    return requested.load();
}

void SetTerminationRequested(bool value)
{
    requested.store(value);
}

void FollowTermination(bool (*requested)())
{
    if (requested != &TerminationRequested)
        followed.store(requested);
}
