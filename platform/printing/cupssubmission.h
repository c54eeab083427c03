// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cupsdestination.h"

#include <QByteArray>

// Hands a PDF document to the destination's queue as one job, in portrait when asked, on both
// sides of the sheet (long edge) when asked and the destination can. Throws
// EPrinter when the spooler does not take it or goes timeoutMs without answering; a job that
// was created and cannot be completed is cancelled at the spooler, even after the wait for it
// was given up, so that nothing of it prints later.
void SubmitDocument(const TCupsDest &dest, const TDestinationSettings &settings,
    const QByteArray &pdf, bool portrait, bool twoSided, int timeoutMs);
