// SPDX-License-Identifier: GPL-3.0-or-later
#include "termination.h"

#include <atomic>

namespace {
std::atomic<bool> requested { false };
}

bool TerminationRequested()
{
    return requested.load();
}

void SetTerminationRequested(bool value)
{
    requested.store(value);
}
