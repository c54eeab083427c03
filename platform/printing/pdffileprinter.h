// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pdfcanvas.h"
#include "printer.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <memory>

class QIODevice;
class QPainter;
class QPdfWriter;
class QSaveFile;

// A printer object whose documents are PDF files: pages of the given paper at 600 dpi, less the
// given margins in millimetres. A file is replaced only by a complete document; "-" writes the
// document to standard output once it is complete.
class TPdfFilePrinter : public TPrinter {
public:
    static constexpr int Resolution = 600;

    explicit TPdfFilePrinter(const QString &path, const QPageSize &paper = QPageSize(QPageSize::A4),
        const QMarginsF &marginsMm = {});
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

    const QString &Path() const { return m_path; }

private:
    QPageLayout pageLayout() const;
    void requireDocument() const;
    void closeDocument();
    [[noreturn]] void writeFailure(const QString &why);

    QString m_path;
    QPageSize m_paper;
    QMarginsF m_marginsMm; // of the portrait sheet
    TPrinterOrientation m_orientation = TPrinterOrientation::Portrait;

    bool m_printing = false;
    std::unique_ptr<QIODevice> m_output; // the document as it is drawn
    std::unique_ptr<QSaveFile> m_file; // the target, replaced when the document is whole
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    TPdfCanvas m_canvas { Resolution };
};
