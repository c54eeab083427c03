#pragma once

struct TCommandLine;

// A batch run needs no display: unless the user chose a platform, Qt draws offscreen. Call
// before the application object exists.
void UseOffscreenPlatform();

// Writes or prints the planning's weeks without a window, through the window's own print job,
// all of them in one document; an error goes to standard error. Returns the exit status: 0,
// or 1 when the planning could not be written or printed.
int RunBatch(const TCommandLine &commandLine);
