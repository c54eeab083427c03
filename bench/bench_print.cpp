// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the planning of one week as the spooler would receive it, by pressing the print
// button's handler on a printer that writes its PDF to a file, and draws the same primitives
// straight onto a QPdfWriter as the floor. Prints the medians, their ratio against the budget
// and the size of the document; exits with 1 when over budget.

#include "application.h"
#include "cupsprinter.h"
#include "datetime.h"
#include "exceptions.h"
#include "form1.h"
#include "regional.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Captures one run of the form's print handler as a list of primitives, then times two ways of
// making a PDF of that week: the whole job through TCupsPrinter, and a bare replay of the list.
// Both take turns in one loop, on the thread's CPU clock, and their medians are divided. With a
// floor of 20 ms, a job of 25 ms gives 1.25 and passes, while 27 ms gives 1.35 and fails.
constexpr double Budget = 1.3;

// A printer that keeps what the job draws, to be drawn again on a bare writer.
class Recorder : public TPrinter {
public:
    // The meaning of a to d depends on the kind: x, y and perhaps a right limit for Text, two end
    // points for Line, left, top, right and bottom for Fill and Frame, nothing for Page.
    struct Op {
        enum Kind { Text, Line, Fill, Frame, Page } kind;
        int a = 0, b = 0, c = 0, d = 0;
        QString text;
        TFont font;
        TPen pen;
        TBrush brush;
    };

    // Kept in drawing order, which the replay must follow since later shapes cover earlier ones.
    // BeginDoc does not clear it, so a second job would add to the first.
    std::vector<Op> ops;

    TPrinterOrientation Orientation() override { return m_orientation; }
    void SetOrientation(TPrinterOrientation o) override { m_orientation = o; }
    void BeginDoc() override { m_printing = true; }
    // Only breaks between pages are recorded: the first page needs no entry, as a QPdfWriter
    // starts with one open.
    void NewPage() override { ops.push_back(Op { Op::Page, 0, 0, 0, 0, {}, {}, {}, {} }); }
    void EndDoc() override { m_printing = false; }
    void Abort() override { m_printing = false; }
    bool Printing() const override { return m_printing; }
    // A4 at 600 dots per inch, 210 mm / 25.4 * 600 = 4961 by 297 mm / 25.4 * 600 = 7016, to match
    // the resolution and page that drawStraight sets.
    int PageWidth() override { return 4961; }
    int PageHeight() override { return 7016; }
    TCanvas &Canvas() override { return m_canvas; }

private:
    class RecordingCanvas : public TCanvas {
    public:
        explicit RecordingCanvas(Recorder &r) : m_r(r) { }
        void TextOut(int x, int y, const QString &text) override
        {
            add(Op::Text, x, y, 0, 0, text);
        }
        void TextOutWithin(
            int x, int y, int right, const QString &text, const QString &suffix) override
        {
            // Nothing is measured here: text and suffix become one Text entry, with the limit kept
            // in c.
            add(Op::Text, x, y, right, 0, text + suffix);
        }
        void Line(int x1, int y1, int x2, int y2) override { add(Op::Line, x1, y1, x2, y2); }
        void FillRect(int l, int t, int r, int b) override { add(Op::Fill, l, t, r, b); }
        void Rectangle(int l, int t, int r, int b) override { add(Op::Frame, l, t, r, b); }

    private:
        void add(Op::Kind kind, int a, int b, int c, int d, const QString &text = {})
        {
            // Copies the canvas's font, pen and brush as they are at this call, because the job
            // may change them before the next one.
            m_r.ops.push_back({ kind, a, b, c, d, text, Font, Pen, Brush });
        }
        Recorder &m_r;
    };

    TPrinterOrientation m_orientation = TPrinterOrientation::Portrait;
    bool m_printing = false;
    // Holds a reference to its own recorder, which must therefore stay at one address while it is
    // drawn on.
    RecordingCanvas m_canvas { *this };
};

