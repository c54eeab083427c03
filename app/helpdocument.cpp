// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpdocument.h"

#include "shell.h"
#include "sysutils.h"

#include <QFileInfo>

QString FindHelpDocument(const QString &exeName)
{
    const QString name = QString::fromLatin1(kHelpDocumentName);
    const QString candidates[] = {
        ExtractFilePath(exeName) + name,
        QStringLiteral(TEMPADIX_DATADIR "/") + name,
    };
    for (const QString &path : candidates) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool OpenHelpDocument(const QString &exeName, std::function<void()> onFailure)
{
    const QString path = FindHelpDocument(exeName);
    // Without a program for rich text the desktop would show its source in a text editor, or
    // nothing at all while still reporting success.
    return !path.isEmpty() && DesktopHasProgramFor(path) && ShellOpen(path, std::move(onFailure));
}
