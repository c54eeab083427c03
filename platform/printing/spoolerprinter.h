// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "passwordprompt.h"
#include "printer.h"

#include <QString>

// The printer object for a spooler destination. Its implementation, with the spooler library
// and all that library pulls in (TLS, Kerberos, service discovery), is a module of its own,
// loaded at the first use of a printer made by CreateSystemPrinter: a start that prints
// nothing pays nothing for it.
class TSpoolerPrinter : public TPrinter {
public:
    // The destination's name once it has been found, else empty; never asks the spooler.
    virtual QString DestinationName() const = 0;
};

// What the spooler module takes from the program that loads it: it has its own copy of the
// platform's state, so the program's termination request and password prompt are handed over.
struct TSpoolerHost {
    bool (*terminationRequested)() = nullptr;
    TPasswordPrompt passwordPrompt;
};

// The module's one entry point, under the name SpoolerFactoryName: a new printer object for
// the named destination, the default one when the name is empty.
using TSpoolerFactory = TSpoolerPrinter *(*)(const TSpoolerHost &host, const QString &destination);
inline constexpr char SpoolerFactoryName[] = "TempadixSpoolerPrinter";
// The module's file, looked for beside the program, then in the program's library folder.
inline constexpr char SpoolerModuleFile[] = "libtempadix-spooler.so";

// A spooler printer linked into the program itself (the suites) is used instead of the module.
void SetLinkedSpooler(TSpoolerFactory factory);
