// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cupsdestination.h"
#include "documentfile.h"
#include "pdfcanvas.h"
#include "spoolerprinter.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QPdfWriter;

// The printer object for the system's default CUPS destination (CUPS_SERVER and lpoptions
// apply). Pages are drawn into a PDF in a temporary file, so that memory stays the same
// however long the document, A4 at 600 dpi less the destination's hardware margins, and handed
// to the spooler when the document ends.
class TCupsPrinter : public TSpoolerPrinter {
public:
    static constexpr int Resolution = 600;

    TCupsPrinter();
    // Writes each finished document to outputPath instead of the spooler, on a sheet with the
    // given margins in millimetres (benchmarks and tests).
    explicit TCupsPrinter(const QString &outputPath, const QMarginsF &marginsMm = {});
    ~TCupsPrinter() override;

    TPrinterOrientation Orientation() override;
    void SetOrientation(TPrinterOrientation orientation) override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    bool Printing() const override { return m_printing; }
    int PageWidth() override;
    int PageHeight() override;
    TCanvas &Canvas() override { return m_canvas; }

    // The destination's name once it has been found, else empty.
    QString DestinationName() const override;
    // Prints on the named queue instead of the default one; takes effect before first use.
    void SetRequestedDestination(const QString &name) { m_requestedName = name; }
    // true: prints on both sides of the sheet (long edge) where the destination can; where it
    // cannot, prints one-sided and tells OnNotice so, once for this printer object. false: one
    // side, even where the destination defaults to two. Unset: the destination's default.
    void SetDuplex(std::optional<bool> duplex) { m_duplex = duplex; }
    std::optional<bool> Duplex() const { return m_duplex; }
    // Receives what the user should know about a job that was printed all the same.
    std::function<void(const QString &message)> OnNotice;
    // True while the spooler is being asked; the window's events run meanwhile.
    bool Waiting() const { return m_waiting; }
    // How long each exchange with the spooler may go without an answer before it is given up.
    int Timeout() const { return m_timeoutMs; }
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

private:
    // Finds the default destination and its settings, once; throws while there is none.
    void requireSettings();
    void requireDocument() const;
    QPageLayout pageLayout() const;
    void closeDocument();
    void deliver();
    void submit(std::shared_ptr<const TDocumentData> pdf);

    QString m_outputPath;
    QString m_requestedName; // empty: the default destination
    int m_timeoutMs = 10000;
    std::optional<bool> m_duplex;
    bool m_oneSidedToldOnce = false;
    TCupsDest m_destination;
    std::optional<TDestinationSettings> m_settings; // once the destination answered
    QMarginsF m_marginsMm; // of the portrait sheet
    TPrinterOrientation m_orientation = TPrinterOrientation::Portrait;

    bool m_printing = false;
    // Pending events run meanwhile: pages are being handed over, or the spooler is asked.
    bool m_handingOver = false;
    bool m_waiting = false;
    std::unique_ptr<TDocumentFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    TPdfCanvas m_canvas { Resolution };
};

// The spooler as this library gives it, without a module: what the module itself hands out, and
// what a program that links this library (the suites) may use through SetLinkedSpooler. It
// shares the state of the program it is linked into.
const TSpoolerEntry &LinkedSpooler();
