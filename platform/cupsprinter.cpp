#include "exceptions.h"
#include "printer.h"

namespace {
// Placeholder until printing through CUPS lands.
class NoPrinter : public TPrinter {
    [[noreturn]] static void none()
    {
        throw EPrinter(QStringLiteral("Aucune imprimante par défaut sélectionnée"));
    }

public:
    TPrinterOrientation Orientation() override { none(); }
    void SetOrientation(TPrinterOrientation) override { none(); }
    void BeginDoc() override { none(); }
    void NewPage() override { none(); }
    void EndDoc() override { none(); }
    void Abort() override { }
    bool Printing() const override { return false; }
    int PageWidth() override { none(); }
    int PageHeight() override { none(); }
    TCanvas &Canvas() override { none(); }
};
} // namespace

std::unique_ptr<TPrinter> CreateSystemPrinter()
{
    return std::make_unique<NoPrinter>();
}
