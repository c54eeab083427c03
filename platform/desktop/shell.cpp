// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

namespace {

// The desktop answers from files it has on disk; a lookup that takes longer is not waited for.
constexpr int kLookupTimeoutMs = 3000;

std::function<bool(const QString &)> &lookupHook()
{
    static std::function<bool(const QString &)> hook;
    return hook;
}

bool askDesktop(const QString &mimeType)
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
        { QStringLiteral("query"), QStringLiteral("default"), mimeType });
    if (!query.waitForStarted(kLookupTimeoutMs) || !query.waitForFinished(kLookupTimeoutMs)) {
        query.kill();
        query.waitForFinished(kLookupTimeoutMs);
        return true;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

// What the request being made should do if its program cannot start.
std::function<void()> &pendingFailureHandler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

// Runs the desktop's opener for each file URL and reports its failure to the request's handler.
class TDesktopOpener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    void open(const QUrl &url)
    {
        auto *opener = new QProcess(this);
        opener->setProgram(QStringLiteral("xdg-open"));
        opener->setArguments({ url.toLocalFile() });
        // The program it starts must not inherit pipes that end with this process.
        opener->setStandardOutputFile(QProcess::nullDevice());
        opener->setStandardErrorFile(QProcess::nullDevice());
        opener->setStandardInputFile(QProcess::nullDevice());
        const std::function<void()> onFailure = pendingFailureHandler();
        connect(opener, &QProcess::finished, this,
            [opener, onFailure](int exitCode, QProcess::ExitStatus status) {
                opener->deleteLater();
                if ((status != QProcess::NormalExit || exitCode != 0) && onFailure)
                    onFailure();
            });
        connect(opener, &QProcess::errorOccurred, this,
            [opener, onFailure](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                opener->deleteLater();
                if (onFailure)
                    onFailure();
            });
        opener->start();
    }
};

bool ShellOpen(const QString &path, std::function<void()> onFailure)
{
    pendingFailureHandler() = std::move(onFailure);
    const bool taken = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    pendingFailureHandler() = nullptr;
    return taken;
}

void InstallDesktopOpener()
{
    static auto *opener = new TDesktopOpener(QCoreApplication::instance());
    QDesktopServices::setUrlHandler(QStringLiteral("file"), opener, "open");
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

#include "shell.moc"
