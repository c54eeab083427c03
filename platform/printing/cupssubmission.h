// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cupsdestination.h"
#include "documentfile.h"

#include <memory>
#include <optional>

// Hands a PDF document to the destination's queue as one job, in portrait when asked, on both
// sides of the sheet (long edge) when twoSided and the destination can, on one side when
// twoSided is false, and as the destination defaults to when it is unset. Throws
// EPrinter when the spooler does not take it or goes timeoutMs without answering; a job that
// was created and cannot be completed is cancelled at the spooler, even after the wait for it
// was given up, so that nothing of it prints later.
void SubmitDocument(const TCupsDest &dest, const TDestinationSettings &settings,
    std::shared_ptr<const TDocumentData> pdf, bool portrait, std::optional<bool> twoSided,
    int timeoutMs);
