// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "printer.h"

#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <utility>

// A printer for tests: it records every canvas and document call in order, with the text
// settings in force, and can be told to fail at a chosen call.
class RecordingPrinter : public TPrinter {
public:
    enum Op {
        OrientationOp, // reading the orientation (never recorded)
        SetOrientationOp,
        BeginDocOp,
        NewPageOp,
        EndDocOp,
        AbortOp,
        PageWidthOp, // reading the printable size (never recorded)
        PageHeightOp,
        TextOutOp,
        LineOp,
        FillRectOp,
        RectangleOp,
    };

    struct Call {
        explicit Call(Op kind) : op(kind) { }
        Op op;
        int page = 0; // 1 for the first page of a document, 0 outside a document
        // The orientation in force; for SetOrientationOp, the one being set.
        TPrinterOrientation orientation = TPrinterOrientation::Portrait;
        QString text; // TextOutOp: the whole text, suffix included
        // TextOutOp by TextOutWithin: it ends before x2 and keeps its last `suffix.size()`
        // characters.
        bool within = false;
        QString suffix;
        // The point of a text, the ends of a line, or left, top, right and bottom of a rectangle.
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        TFont font;
        TPen pen;
        TBrush brush;
    };

    // The printable area in pixels in portrait; landscape swaps the two.
    explicit RecordingPrinter(int portraitWidth = 4961, int portraitHeight = 7016,
        TPrinterOrientation orientation = TPrinterOrientation::Portrait);
    ~RecordingPrinter() override;

    // The nth call of op (counting from 1, failed calls included) throws error and has no
    // effect.
    void FailAt(Op op, int nth, std::exception_ptr error);
    // The same with an EPrinter carrying message.
    void FailAt(Op op, int nth, const QString &message);

    // Runs at each page break and at the end of a document, just before pending events are
    // processed, while the document is still open.
    std::function<void(Op)> WhileHandingOver;

    const QList<Call> &Calls() const { return m_calls; }
    // The recorded calls of one kind, in order.
    QList<Call> CallsOf(Op op) const;
    // The document calls and orientation changes, in order.
    QList<Op> DocumentOps() const;
    // Documents handed to the spooler.
    int Submitted() const { return m_submitted; }

    TPrinterOrientation Orientation() override;
    void SetOrientation(TPrinterOrientation orientation) override;
    void BeginDoc() override;
    void NewPage() override;
    void EndDoc() override;
    void Abort() override;
    bool Printing() const override { return m_printing; }
    int PageWidth() override;
    int PageHeight() override;
    TCanvas &Canvas() override;

private:
    class RecordingCanvas;
    friend class RecordingCanvas;

    // Counts the call and throws when it was told to fail there.
    void enter(Op op);
    void requirePrinting() const;
    void record(Call call);
    void handOver(Op op);

    int m_width;
    int m_height;
    TPrinterOrientation m_orientation;
    bool m_printing = false;
    int m_page = 0;
    int m_submitted = 0;
    QList<Call> m_calls;
    std::map<Op, int> m_counts;
    std::map<std::pair<Op, int>, std::exception_ptr> m_failures;
    std::unique_ptr<RecordingCanvas> m_canvas;
};
