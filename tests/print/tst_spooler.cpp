// SPDX-License-Identifier: GPL-3.0-or-later
#include "cupsprinter.h"
#include "cupsscheduler.h"
#include "exceptions.h"
#include "form1.h"
#include "pdftools.h"
#include "testsupport.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <functional>

namespace {

// The expected messages in spoolerRefusalIsReported and schedulerStoppedDuringJob spell this name
// out, so a change here must be made there too.
const QString Queue = QStringLiteral("tempadix-test");
const QString NoDefault = QStringLiteral("Aucune imprimante par défaut sélectionnée");
// What both SetOrientation and BeginDoc must answer while a document is still being handed over.
const QString Busy = QStringLiteral("Impression en cours");

// Pages count from 1, so the default page 0 can stand for "word not found" when a lookup falls
// back on an empty PdfWord.
struct PdfWord {
    int page = 0;
    QString text;
    QRectF box; // in points, from the page's top-left corner
};

// Has pdftotext write its bounding-box markup to standard output ("-") and walks it as XML. Words
// carry no page number of their own there, so the page is counted from the page elements passed on
// the way. Malformed or empty output ends the loop and returns the words read so far.
QList<PdfWord> pdfWords(const QString &pdf)
{
    QList<PdfWord> words;
    QXmlStreamReader xml(RunTool(
        QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") }));
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            // The attributes are taken before readElementText, which moves the reader on to the
            // closing tag of the word.
            const auto a = xml.attributes();
            PdfWord word;
            word.page = page;
            word.box = QRectF(QPointF(a.value(QLatin1String("xMin")).toDouble(),
                                  a.value(QLatin1String("yMin")).toDouble()),
                QPointF(a.value(QLatin1String("xMax")).toDouble(),
                    a.value(QLatin1String("yMax")).toDouble()));
            word.text = xml.readElementText();
            words.append(word);
        }
    }
    return words;
}

// Returns the first exact match in reading order. The list holds single words, so a text with a
// space in it is not found.
std::optional<PdfWord> findWord(const QList<PdfWord> &words, const QString &text)
{
    for (const PdfWord &word : words)
        if (word.text == text)
            return word;
    return std::nullopt;
}

// One page of a PDF as pixels, without smoothing so that every pixel is a drawn colour.
QImage render(const QString &pdf, int page, int dpi, const QRect &area = {})
{
    // The same number for -f and -l limits the output to one page.
    QStringList arguments { QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
        QString::number(page), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-aa"),
        QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no") };
    // The area is in pixels at the requested dpi, not in points; a null area renders the whole
    // page.
    if (!area.isNull())
        arguments << QStringLiteral("-x") << QString::number(area.x()) << QStringLiteral("-y")
                  << QString::number(area.y()) << QStringLiteral("-W")
                  << QString::number(area.width()) << QStringLiteral("-H")
                  << QString::number(area.height());
    arguments << pdf;
    // No output name is passed, so pdftoppm writes the image to standard output. Data that cannot
    // be decoded gives a null image.
    return QImage::fromData(RunTool(QStringLiteral("pdftoppm"), arguments), "PPM");
}

// Compares colours exactly, which works because render turns smoothing off: no blended shades
// appear at the edges. A null image has no rows and gives false.
bool hasColour(const QImage &image, QColor colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Runs the operation and returns the message of the Exception it throws, or an empty string if it
// throws none, so that success and failure can both be checked with one QCOMPARE. Exceptions of
// other types pass through.
QString thrown(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const Exception &error) {
        return error.Message();
    }
    return {};
}

// Two pages that tell themselves apart, the first with a red band.
void drawTwoPages(TPrinter &printer, const QString &first = QStringLiteral("Première"),
    const QString &second = QStringLiteral("Seconde"))
{
    // The caller must have called BeginDoc and must finish with EndDoc or Abort. The canvas
    // reference is taken once and still used after NewPage, so the printer has to keep the same
    // canvas for the whole document.
    TCanvas &canvas = printer.Canvas();
    canvas.Font.Size = 14;
    canvas.TextOut(500, 500, first);
    canvas.Brush.Color = Qt::red;
    canvas.FillRect(500, 1000, 2500, 1500);
    // TextOut fills the cell behind its text with the brush colour, so without this the second
    // page would show red as well.
    canvas.Brush.Color = Qt::white;
    printer.NewPage();
    canvas.TextOut(500, 500, second);
}

} // namespace

// The printer object on a real spooler: a private CUPS scheduler whose default queue writes
// what it prints to a file, read back with poppler's tools.
class TestSpooler : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // Canvas, on the printer's own PDF written to a file.
    void textStandsAtItsTopLeftCorner_data();
    void textStandsAtItsTopLeftCorner();
    void shapesCoverTheirPixels_data();
    void shapesCoverTheirPixels();
    void handingOverKeepsThePrinterBusy_data();
    void handingOverKeepsThePrinterBusy();