// The same primitives with nothing in between: the least any PDF of this planning costs.
void drawStraight(const std::vector<Recorder::Op> &ops, const QString &fileName)
{
    QPdfWriter writer(fileName);
    writer.setResolution(600);
    // Without margins the origin is the corner of the sheet, so recorded coordinates can be used
    // unchanged.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    for (const auto &op : ops) {
        switch (op.kind) {
        case Recorder::Op::Text: {
            QFont font(op.font.Name);
            // Points to pixels at 600 dots per inch: 12 points give 12 * 600 / 72 = 100 pixels.
            font.setPixelSize(qRound(op.font.Size * 600 / 72.0));
            font.setBold(op.font.Bold);
            p.setFont(font);
            const QFontMetrics fm = p.fontMetrics();
            // The text's background, painted first so that it does not cover the letters.
            p.fillRect(
                QRect(op.a, op.b, fm.horizontalAdvance(op.text), fm.height()), op.brush.Color);
            p.setPen(op.font.Color);
            // The recorded y is the top of the text, while drawText expects the baseline, hence
            // the ascent.
            p.drawText(op.a, op.b + fm.ascent(), op.text);
            break;
        }
        case Recorder::Op::Line:
            p.setPen(QPen(op.pen.Color, op.pen.Width, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(op.a, op.b, op.c, op.d);
            break;
        case Recorder::Op::Fill:
            p.fillRect(QRect(op.a, op.b, op.c - op.a, op.d - op.b), op.brush.Color);
            break;
        case Recorder::Op::Frame:
            p.setPen(QPen(op.pen.Color, op.pen.Width));
            p.setBrush(op.brush.Color);
            // A pen's outline reaches one pixel past the rectangle's width and height, so 10 to 30
            // becomes a width of 19 and the edge falls on 29.
            p.drawRect(QRect(op.a, op.b, op.c - op.a - 1, op.d - op.b - 1));
            break;
        case Recorder::Op::Page:
            writer.newPage();
            break;
        }
    }
    p.end();
}

// CPU time of this thread: other work on the machine does not count against the job.
class CpuTimer {
public:
    CpuTimer() { restart(); }
    void restart() { m_start = now(); }
    double elapsedMs() const { return (now() - m_start) / 1e6; }

private:
    static qint64 now()
    {
        timespec ts;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    qint64 m_start = 0;
};

// Works on its own copy, so the caller's order is kept. Needs at least one value; for an even
// count it takes the upper of the middle two, the third of four.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication qtApp(argc, argv);
    TApplication application;
    UseMetricCompatibleFonts();
    SetFormatSettings(FormatSettingsFromLocale(QLocale(QStringLiteral("fr_FR"))));
    QString failure;
    // Keeps the text of a message box in failure, which ends the measuring loop.
    application.SetMessageBoxHookForTesting(
        [&failure](const QString &, const QString &text) { failure = text; });

    // bench_print [runs] [where to keep the job's PDF]
    const QStringList args = QCoreApplication::arguments();
    // Zero, a negative number or text that is not a number gives one run, so the medians have a
    // value.
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 31;
    QTemporaryDir dir;
    // The default output goes with the temporary directory when the program ends; a path given as
    // second argument stays.
    const QString output = args.size() > 2 ? args[2] : dir.filePath(QStringLiteral("planning.pdf"));

    TForm1 form;
    form.ComboBox1->SetText(QStringLiteral("20"));
    const TDateTime monday = EncodeDate(2004, 1, 5);
    auto job = [&] {
        // Set before each job, so that every run prints the same week whatever the handler leaves
        // in the picker.
        form.DateTimePicker1->SetDate(monday);
        RunHandler([&form] { form.Button1Click(); });
    };

    auto recorder = std::make_unique<Recorder>();
    // Ownership passes to SetPrinter, so this pointer serves only to read the entries, which are
    // copied before the next printer is set.
    Recorder *recorded = recorder.get();
    SetPrinter(std::move(recorder));
    job();
    const std::vector<Recorder::Op> ops = recorded->ops;
    SetPrinter(std::make_unique<TCupsPrinter>(output));

    // Fonts and the PDF engine load on first use: not part of a job.
    const QString floorOutput = dir.filePath(QStringLiteral("floor.pdf"));
    job();
    drawStraight(ops, floorOutput);

    std::vector<double> jobMs, floorMs;
    // Job and floor alternate, so that a change in the machine's speed during the bench weighs on
    // both. A failure in the warm-up job already keeps the loop from starting.
    for (int i = 0; i < runs && failure.isEmpty(); ++i) {
        CpuTimer timer;
        job();
        jobMs.push_back(timer.elapsedMs());
        timer.restart();
        drawStraight(ops, floorOutput);
        floorMs.push_back(timer.elapsedMs());
    }
    // Must come before the medians: after an early failure the lists may be empty. Exit code 2
    // tells a failed job from one over budget.
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "print job failed: %s\n", qPrintable(failure));
        return 2;
    }

    const double jobMedian = median(jobMs);
    const double floorMedian = median(floorMs);
    const double ratio = jobMedian / floorMedian;
    std::printf("print job, Button1Click to PDF:  %8.2f ms CPU (median of %d)\n", jobMedian, runs);
    std::printf("floor, bare QPdfWriter:          %8.2f ms CPU (%zu primitives)\n", floorMedian,
        ops.size());
    std::printf("ratio:                           %8.2f (budget %.2f)\n", ratio, Budget);
    std::printf("PDF handed to the spooler:       %8lld bytes (floor %lld)\n",
        static_cast<long long>(QFileInfo(output).size()),
        static_cast<long long>(QFileInfo(floorOutput).size()));
    if (ratio > Budget) {
        std::printf("OVER BUDGET\n");
        return 1;
    }
    std::printf("within budget\n");
    return 0;
}
