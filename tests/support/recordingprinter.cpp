// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordingprinter.h"

#include "exceptions.h"

#include <QCoreApplication>

// Stands in for a printer by turning each drawing or document operation into a Call appended to
// one list. An operation first passes enter(), which counts it and may throw a planned failure,
// then the check of the document's state, and only then is it recorded, so a failed call leaves no
// trace but its count. The canvas holds a reference to its printer and records through it, which
// keeps drawing and document calls in a single order.
class RecordingPrinter::RecordingCanvas : public TCanvas {
public:
    explicit RecordingCanvas(RecordingPrinter &printer) : m_printer(printer) { }

    void TextOut(int x, int y, const QString &text) override
    {
        Call call = draw(TextOutOp, x, y, 0, 0);
        call.text = text;
        m_printer.record(std::move(call));
    }
    void TextOutWithin(int x, int y, int right, const QString &text, const QString &suffix) override
    {
        Call call = draw(TextOutOp, x, y, right, 0);
        call.text = text + suffix;
        call.within = true;
        call.suffix = suffix;
        m_printer.record(std::move(call));
    }
    void Line(int x1, int y1, int x2, int y2) override
    {
        m_printer.record(draw(LineOp, x1, y1, x2, y2));
    }
    void FillRect(int left, int top, int right, int bottom) override
    {
        m_printer.record(draw(FillRectOp, left, top, right, bottom));
    }
    void Rectangle(int left, int top, int right, int bottom) override
    {
        m_printer.record(draw(RectangleOp, left, top, right, bottom));
    }

private:
    Call draw(Op op, int x1, int y1, int x2, int y2)
    {
        // Counted before the check for an open document, so a drawing refused outside a document
        // still advances the count that FailAt() refers to.
        m_printer.enter(op);
        m_printer.requirePrinting();
        Call call(op);
        call.x1 = x1;
        call.y1 = y1;
        call.x2 = x2;
        call.y2 = y2;
        // Each call keeps its own copy of the settings, so changing the canvas's font, pen or
        // brush later does not alter what was recorded.
        call.font = Font;
        call.pen = Pen;
        call.brush = Brush;
        return call;
    }

    RecordingPrinter &m_printer;
};

RecordingPrinter::RecordingPrinter(
    int portraitWidth, int portraitHeight, TPrinterOrientation orientation)
    : m_width(portraitWidth), m_height(portraitHeight), m_orientation(orientation),
      m_canvas(std::make_unique<RecordingCanvas>(*this))
{
}

RecordingPrinter::~RecordingPrinter() = default;

void RecordingPrinter::FailAt(Op op, int nth, std::exception_ptr error)
{
    // A second failure planned for the same operation and number replaces the first.
    m_failures[{ op, nth }] = std::move(error);
}

void RecordingPrinter::FailAt(Op op, int nth, const QString &message)
{
    FailAt(op, nth, std::make_exception_ptr(EPrinter(message)));
}

QList<RecordingPrinter::Call> RecordingPrinter::CallsOf(Op op) const
{
    QList<Call> calls;
    for (const Call &c : m_calls) {
        if (c.op == op)
            calls.append(c);
    }
    return calls;
}

QList<RecordingPrinter::Op> RecordingPrinter::DocumentOps() const
{
    QList<Op> ops;
    for (const Call &c : m_calls) {
        // Relies on the order of the enum: the drawing operations start at TextOutOp, and any new
        // document operation must be placed before it.
        if (c.op < TextOutOp)
            ops.append(c.op);
    }
    return ops;
}

void RecordingPrinter::enter(Op op)
{
    // The count starts at 0 and rises before the throw. With FailAt(NewPageOp, 2) the first page
    // break passes, the second throws and the third passes again, because the number must match
    // exactly.
    const int nth = ++m_counts[op];
    const auto failure = m_failures.find({ op, nth });
    if (failure != m_failures.end())
        std::rethrow_exception(failure->second);
}

void RecordingPrinter::requirePrinting() const
{
    // Drawing or ending outside a document is a fault of the caller that tests must see.
    if (!m_printing)
        throw EPrinter(QStringLiteral("Impression non en cours"));
}

void RecordingPrinter::record(Call call)
{
    call.page = m_printing ? m_page : 0;
    // SetOrientation() records before it changes m_orientation and fills in the new value itself,
    // which must not be overwritten with the old one.
    if (call.op != SetOrientationOp)
        call.orientation = m_orientation;
    m_calls.append(std::move(call));
}

void RecordingPrinter::handOver(Op op)
{
    // The real printer lets the window's events run while the spooler takes the pages.
    if (WhileHandingOver)
        WhileHandingOver(op);
    QCoreApplication::processEvents();
}

TPrinterOrientation RecordingPrinter::Orientation()
{
    enter(OrientationOp);
    return m_orientation;
}

void RecordingPrinter::SetOrientation(TPrinterOrientation orientation)
{
    enter(SetOrientationOp);
    if (m_printing)
        throw EPrinter(QStringLiteral("Impression en cours"));
    Call call(SetOrientationOp);
    call.orientation = orientation;
    record(std::move(call));
    m_orientation = orientation;
}

void RecordingPrinter::BeginDoc()
{
    enter(BeginDocOp);
    if (m_printing)
        throw EPrinter(QStringLiteral("Impression en cours"));
    // Set before recording, so that the BeginDocOp call carries page 1 rather than 0.
    m_printing = true;
    m_page = 1;
    record(Call(BeginDocOp));
}

void RecordingPrinter::NewPage()
{
    enter(NewPageOp);
    requirePrinting();
    record(Call(NewPageOp));
    handOver(NewPageOp);
    // Raised last, so the break belongs to the page it ends: in a two-page document NewPageOp has
    // page 1 and the next drawing page 2.
    ++m_page;
}

void RecordingPrinter::EndDoc()
{
    enter(EndDocOp);
    requirePrinting();
    // Runs while the document is still open; if the hook throws, no EndDocOp is recorded and
    // Submitted() does not rise.
    handOver(EndDocOp);
    record(Call(EndDocOp));
    m_printing = false;
    m_page = 0;
    ++m_submitted;
}

void RecordingPrinter::Abort()
{
    enter(AbortOp);
    requirePrinting();
    record(Call(AbortOp));
    // Closes the document without raising m_submitted, which tells an aborted job from a finished
    // one.
    m_printing = false;
    m_page = 0;
}

int RecordingPrinter::PageWidth()
{
    enter(PageWidthOp);
    // With the default size, portrait is 4961 wide and 7016 high, and landscape 7016 wide and 4961
    // high.
    return m_orientation == TPrinterOrientation::Portrait ? m_width : m_height;
}

int RecordingPrinter::PageHeight()
{
    enter(PageHeightOp);
    return m_orientation == TPrinterOrientation::Portrait ? m_height : m_width;
}

TCanvas &RecordingPrinter::Canvas()
{
    return *m_canvas;
}