    // Printer object and spooler.
    void documentReachesTheSpooler();
    void printableAreaFollowsMarginsAndOrientation_data();
    void printableAreaFollowsMarginsAndOrientation();
    void abortSendsNothing();
    void defaultPrinterLookedForUntilFound_data();
    void defaultPrinterLookedForUntilFound();
    void spoolerRefusalIsReported_data();
    void spoolerRefusalIsReported();
    void namedQueueIsUsed_data();
    void namedQueueIsUsed();

    // The whole program: "Imprimer" pressed on the window.
    void pressingPrintSendsTheWeek();
    void failedJobSendsNothing();
    void schedulerStoppedDuringJob();

private:
    // Starts a private scheduler with a default queue (unless told otherwise) and installs a
    // fresh printer object for the system's default printer; skips the test without root.
    bool startScheduler(bool withDefault = true, const QMarginsF &marginsPt = {});
    std::unique_ptr<TForm1> showForm(int year, int month, int day, const QString &slot);
    // The click is handled before this returns, so the tests can look at errors and at the form's
    // date straight away.
    void press(TForm1 &form) { QTest::mouseClick(form.Button1, Qt::LeftButton); }

    TestEnvironment env;
    // Holds the PDFs of the tests that print to a file; the directory goes away with the test
    // object.
    QTemporaryDir m_dir;
    std::unique_ptr<CupsScheduler> m_scheduler;
    // Not owned: points at the printer handed to SetPrinter, for the calls made on TCupsPrinter
    // itself. It is valid only until cleanup replaces that printer.
    TCupsPrinter *m_printer = nullptr;
};

// A failure here stops the whole run, so a missing poppler tool is named once instead of failing
// each test that reads a PDF back.
void TestSpooler::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const char *tool : { "pdfinfo", "pdftotext", "pdftoppm" })
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(), tool);
}

// Runs after every test and every data row. The printer object goes before the scheduler it talks
// to, and m_printer is cleared because it would dangle. The final check means that a test
// expecting an error must take it itself; one left over fails the test.
void TestSpooler::cleanup()
{
    SetPrinter(nullptr);
    m_printer = nullptr;
    m_scheduler.reset();
    QCOMPARE(env.TakeErrors(), QStringList());
}

// On false the caller must return at once, since no new printer has been installed. Each call
// makes its own scheduler, so job counts start from zero in every test.
bool TestSpooler::startScheduler(bool withDefault, const QMarginsF &marginsPt)
{
    if (!CupsScheduler::CanRun())
        return false;
    m_scheduler = std::make_unique<CupsScheduler>();
    if (!m_scheduler->Start() || !m_scheduler->AddQueue(Queue, withDefault, marginsPt)) {
        // QVERIFY2 expands to a plain return, which a function returning bool cannot use. qFail
        // only records the failure, hence the explicit return after it.
        QTest::qFail(qPrintable(m_scheduler->Error()), __FILE__, __LINE__);
        return false;
    }
    auto printer = std::make_unique<TCupsPrinter>();
    // The plain pointer has to be taken before the move below gives up ownership.
    m_printer = printer.get();
    SetPrinter(std::move(printer));
    return true;
}

