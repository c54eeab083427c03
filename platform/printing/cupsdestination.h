// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cupsconnection.h"
#include "exceptions.h"

#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <cups/cups.h>
#include <memory>
#include <optional>

// One destination and its settings as the spooler told them. Both are shared with the
// exchanges that use them, which may outlive the printer object when abandoned; once
// found they are only read.
using TCupsDest = std::shared_ptr<const cups_dest_t>;
using TCupsDestInfo = std::shared_ptr<cups_dinfo_t>;

struct TDestinationSettings {
    TCupsDestInfo info;
    std::optional<QMarginsF> marginsMm; // for A4, when the destination tells sound ones
    // The job options the destination supports, by name and value.
    bool a4 = false;
    bool colour = false;
    bool portrait = false;
    bool duplex = false; // two-sided, long edge
    bool oneSided = false;
};

// The named destination, or the default one when the name is empty. Throws EPrinter when
// there is none, when the spooler cannot be reached or does not answer within timeoutMs.
TCupsDest FindDestination(const QString &name, int timeoutMs);
// The destination's settings; throws EPrinter as FindDestination does.
TDestinationSettings QueryDestination(const TCupsDest &dest, int timeoutMs);
// The spooler's destinations, as QUEUE or QUEUE/INSTANCE, sorted; throws EPrinter with the
// spooler's reason when it cannot be reached, refuses or does not answer within timeoutMs.
QStringList ListDestinations(int timeoutMs);
// A queue's state as the spooler tells it after a job.
struct TQueueState {
    // Stopped by an administrator (cupsdisable): it takes jobs and prints none until resumed.
    bool stopped = false;
    // What the administrator gave as the reason, when there is one.
    QString reason;
};

// The state of the destination's queue; a queue that cannot be asked, or does not answer
// within timeoutMs, is taken to run. Throws EAbort only, when the program is asked to end.
TQueueState QueryQueueState(const TCupsDest &dest, int timeoutMs);
// The destination's queue name.
QString DestinationName(const TCupsDest &dest);
// The error of a document that did not reach the queue (empty before one is known).
EPrinter PrintFailure(const QString &queue, const TSpoolerStatus &status);
