// SPDX-License-Identifier: GPL-3.0-or-later
// The entry point of the spooler module (libtempadix-spooler.so), its only exported symbol.
#include "cupsprinter.h"
#include "termination.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT TSpoolerPrinter *TempadixSpoolerPrinter(
    const TSpoolerHost &host, const QString &destination)
{
    static_assert(std::is_same_v<decltype(&TempadixSpoolerPrinter), TSpoolerFactory>);
    FollowTermination(host.terminationRequested);
    SetPasswordPrompt(host.passwordPrompt);
    auto *printer = new TCupsPrinter;
    printer->SetRequestedDestination(destination);
    return printer;
}