// Opens the program's window with the given date and slot length entered. The slot is text rather
// than a number so that a test can enter something invalid. Returns null if the window does not
// appear, which callers check with QVERIFY. The caller owns the form, so it is destroyed when the
// test ends, before cleanup removes the printer.
std::unique_ptr<TForm1> TestSpooler::showForm(int year, int month, int day, const QString &slot)
{
    auto form = std::make_unique<TForm1>();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    form->DateTimePicker1->SetDate(EncodeDate(year, month, day));
    form->ComboBox1->SetText(slot);
    return form;
}

void TestSpooler::textStandsAtItsTopLeftCorner_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("bold");
    QTest::newRow("slot label, 6 pt") << 6 << false;
    QTest::newRow("hour label, 10 pt bold") << 10 << true;
    QTest::newRow("day header, 14 pt bold") << 14 << true;
}

void TestSpooler::textStandsAtItsTopLeftCorner()
{
    QFETCH(int, size);
    QFETCH(bool, bold);
    const QString pdf = m_dir.filePath(QStringLiteral("text.pdf"));
    // Given a file name, the printer writes its PDF there, so this test needs no scheduler.
    TCupsPrinter printer(pdf);
    printer.BeginDoc();
    printer.Canvas().Font.Size = size;
    printer.Canvas().Font.Bold = bold;
    printer.Canvas().TextOut(600, 1200, QStringLiteral("Semaine"));
    printer.EndDoc();

    const auto word = findWord(pdfWords(pdf), QStringLiteral("Semaine"));
    QVERIFY(word);
    // 600 and 1200 pixels at 600 dpi are 72 and 144 points; the text's height is that of its
    // font in points, not in pixels.
    QVERIFY2(qAbs(word->box.left() - 72) < 0.5, qPrintable(QString::number(word->box.left())));
    QVERIFY2(qAbs(word->box.top() - 144) < 0.5, qPrintable(QString::number(word->box.top())));
    // For 14 points the height must lie between 14 and 17.5 points. A font sized in pixels would
    // be far below: 14 pixels at 600 dpi are 1.68 points.
    QVERIFY2(word->box.height() > size && word->box.height() < 1.25 * size,
        qPrintable(QString::number(word->box.height())));
}

void TestSpooler::shapesCoverTheirPixels_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");
    const QColor white(Qt::white);
    const QColor silver(192, 192, 192);
    const QColor red(Qt::red);
    // FillRect(100, 100, 200, 150), silver.
    QTest::newRow("fill, top-left pixel") << QPoint(100, 100) << silver;
    // Fills include their top and left edges but not the right and bottom ones: from 100 to 200
    // the last column is 199, from 100 to 150 the last row is 149.
    QTest::newRow("fill, last pixel inside") << QPoint(199, 149) << silver;
    QTest::newRow("fill, right edge excluded") << QPoint(200, 120) << white;
    QTest::newRow("fill, bottom edge excluded") << QPoint(150, 150) << white;
    // Line(100, 300, 400, 300) with a pen 5 pixels wide, red.
    QTest::newRow("thick line, upper half") << QPoint(200, 298) << red;
    QTest::newRow("thick line, lower half") << QPoint(200, 302) << red;
    QTest::newRow("thick line, above") << QPoint(200, 297) << white;
    QTest::newRow("thick line, below") << QPoint(200, 303) << white;
    QTest::newRow("thick line, flat start") << QPoint(99, 300) << white;
    // Rectangle(500, 100, 600, 200): outlined with a one-pixel black pen, filled silver.
    QTest::newRow("rectangle, left outline") << QPoint(500, 150) << QColor(Qt::black);
    QTest::newRow("rectangle, right outline inside") << QPoint(599, 150) << QColor(Qt::black);
    QTest::newRow("rectangle, right edge excluded") << QPoint(600, 150) << white;
    QTest::newRow("rectangle, fill") << QPoint(550, 150) << silver;
    // TextOut(750, 150) on white over a silver fill: the text's cell is opaque.
    QTest::newRow("text cell, top-left corner") << QPoint(751, 151) << white;
    QTest::newRow("left of the text cell") << QPoint(748, 151) << silver;
    QTest::newRow("above the text cell") << QPoint(760, 148) << silver;
}

