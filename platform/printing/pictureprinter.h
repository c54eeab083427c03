// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pdfcanvas.h"
#include "printer.h"

#include <QList>
#include <QPicture>
#include <memory>

class QPainter;

// A printer object that keeps each page of its document as a picture, drawn at 600 dpi on a
// printable area of the given size: what a preview shows. Nothing leaves the program.
class TPicturePrinter : public TPrinter {
public:
    static constexpr int Resolution = 600;

    // The printable area in pixels in portrait; landscape swaps the two.
    TPicturePrinter(int portraitWidth, int portraitHeight);
    ~TPicturePrinter() override;

    TPrinterOrientation Orientation() override { return m_orientation; }
    void SetOrientation(TPrinterOrientation orientation) override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    bool Printing() const override { return m_printing; }
    int PageWidth() override;
    int PageHeight() override;
    TCanvas &Canvas() override { return m_canvas; }

    // The pages of the last completed document, each bounded by the printable area.
    const QList<QPicture> &Pages() const { return m_pages; }

private:
    void requireDocument() const;
    void startPage();
    void finishPage();

    int m_width;
    int m_height;
    TPrinterOrientation m_orientation = TPrinterOrientation::Portrait;
    bool m_printing = false;
    QList<QPicture> m_drawn; // pages of the open document
    QList<QPicture> m_pages;
    std::unique_ptr<QPainter> m_painter;
    TPdfCanvas m_canvas { Resolution };
};
