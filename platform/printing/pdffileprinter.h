// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentfile.h"
#include "pdfcanvas.h"
#include "printer.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QTransform>
#include <memory>

class QPainter;
class QPdfWriter;

// A printer object whose documents are PDF files at 600 dpi. Its printable area is always that
// of an A4 sheet less the given margins in millimetres; on another paper the A4 page is scaled
// uniformly to fit the paper's own printable area, centred. The document goes to its file as
// it is drawn (see TDocumentFile): a regular file is replaced only by a complete document;
// a device, a pipe or "-" (standard output) gets the document once it is complete.
class TPdfFilePrinter : public TPrinter {
public:
    static constexpr int Resolution = 600;

    explicit TPdfFilePrinter(const QString &path, const QPageSize &paper = QPageSize(QPageSize::A4),
        const QMarginsF &marginsMm = {});
    // The same for a file named by the system's own bytes, which need not be valid UTF-8.
    explicit TPdfFilePrinter(const QByteArray &nativePath,
        const QPageSize &paper = QPageSize(QPageSize::A4), const QMarginsF &marginsMm = {});
    ~TPdfFilePrinter() override;

    TPrinterOrientation Orientation() override { return m_orientation; }
    void SetOrientation(TPrinterOrientation orientation) override;
    void BeginDoc() override;
    void NewPage() override;
    // Completes the file; throws, leaving any former file as it was, when it cannot be written.
    void EndDoc() override;
    void Abort() override;
    bool Printing() const override { return m_printing; }
    int PageWidth() override;
    int PageHeight() override;
    TCanvas &Canvas() override { return m_canvas; }

    QString Path() const;

private:
    QPageLayout pageLayout(const QPageSize &paper) const;
    QTransform sheetToPaper() const;
    void requireDocument() const;
    void closeDocument();
    [[noreturn]] void writeFailure(const QString &why);

    QByteArray m_path;
    QPageSize m_paper;
    QMarginsF m_marginsMm; // of the portrait sheet
    TPrinterOrientation m_orientation = TPrinterOrientation::Portrait;

    bool m_printing = false;
    std::unique_ptr<TDocumentFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    TPdfCanvas m_canvas { Resolution };
};
