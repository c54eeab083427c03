// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "printer.h"

#include <memory>

// Gathers the documents printed on it into one document of another printer: the first document
// begins the other's, each further one follows on a new page, and Finish ends it. Fonts are
// embedded and a job is sent once for all of them. Aborting any document discards them all.
class TGatheringPrinter : public TPrinter {
public:
    explicit TGatheringPrinter(std::unique_ptr<TPrinter> target);
    // Discards whatever was gathered and not finished.
    ~TGatheringPrinter() override;

    TPrinterOrientation Orientation() override;
    // The first document's orientation is the whole document's.
    void SetOrientation(TPrinterOrientation orientation) override;
    void BeginDoc() override;
    void NewPage() override;
    // Ends this document only; its pages are kept for Finish.
    void EndDoc() override;
    void Abort() override;
    bool Printing() const override { return m_documentOpen; }
    int PageWidth() override { return m_target->PageWidth(); }
    int PageHeight() override { return m_target->PageHeight(); }
    TCanvas &Canvas() override { return m_target->Canvas(); }

    // Ends the gathered document on the other printer: it is written or sent now. Throws as
    // that printer's EndDoc does; does nothing when no document was gathered.
    void Finish();

private:
    void discard() noexcept;

    std::unique_ptr<TPrinter> m_target;
    TPrinterOrientation m_orientation = TPrinterOrientation::Portrait;
    bool m_documentOpen = false;
};