void TestSpooler::shapesCoverTheirPixels()
{
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);
    // Drawn and rendered by the first row that runs, then reused by the others, which only look up
    // one pixel. If rendering fails the image stays null and the next row tries again.
    static QImage page;
    if (page.isNull()) {
        const QString pdf = m_dir.filePath(QStringLiteral("shapes.pdf"));
        TCupsPrinter printer(pdf);
        printer.BeginDoc();
        TCanvas &canvas = printer.Canvas();
        canvas.Brush.Color = QColor(192, 192, 192);
        canvas.FillRect(100, 100, 200, 150);
        canvas.Pen.Width = 5;
        canvas.Pen.Color = Qt::red;
        canvas.Line(100, 300, 400, 300);
        canvas.Pen.Width = 1;
        canvas.Pen.Color = Qt::black;
        canvas.Rectangle(500, 100, 600, 200);
        // Still the silver brush set above. It turns white only after this fill, so that the
        // text's cell stands out against it.
        canvas.FillRect(700, 100, 1500, 300);
        canvas.Brush.Color = Qt::white;
        canvas.Font.Size = 14;
        canvas.TextOut(750, 150, QStringLiteral("x"));
        printer.EndDoc();
        // Rendering at the printer's own resolution makes one image pixel equal one canvas pixel.
        // The crop holds all the shapes, which end at x = 1500 and y = 400 at most.
        page = render(pdf, 1, TCupsPrinter::Resolution, QRect(0, 0, 1600, 400));
        QVERIFY(!page.isNull());
    }
    QCOMPARE(page.pixelColor(pixel), colour);
}

void TestSpooler::handingOverKeepsThePrinterBusy_data()
{
    QTest::addColumn<bool>("atPageBreak");
    QTest::newRow("page break") << true;
    QTest::newRow("end of the document") << false;
}

void TestSpooler::handingOverKeepsThePrinterBusy()
{
    QFETCH(bool, atPageBreak);
    const QString pdf = m_dir.filePath(QStringLiteral("busy.pdf"));
    // Both rows write to the same name, so an old file must not be mistaken for this row's result.
    QFile::remove(pdf);
    TCupsPrinter printer(pdf);
    QStringList errors;
    bool ran = false;
    // What a second press of "Imprimer" or a stray abort would do meanwhile.
    auto meddle = [&] {
        // The timer fires only when events are processed, and the test itself never does that. The
        // flag therefore proves that the printer ran an event loop during the handover.
        ran = true;
        errors << thrown([&] { printer.SetOrientation(TPrinterOrientation::Landscape); })
               << thrown([&] { printer.BeginDoc(); });
        // Must have no effect at this moment: the document is still expected to come out with both
        // of its pages.
        printer.Abort();
    };

    printer.BeginDoc();
    TCanvas &canvas = printer.Canvas();
    canvas.TextOut(500, 500, QStringLiteral("Première"));
    if (atPageBreak)
        QTimer::singleShot(0, meddle);
    printer.NewPage();
    // Set only after NewPage has returned, so the first chance to run comes inside EndDoc.
    if (!atPageBreak)
        QTimer::singleShot(0, meddle);
    canvas.TextOut(500, 500, QStringLiteral("Seconde"));
    printer.EndDoc();

    QVERIFY(ran);
    QCOMPARE(errors, QStringList({ Busy, Busy }));
    QVERIFY(!printer.Printing());
    // Landscape was refused, not stored for later.
    QCOMPARE(printer.Orientation(), TPrinterOrientation::Portrait);
    QCOMPARE(PdfInfo(pdf).value(QStringLiteral("Pages")), QStringLiteral("2"));
    const QString text = PdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Première")) && text.contains(QStringLiteral("Seconde")));
}

