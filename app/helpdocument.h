// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

// The help document's name, beside the program or in the installed data folder.
inline constexpr const char *kHelpDocumentName = "Lisez-moi.rtf";

// The same help as rich text in the program's resources, readable without any other program.
inline constexpr const char *kHelpResource = ":/tempadix/aide.html";

// Where the help document is: beside the program file, else in the installed data folder;
// empty when it is in neither.
QString FindHelpDocument(const QString &exeName);

// Opens the help document with the desktop's associated program. Gives false, having opened
// nothing, when the document is missing, the desktop has no program of its own for it, or the
// desktop refuses the request; onFailure runs later if the desktop's program cannot start.
bool OpenHelpDocument(const QString &exeName, std::function<void()> onFailure = {});
