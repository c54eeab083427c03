// SPDX-License-Identifier: GPL-3.0-or-later
#include "spoolerprinter.h"

#include "exceptions.h"
#include "termination.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QStringList>

namespace {

TSpoolerFactory &linkedSpooler()
{
    static TSpoolerFactory factory = nullptr;
    return factory;
}

// Loads the module once; a failure is reported at each use, so that a module put back in
// place is found without a restart.
TSpoolerFactory spoolerFactory()
{
    if (linkedSpooler())
        return linkedSpooler();
    static TSpoolerFactory loaded = nullptr;
    if (loaded)
        return loaded;
    // Only these two folders: what the module runs is the program's own code, never a file
    // that the environment or the input could name.
    const QStringList folders { QCoreApplication::applicationDirPath(),
        QStringLiteral(TEMPADIX_LIBDIR) };
    QString path;
    for (const QString &folder : folders) {
        path = folder + QLatin1Char('/') + QLatin1String(SpoolerModuleFile);
        loaded = reinterpret_cast<TSpoolerFactory>(QLibrary(path).resolve(SpoolerFactoryName));
        if (loaded)
            return loaded;
    }
    // The installed place, tried last, is the one to name.
    throw EPrinter(QStringLiteral("Le module d'impression « %1 » est absent ou ne peut pas être "
                                  "chargé")
                       .arg(path));
}

// Stands for the module's printer until a use needs it; what can be told without the spooler
// is told without loading the module.
class TDeferredSpoolerPrinter : public TSpoolerPrinter {
public:
    explicit TDeferredSpoolerPrinter(const QString &destination) : m_destination(destination) { }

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
        if (!m_printer) {
            const TSpoolerHost host { &TerminationRequested, PasswordPrompt() };
            m_printer.reset(spoolerFactory()(host, m_destination));
        }
        return *m_printer;
    }

    const QString m_destination;
    std::unique_ptr<TSpoolerPrinter> m_printer;
};

} // namespace

void SetLinkedSpooler(TSpoolerFactory factory)
{
    linkedSpooler() = factory;
}

std::unique_ptr<TPrinter> CreateSystemPrinter(const QString &destination)
{
    return std::make_unique<TDeferredSpoolerPrinter>(destination);
}
