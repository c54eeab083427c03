#pragma once

#include <QString>

// The help document's name, beside the program or in the installed data folder.
inline constexpr const char *kHelpDocumentName = "Lisez-moi.rtf";

// Where the help document is: beside the program file, else in the installed data folder;
// empty when it is in neither.
QString FindHelpDocument(const QString &exeName);

// Opens the help document with the desktop's associated program; a missing document or a
// desktop that cannot open it is silent.
void OpenHelpDocument(const QString &exeName);
