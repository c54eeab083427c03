#include "shell.h"

#include <QDesktopServices>
#include <QUrl>

bool ShellOpen(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
