// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "passwordprompt.h"
#include "printer.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// The printer object for a spooler destination. Its implementation, with the spooler library
// and all that library pulls in (TLS, Kerberos, service discovery), is a module of its own,
// loaded at the first use of the spooler: a start that prints nothing pays nothing for it.
class TSpoolerPrinter : public TPrinter {
public:
    // The destination's name once it has been found, else empty; never asks the spooler.
    virtual QString DestinationName() const = 0;
};

struct TSpoolerOptions {
    QString destination; // empty: the default destination
    // true: both sides of the sheet where the destination can; where it cannot, one side and a
    // notice. false: one side, whatever the destination defaults to. Unset: the destination's
    // own default.
    std::optional<bool> duplex;
    // Receives what the user should know about a job that was printed all the same.
    std::function<void(const QString &message)> notice;
};

// A spooler printer; nothing is loaded or asked before its first use that needs the spooler.
std::unique_ptr<TSpoolerPrinter> CreateSpoolerPrinter(TSpoolerOptions options);
// The spooler's destinations, as QUEUE or QUEUE/INSTANCE, sorted; throws EPrinter when the
// module cannot be loaded, or the spooler cannot be reached, refuses or does not answer within
// timeoutMs.
QStringList ListSpoolerQueues(int timeoutMs);

// Lets spooler work that a wait gave up on (a job being created, to be cancelled once the
// spooler answers) finish, for at most timeoutMs; returns at once when the spooler was never used.
void WaitForAbandonedSpoolerWork(int timeoutMs);
// The program's last word before it returns status from main: the spooler's worker threads run
// the module's code, so while one still runs after a short wait the program ends here, its
// output flushed, without running the exit handlers under it.
int EndSpoolerWork(int status);
// Whether spooler work that a wait gave up on has still something to send (a job to cancel).
bool AbandonedSpoolerWorkPending();

// What the spooler module takes from the program that loads it: it has its own copy of the
// platform's state, so the program's termination request and password prompt are handed over.
struct TSpoolerHost {
    bool (*terminationRequested)() = nullptr;
    TPasswordPrompt passwordPrompt;
};

// What the module offers, given by its one exported function, named SpoolerEntryName.
struct TSpoolerEntry {
    TSpoolerPrinter *(*createPrinter)(const TSpoolerHost &host, const TSpoolerOptions &options);
    QStringList (*listQueues)(const TSpoolerHost &host, int timeoutMs);
    void (*waitForAbandonedWork)(int timeoutMs);
    // False when a worker thread still runs after timeoutMs.
    bool (*waitForWorkers)(int timeoutMs);
    bool (*abandonedWorkPending)();
};
using TSpoolerEntryFunction = const TSpoolerEntry *(*)();
inline constexpr char SpoolerEntryName[] = "TempadixSpooler";
// The module's file, looked for beside the program, then in the program's library folder.
inline constexpr char SpoolerModuleFile[] = "libtempadix-spooler.so";

// A spooler linked into the program itself (the suites) is used instead of the module; nullptr
// goes back to the module.
void SetLinkedSpooler(const TSpoolerEntry *entry);