void TestSpooler::documentReachesTheSpooler()
{
    if (!startScheduler())
        return;
    TPrinter &printer = Printer();
    QCOMPARE(printer.Orientation(), TPrinterOrientation::Portrait);
    printer.BeginDoc();
    QVERIFY(printer.Printing());
    // A queue that tells no margins prints the whole A4 sheet: 4961 x 7016 pixels at 600 dpi.
    QCOMPARE(printer.PageWidth(), 4961);
    QCOMPARE(printer.PageHeight(), 7016);
    drawTwoPages(printer);
    printer.EndDoc();
    QVERIFY(!printer.Printing());

    // EndDoc only hands the job over; the queue writes its output file afterwards, so the file may
    // be read only once the job has finished.
    QVERIFY2(m_scheduler->WaitForFinishedJobs(1, 20000), qPrintable(m_scheduler->LogTail()));
    const QList<CupsScheduler::Job> jobs = m_scheduler->Jobs();
    QCOMPARE(jobs.size(), 1);
    QVERIFY(jobs[0].completed);
    QCOMPARE(jobs[0].queue, Queue);
    // The document is given no title, so the job and the PDF must both show an empty one.
    QCOMPARE(jobs[0].title, QString());

    const QString pdf = m_scheduler->OutputFile(Queue);
    const auto info = PdfInfo(pdf);
    QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("2"));
    QCOMPARE(info.value(QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
    QCOMPARE(info.value(QStringLiteral("Page rot")), QStringLiteral("0"));
    QCOMPARE(info.value(QStringLiteral("Title")), QString());
    const QList<PdfWord> words = pdfWords(pdf);
    // If the word is missing, the fallback has page 0 and the comparison fails with a readable
    // value.
    QCOMPARE(findWord(words, QStringLiteral("Première")).value_or(PdfWord()).page, 1);
    QCOMPARE(findWord(words, QStringLiteral("Seconde")).value_or(PdfWord()).page, 2);
    // A low resolution is enough: the band of 2000 x 500 pixels at 600 dpi is still about 67 x 17
    // pixels at 20 dpi.
    QVERIFY(hasColour(render(pdf, 1, 20), Qt::red));
}

void TestSpooler::printableAreaFollowsMarginsAndOrientation_data()
{
    QTest::addColumn<QMarginsF>("marginsPt");
    QTest::addColumn<TPrinterOrientation>("orientation");
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<QPointF>("origin"); // where the printable area begins, in points

    const QMarginsF none;
    // Left, top, right and bottom all differ so that a swap shows.
    const QMarginsF margins(12, 24, 36, 48);
    const QString portrait = QStringLiteral("595 x 842 pts (A4)");
    const QString landscape = QStringLiteral("842 x 595 pts (A4)");
    QTest::newRow("no margins, portrait")
        << none << TPrinterOrientation::Portrait << QSize(4961, 7016) << portrait << QPointF(0, 0);
    QTest::newRow("no margins, landscape") << none << TPrinterOrientation::Landscape
                                           << QSize(7016, 4961) << landscape << QPointF(0, 0);
    // 210 mm less 48 points is 193.07 mm, 4561 pixels; 297 mm less 72 points is 271.6 mm.
    QTest::newRow("margins, portrait") << margins << TPrinterOrientation::Portrait
                                       << QSize(4561, 6416) << portrait << QPointF(12, 24);
    // The sheet is turned so that its top margin (24) lies on the left and its right margin (36)
    // on top. Width and height swap with it.
    QTest::newRow("margins, landscape") << margins << TPrinterOrientation::Landscape
                                        << QSize(6416, 4561) << landscape << QPointF(24, 36);
}

void TestSpooler::printableAreaFollowsMarginsAndOrientation()
{
    QFETCH(QMarginsF, marginsPt);
    QFETCH(TPrinterOrientation, orientation);
    QFETCH(QSize, pixels);
    QFETCH(QString, pageSize);
    QFETCH(QPointF, origin);
    if (!startScheduler(true, marginsPt))
        return;
    TPrinter &printer = Printer();
    printer.SetOrientation(orientation);
    // The size must be known before a document is open, and must not change when BeginDoc opens
    // one.
    QCOMPARE(QSize(printer.PageWidth(), printer.PageHeight()), pixels);
    printer.BeginDoc();
    QCOMPARE(QSize(printer.PageWidth(), printer.PageHeight()), pixels);
    printer.Canvas().TextOut(0, 0, QStringLiteral("Origine"));
    printer.EndDoc();

    QVERIFY2(m_scheduler->WaitForFinishedJobs(1, 20000), qPrintable(m_scheduler->LogTail()));
    const QString pdf = m_scheduler->OutputFile(Queue);
    QCOMPARE(PdfInfo(pdf).value(QStringLiteral("Page size")), pageSize);
    const auto word = findWord(pdfWords(pdf), QStringLiteral("Origine"));
    QVERIFY(word);
    // The horizontal and vertical offsets together must stay below one point.
    QVERIFY2((word->box.topLeft() - origin).manhattanLength() < 1,
        qPrintable(QStringLiteral("%1 %2").arg(word->box.left()).arg(word->box.top())));
}

void TestSpooler::abortSendsNothing()
{
    if (!startScheduler())
        return;
    TPrinter &printer = Printer();
    printer.BeginDoc();
    // Both pages carry the same word, so any page that slipped through to the later document would
    // be noticed.
    drawTwoPages(printer, QStringLiteral("Abandonné"), QStringLiteral("Abandonné"));
    printer.Abort();
    QVERIFY(!printer.Printing());
    QCOMPARE(m_scheduler->JobCount(), 0);

    // The printer is free for the next document, which alone arrives.
    printer.BeginDoc();
    drawTwoPages(printer);
    printer.EndDoc();
    QVERIFY2(m_scheduler->WaitForFinishedJobs(1, 20000), qPrintable(m_scheduler->LogTail()));
    const QString text = PdfText(m_scheduler->OutputFile(Queue));
    QVERIFY(text.contains(QStringLiteral("Première")));
    QVERIFY(!text.contains(QStringLiteral("Abandonné")));
}

void TestSpooler::defaultPrinterLookedForUntilFound_data()
{
    QTest::addColumn<bool>("schedulerRunning");
    QTest::addColumn<QString>("error");
    QTest::newRow("queue but no default") << true << NoDefault;
    QTest::newRow("no scheduler answering")
        << false
        << QStringLiteral(
               "Le document n'a pas pu être imprimé : le service d'impression ne répond pas");
}

void TestSpooler::defaultPrinterLookedForUntilFound()
{
    QFETCH(bool, schedulerRunning);
    QFETCH(QString, error);
    // The queue exists but is not the default one, so the printer has nothing to choose.
    if (!startScheduler(false))
        return;
    if (!schedulerRunning)
        m_scheduler->Stop();
    TPrinter &printer = Printer();
    // Even reading the orientation needs a printer. The three calls must each report the error,
    // and none may leave the printer in a printing state.
    QCOMPARE(thrown([&] { printer.Orientation(); }), error);
    QCOMPARE(thrown([&] { printer.SetOrientation(TPrinterOrientation::Portrait); }), error);
    QCOMPARE(thrown([&] { printer.BeginDoc(); }), error);
    QVERIFY(!printer.Printing());

    // The same printer object finds the default printer once there is one.
    if (!schedulerRunning)
        QVERIFY2(m_scheduler->Start(), qPrintable(m_scheduler->Error()));
    // Adding the queue again under the same name, now as the default. The earlier failures must
    // not be remembered: the next call looks for a printer afresh.
    QVERIFY2(m_scheduler->AddQueue(Queue, true), qPrintable(m_scheduler->Error()));
    QCOMPARE(printer.Orientation(), TPrinterOrientation::Portrait);
    QCOMPARE(m_printer->DestinationName(), Queue);
}

void TestSpooler::spoolerRefusalIsReported_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("reason");
    // Each reason completes the common opening of the message, which the test puts in front of it.
    QTest::newRow("scheduler stopped") << "stop"
                                       << "le service d'impression ne répond pas";
    QTest::newRow("queue rejects jobs") << "reject"
                                        << "l'imprimante n'accepte pas de travaux";
    QTest::newRow("queue removed") << "remove"
                                   << "l'imprimante est introuvable";
}

