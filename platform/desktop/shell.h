// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

// Opens a file with the program the desktop associates with its type, without waiting for it
// and without a shell. Gives whether the desktop took the request.
bool ShellOpen(const QString &path);

// Whether the desktop names a program of its own for the file's type. A type only a parent type's
// program would take (a text editor for rich text, a terminal editor) counts as none; when the
// desktop cannot be asked the answer is yes and ShellOpen decides.
bool DesktopHasProgramFor(const QString &path);

// Replaces the desktop lookup (tests): receives the file's type name; nullptr restores it.
void SetDesktopProgramLookupForTesting(std::function<bool(const QString &mimeType)> lookup);
