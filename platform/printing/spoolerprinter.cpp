// SPDX-License-Identifier: GPL-3.0-or-later
#include "spoolerprinter.h"

#include "exceptions.h"
#include "modulefile.h"
#include "termination.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <cstdio>
#include <cstdlib>

namespace {

const TSpoolerEntry *&linkedSpooler()
{
    static const TSpoolerEntry *entry = nullptr;
    return entry;
}

const TSpoolerEntry *&loadedSpooler()
{
    static const TSpoolerEntry *entry = nullptr;
    return entry;
}

// Loads the module once; a failure is reported at each use, so that a module put back in
// place is found without a restart.
const TSpoolerEntry &spooler()
{
    if (linkedSpooler())
        return *linkedSpooler();
    const TSpoolerEntry *&loaded = loadedSpooler();
    if (loaded)
        return *loaded;
    // Only these two folders: what the module runs is the program's own code, never a file
    // that the environment or the input could name.
    const QStringList folders { QCoreApplication::applicationDirPath(),
        QStringLiteral(TEMPADIX_LIBDIR) };
    QString path;
    QString broken;
    for (const QString &folder : folders) {
        path = folder + QLatin1Char('/') + QLatin1String(SpoolerModuleFile);
        // Loading a file cut short kills the program: such a file is never handed to the loader.
        if (QFileInfo::exists(path) && !IsWholeElfFile(path)) {
            broken = path;
            continue;
        }
        // Never unloaded, not even by Qt at exit: a worker thread given up on may still run its
        // code.
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        const auto entry
            = reinterpret_cast<TSpoolerEntryFunction>(library.resolve(SpoolerEntryName));
        if (entry && (loaded = entry()))
            return *loaded;
    }
    if (!broken.isEmpty())
        throw EPrinter(QStringLiteral("Le module d'impression « %1 » est absent ou ne peut pas "
                                      "être chargé : le fichier est endommagé ou incomplet")
                           .arg(broken));
    // The installed place, tried last, is the one to name.
    throw EPrinter(QStringLiteral("Le module d'impression « %1 » est absent ou ne peut pas être "
                                  "chargé")
                       .arg(path));
}

TSpoolerHost host()
{
    return { &TerminationRequested, PasswordPrompt() };
}

// Stands for the module's printer until a use needs it; what can be told without the spooler
// is told without loading the module.
class TDeferredSpoolerPrinter : public TSpoolerPrinter {
public:
    explicit TDeferredSpoolerPrinter(TSpoolerOptions options) : m_options(std::move(options)) { }

    TPrinterOrientation Orientation() override { return loaded().Orientation(); }
    void SetOrientation(TPrinterOrientation orientation) override
    {
        loaded().SetOrientation(orientation);
    }
    void BeginDoc() override { loaded().BeginDoc(); }
    void NewPage() override { loaded().NewPage(); }
    void EndDoc() override { loaded().EndDoc(); }
    void Abort() override
    {
        if (m_printer)
            m_printer->Abort();
    }
    bool Printing() const override { return m_printer && m_printer->Printing(); }
    int PageWidth() override { return loaded().PageWidth(); }
    int PageHeight() override { return loaded().PageHeight(); }
    TCanvas &Canvas() override { return loaded().Canvas(); }
    QString DestinationName() const override
    {
        return m_printer ? m_printer->DestinationName() : QString();
    }

private:
    TSpoolerPrinter &loaded()
    {
        if (!m_printer)
            m_printer.reset(spooler().createPrinter(host(), m_options));
        return *m_printer;
    }

    const TSpoolerOptions m_options;
    std::unique_ptr<TSpoolerPrinter> m_printer;
};

} // namespace

void SetLinkedSpooler(const TSpoolerEntry *entry)
{
    linkedSpooler() = entry;
}

std::unique_ptr<TSpoolerPrinter> CreateSpoolerPrinter(TSpoolerOptions options)
{
    return std::make_unique<TDeferredSpoolerPrinter>(std::move(options));
}

QStringList ListSpoolerQueues(int timeoutMs)
{
    return spooler().listQueues(host(), timeoutMs);
}

void WaitForAbandonedSpoolerWork(int timeoutMs)
{
    if (const TSpoolerEntry *entry = linkedSpooler() ? linkedSpooler() : loadedSpooler())
        entry->waitForAbandonedWork(timeoutMs);
}

int EndSpoolerWork(int status)
{
    // Long enough for a worker that has just settled to leave, short enough to go unnoticed.
    constexpr int WorkerLeaveMs = 1000;
    const TSpoolerEntry *entry = linkedSpooler() ? linkedSpooler() : loadedSpooler();
    if (entry && !entry->waitForWorkers(WorkerLeaveMs)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

bool AbandonedSpoolerWorkPending()
{
    const TSpoolerEntry *entry = linkedSpooler() ? linkedSpooler() : loadedSpooler();
    return entry && entry->abandonedWorkPending();
}

std::unique_ptr<TPrinter> CreateSystemPrinter(const QString &destination)
{
    return CreateSpoolerPrinter({ destination, std::nullopt, {} });
}