void TestSpooler::spoolerRefusalIsReported()
{
    QFETCH(QString, refusal);
    QFETCH(QString, reason);
    if (!startScheduler())
        return;
    TPrinter &printer = Printer();
    // The document is opened and drawn while all is well; the refusal comes afterwards, so that
    // EndDoc is the call that has to report it.
    printer.BeginDoc();
    drawTwoPages(printer);
    if (refusal == QLatin1String("stop"))
        m_scheduler->Stop();
    else if (refusal == QLatin1String("reject"))
        QVERIFY2(m_scheduler->RejectJobs(Queue), qPrintable(m_scheduler->Error()));
    else
        QVERIFY2(m_scheduler->RemoveQueue(Queue), qPrintable(m_scheduler->Error()));

    const QString expected
        = QStringLiteral("Le document n'a pas pu être imprimé sur « tempadix-test » : ") + reason;
    QCOMPARE(thrown([&] { printer.EndDoc(); }), expected);
    QVERIFY(!printer.Printing());
    // A stopped scheduler cannot be asked about its jobs, so it is started again before the count.
    if (refusal == QLatin1String("stop"))
        QVERIFY2(m_scheduler->Start(), qPrintable(m_scheduler->Error()));
    QCOMPARE(m_scheduler->JobCount(), 0);
}

