#pragma once

#include <QString>

// Opens a file with the program the desktop associates with its type, without waiting for it
// and without a shell. Gives whether the desktop took the request.
bool ShellOpen(const QString &path);
