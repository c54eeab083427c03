// SPDX-License-Identifier: GPL-3.0-or-later
// The entry point of the spooler module (libtempadix-spooler.so), its only exported symbol.
#include "cupsprinter.h"
#include "termination.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT const TSpoolerEntry *TempadixSpooler()
{
    static_assert(std::is_same_v<decltype(&TempadixSpooler), TSpoolerEntryFunction>);
    // The module's own copies of the program's state follow the program's.
    static const TSpoolerEntry entry {
        [](const TSpoolerHost &host, const TSpoolerOptions &options) -> TSpoolerPrinter * {
            FollowTermination(host.terminationRequested);
            SetPasswordPrompt(host.passwordPrompt);
            return LinkedSpooler().createPrinter(host, options);
        },
        [](const TSpoolerHost &host, int timeoutMs) {
            FollowTermination(host.terminationRequested);
            SetPasswordPrompt(host.passwordPrompt);
            return LinkedSpooler().listQueues(host, timeoutMs);
        },
        [](int timeoutMs) { LinkedSpooler().waitForAbandonedWork(timeoutMs); },
        [](int timeoutMs) { return LinkedSpooler().waitForWorkers(timeoutMs); },
        [] { return LinkedSpooler().abandonedWorkPending(); },
    };
    return &entry;
}
