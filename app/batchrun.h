// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "officesettings.h"

struct TCommandLine;

// A batch run needs no display: unless the user chose a platform, Qt draws offscreen. Qt's own
// warnings (in English, such as a missing runtime folder under cron) stay off standard error,
// where only the run's French messages belong; QT_LOGGING_RULES can bring them back. Call
// before the application object exists.
void PrepareBatchRun();

// Writes or prints the planning's weeks without a window, through the window's own print job,
// all of them in one document; an error goes to standard error. The office's settings come
// first (a warning about their file goes to standard error too) and every option given
// overrides them. Returns the exit status: 0, or 1 when the planning could not be written or
// printed.
int RunBatch(const TCommandLine &commandLine, const TSettingsRead &saved = {});

// Checks the school calendar file the command line names and keeps it in the user's data
// folder: the summary on standard output, or why nothing changed on standard error. Returns the
// exit status: 0, or 1 when the file was not imported.
int RunSchoolHolidaysImport(const TCommandLine &commandLine);
