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

void OpenHelpDocument(const QString &exeName)
{
    const QString path = FindHelpDocument(exeName);
    if (!path.isEmpty())
        ShellOpen(path);
}
