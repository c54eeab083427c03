// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Whether the file is a whole ELF object of this machine's class: its headers, its section
// header table and the file content of every loadable segment lie inside the file. The system's
// loader maps a truncated module all the same, and the program dies of SIGBUS at the first page
// past the end; a copy cut short by an interrupted upgrade or a full disk is refused here instead.
bool IsWholeElfFile(const QString &path);
