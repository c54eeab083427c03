// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace {

// The desktop answers from files it has on disk; a lookup that takes longer is not waited for.
constexpr int kLookupTimeoutMs = 3000;

// Empty unless a test sets it; handed out by reference so that SetDesktopProgramLookupForTesting
// can assign to it.
std::function<bool(const QString &)> &lookupHook()
{
    static std::function<bool(const QString &)> hook;
    return hook;
}

// Gives false only when xdg-mime ends normally with code 0 and prints nothing but blanks; every
// failure to ask gives true.
bool askDesktop(const QString &mimeType)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
        { QStringLiteral("query"), QStringLiteral("default"), mimeType });
    // Each wait has its own limit, so a slow start and a slow answer can add up to about 6
    // seconds. A missing xdg-mime also ends here.
    if (!query.waitForStarted(kLookupTimeoutMs) || !query.waitForFinished(kLookupTimeoutMs)) {
        query.kill();
        // Lets the killed process end before query is destroyed, as QProcess warns when destroyed
        // while still running.
        query.waitForFinished(kLookupTimeoutMs);
        return true;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

bool ShellOpen(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool DesktopHasProgramFor(const QString &path)
{
    const QString mimeType = QMimeDatabase().mimeTypeForFile(path).name();
    if (lookupHook())
        return lookupHook()(mimeType);
    return askDesktop(mimeType);
}

void SetDesktopProgramLookupForTesting(std::function<bool(const QString &mimeType)> lookup)
{
    lookupHook() = std::move(lookup);
}