void TestSpooler::namedQueueIsUsed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    // An empty error stands for a job that prints, matching what thrown returns when nothing is
    // thrown.
    QTest::newRow("a queue other than the default") << "autre" << QString();
    QTest::newRow("no such queue") << "absente"
                                   << "L'imprimante « absente » est introuvable";
}

void TestSpooler::namedQueueIsUsed()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    if (!startScheduler())
        return;
    QVERIFY2(
        m_scheduler->AddQueue(QStringLiteral("autre"), false), qPrintable(m_scheduler->Error()));
    // Set before the printer is first used, so the name applies from the first lookup. The default
    // queue exists too and must not be used in place of a missing one.
    m_printer->SetRequestedDestination(name);
    TPrinter &printer = Printer();
    // The three calls are wrapped together, so the test does not fix which of them reports the
    // missing queue.
    QCOMPARE(thrown([&] {
        printer.BeginDoc();
        drawTwoPages(printer);
        printer.EndDoc();
    }),
        error);
    if (!error.isEmpty()) {
        QVERIFY(!printer.Printing());
        QCOMPARE(m_scheduler->JobCount(), 0);
        return;
    }
    QVERIFY2(m_scheduler->WaitForFinishedJobs(1, 20000), qPrintable(m_scheduler->LogTail()));
    QCOMPARE(m_scheduler->Jobs().value(0).queue, name);
    QVERIFY(PdfText(m_scheduler->OutputFile(name)).contains(QStringLiteral("Première")));
}

