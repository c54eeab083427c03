// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

// Marks the end of a start-up phase for the start-up benchmark: when TEMPADIX_STARTUP_MARKS is
// set, writes "startup-mark <phase> <monotonic clock in ns>" to standard error; otherwise does
// nothing. Header-only and free of Qt, so that the benchmark's bare window marks its phases the
// same way and pays for nothing more.
inline void MarkStartup(const char *phase)
{
    static const bool enabled = std::getenv("TEMPADIX_STARTUP_MARKS") != nullptr;
    if (!enabled)
        return;
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char line[96];
    const int size = std::snprintf(line, sizeof line, "startup-mark %.40s %lld\n", phase,
        static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    if (size > 0) {
        // Nothing to do when standard error is closed: the benchmark then sees no mark.
        const ssize_t written = ::write(STDERR_FILENO, line, size_t(size));
        static_cast<void>(written);
    }
}