// 5 January 2004 is a Monday. A successful print moves the date on by a week, to the 12th, ready
// for the next sheet; the two tests below check that a failed one leaves it alone.
void TestSpooler::pressingPrintSendsTheWeek()
{
    if (!startScheduler())
        return;
    auto form = showForm(2004, 1, 5, QStringLiteral("20"));
    QVERIFY(form);
    press(*form);
    // Checked before waiting for the job, so a failed press shows its message rather than a
    // timeout.
    QCOMPARE(env.TakeErrors(), QStringList());
    QCOMPARE(DateOf(form->DateTimePicker1->DateTime()), EncodeDate(2004, 1, 12));

    QVERIFY2(m_scheduler->WaitForFinishedJobs(1, 20000), qPrintable(m_scheduler->LogTail()));
    QVERIFY(m_scheduler->Jobs().value(0).completed);
    const QString pdf = m_scheduler->OutputFile(Queue);
    const auto info = PdfInfo(pdf);
    QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("2"));
    QCOMPARE(info.value(QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));
    QCOMPARE(info.value(QStringLiteral("Page rot")), QStringLiteral("0"));
    // pdftotext keeps each line of text whole: the headers, "NOTES" and the week label.
    const QString text = PdfText(pdf).simplified();
    for (int day = 5; day <= 11; ++day) {
        const QString header
            = FormatDateTime(QStringLiteral("dddd d mmm"), EncodeDate(2004, 1, day));
        QVERIFY2(text.contains(header), qPrintable(header));
    }
    QVERIFY(text.contains(QStringLiteral("NOTES")));
    // 1 January 2004 is a Thursday, so week 1 ends on Sunday the 4th and the 5th opens week 2.
    QVERIFY(text.contains(QStringLiteral("Semaine n° 2")));
    // The Sunday column, "NOTES" and the week label are red on page 2; page 1 has no red.
    QVERIFY(hasColour(render(pdf, 2, 20), Qt::red));
    QVERIFY(!hasColour(render(pdf, 1, 20), Qt::red));
}

void TestSpooler::failedJobSendsNothing()
{
    if (!startScheduler())
        return;
    auto form = showForm(2004, 1, 5, QStringLiteral("abc"));
    QVERIFY(form);
    press(*form);
    // Taking the error also empties the list, which cleanup then expects to find empty.
    QCOMPARE(env.TakeErrors(), QStringList { "'abc' n'est pas une valeur entière correcte." });
    QCOMPARE(DateOf(form->DateTimePicker1->DateTime()), EncodeDate(2004, 1, 5));
    // The failed press must leave no document open, or the next one would be refused as busy.
    QVERIFY(!Printer().Printing());
    QCOMPARE(m_scheduler->JobCount(), 0);
}

void TestSpooler::schedulerStoppedDuringJob()
{
    if (!startScheduler())
        return;
    auto form = showForm(2004, 1, 5, QStringLiteral("20"));
    QVERIFY(form);
    // The queue is known before: the first wait of the job is the page break.
    QCOMPARE(Printer().Orientation(), TPrinterOrientation::Portrait);
    // Runs at the page break, while the first page is handed over.
    QTimer::singleShot(0, [this] { m_scheduler->Stop(); });
    press(*form);
    // Shown through the window, the message ends with a full stop, which the exception text in
    // spoolerRefusalIsReported does not have.
    QCOMPARE(env.TakeErrors(),
        QStringList { "Le document n'a pas pu être imprimé sur « tempadix-test » : le "
                      "service d'impression ne répond pas." });
    QCOMPARE(DateOf(form->DateTimePicker1->DateTime()), EncodeDate(2004, 1, 5));
    // Still answered with the scheduler stopped, because a queue was found earlier; in
    // defaultPrinterLookedForUntilFound the same call fails, as none had been found yet.
    QCOMPARE(Printer().Orientation(), TPrinterOrientation::Portrait);
    QVERIFY2(m_scheduler->Start(), qPrintable(m_scheduler->Error()));
    QCOMPARE(m_scheduler->JobCount(), 0);
}

QTEST_MAIN(TestSpooler)
#include "tst_spooler.moc"
