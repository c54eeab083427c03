// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1access.h"
#include "recordingprinter.h"
#include "testsupport.h"

#include <QTest>

using Call = RecordingPrinter::Call;
using Op = RecordingPrinter::Op;

namespace {

// Compared with the fonts recorded for texts: red for the columns a row lists in redColumns, black
// for the others.
const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);

QPoint at(const Call &c)
{
    return QPoint(c.x1, c.y1);
}

} // namespace

// The whole job, pressed through the real window onto a recording printer.
class TestPrintJob : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test runs a _data slot first, then its test once for each row, with init() and cleanup()
    // around each of those runs.
    void pageLayout_data();
    void pageLayout();
    void week_data();
    void week();
    void lastTextsTakeTheLastColumnsSettings_data();
    void lastTextsTakeTheLastColumnsSettings();
    void failedJobLeavesNothingBehind_data();
    void failedJobLeavesNothingBehind();
    void lastDaysOfTheCalendar_data();
    void lastDaysOfTheCalendar();
    void landscapePrinterPrintsPortrait();
    void secondPressWhileHandingOver_data();
    void secondPressWhileHandingOver();
    void slotTextChangedAtPageBreak_data();
    void slotTextChangedAtPageBreak();

private:
    // Hands a new recorder to SetPrinter and points m_printer at it. The caller gets a reference
    // and owns nothing.
    RecordingPrinter &install(
        int width, int height, TPrinterOrientation orientation = TPrinterOrientation::Portrait);
    void start(int year, int month, int day);
    // DateOf drops the time of day, so the result can be compared with a plain EncodeDate value.
    TDateTime picker() const { return DateOf(m_form->DateTimePicker1->DateTime()); }
    // The click is delivered before mouseClick returns, so the tests check the recorder, the
    // errors and the picker straight after it.
    void press() { QTest::mouseClick(m_form->Button1, Qt::LeftButton); }
    // The day headers (the 14-point texts) of one page.
    QList<Call> headers(int page) const;

    // Declared before m_form, so it is built before the form and destroyed after it.
    TestEnvironment env;
    std::unique_ptr<TForm1> m_form;
    // Not owned. It follows the latest install() and is null after cleanup().
    RecordingPrinter *m_printer = nullptr;
};

// A new form for each row keeps slot texts and dates from leaking between rows. The last step
// throws away errors noted during the set-up, so a test sees just those of its own presses.
void TestPrintJob::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    install(4961, 7016);
    env.TakeErrors();
}

// The comparison comes last because a failed QCOMPARE returns at once: by then the printer and the
// form are already gone. It fails the row if an error was shown that the test did not take with
// TakeErrors() itself.
void TestPrintJob::cleanup()
{
    SetPrinter(nullptr);
    m_printer = nullptr;
    m_form.reset();
    QCOMPARE(env.TakeErrors(), QStringList());
}

RecordingPrinter &TestPrintJob::install(int width, int height, TPrinterOrientation orientation)
{
    auto printer = std::make_unique<RecordingPrinter>(width, height, orientation);
    // The raw pointer is taken first, since the unique_ptr is empty once moved from.
    m_printer = printer.get();
    SetPrinter(std::move(printer));
    return *m_printer;
}

void TestPrintJob::start(int year, int month, int day)
{
    m_form->DateTimePicker1->SetDate(EncodeDate(year, month, day));
}

// Day headers are told apart by their size alone, so a second kind of 14-point text would break
// the counts here. Pages count from 1, and the result keeps the order of drawing.
QList<Call> TestPrintJob::headers(int page) const
{
    QList<Call> result;
    for (const Call &c : m_printer->CallsOf(RecordingPrinter::TextOutOp)) {
        if (c.page == page && c.font.Size == 14)
            result.append(c);
    }
    return result;
}

// The second row scales the first: widths by 4760/4961, heights by 6814/7016. The left edges add
// up rounded steps: 125 gives 120 and the step of 1150 gives 1103, so the fourth is 120 + 3 × 1103
// = 3429, where scaling 3575 directly would give 3430. The two tops differ, as 200 gives 194 by
// height and 192 by width.
void TestPrintJob::pageLayout_data()
{
    QTest::addColumn<QSize>("printable");
    QTest::addColumn<QList<int>>("lefts"); // the columns of both pages
    QTest::addColumn<int>("headerIndent");
    QTest::addColumn<int>("firstRowDrop");
    QTest::addColumn<int>("top1");
    QTest::addColumn<int>("top2");
    // The QRect just carries two corners. The test builds its own from the recorded corners in the
    // same way, so QRect's inclusive right and bottom edges do not matter.
    QTest::addColumn<QRect>("notesBox"); // left, top to right, bottom
    QTest::addColumn<QPoint>("notes");
    QTest::addColumn<QPoint>("weekLabel");

    QTest::newRow("factors 1") << QSize(4961, 7016) << QList<int> { 125, 1275, 2425, 3575 } << 100
                               << 300 << 200 << 200 << QRect(QPoint(3600, 540), QPoint(4600, 6512))
                               << QPoint(4000, 700) << QPoint(3920, 830);
    QTest::newRow("4760 x 6814") << QSize(4760, 6814) << QList<int> { 120, 1223, 2326, 3429 } << 96
                                 << 291 << 194 << 192
                                 << QRect(QPoint(3454, 524), QPoint(4414, 6243))
                                 << QPoint(3838, 680) << QPoint(3761, 806);
}

void TestPrintJob::pageLayout()
{
    QFETCH(QSize, printable);
    QFETCH(QList<int>, lefts);
    QFETCH(int, headerIndent);
    QFETCH(int, firstRowDrop);
    QFETCH(int, top1);
    QFETCH(int, top2);
    QFETCH(QRect, notesBox);
    QFETCH(QPoint, notes);
    QFETCH(QPoint, weekLabel);

    install(printable.width(), printable.height());
    start(2004, 1, 6);
    press();

    // Each column's header, then its first hour label at the column's left edge.
    const QList<Call> texts = m_printer->CallsOf(RecordingPrinter::TextOutOp);
    // Relies on the drawing order: the text that follows a 14-point header is the first hour label
    // of that column.
    QList<Call> firstHours;
    for (int i = 0; i + 1 < texts.size(); ++i) {
        if (texts[i].font.Size == 14)
            firstHours.append(texts[i + 1]);
    }
    // The counts are checked before the loops below index these lists, so a missing column fails
    // the test rather than reading past the end.
    QCOMPARE(firstHours.size(), 7);
    const QList<Call> page1 = headers(1);
    const QList<Call> page2 = headers(2);
    QCOMPARE(page1.size(), 4);
    QCOMPARE(page2.size(), 3);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(at(page1[i]), QPoint(lefts[i] + headerIndent, top1));
        QCOMPARE(at(firstHours[i]), QPoint(lefts[i], top1 + firstRowDrop));
    }
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(at(page2[i]), QPoint(lefts[i] + headerIndent, top2));
        // Page 2 holds columns 5 to 7, so its first hour labels start at index 4.
        QCOMPARE(at(firstHours[4 + i]), QPoint(lefts[i], top2 + firstRowDrop));
    }

    const QList<Call> boxes = m_printer->CallsOf(RecordingPrinter::RectangleOp);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].page, 2);
    QCOMPARE(QRect(QPoint(boxes[0].x1, boxes[0].y1), QPoint(boxes[0].x2, boxes[0].y2)), notesBox);
    // NOTES and the week label are the last two texts of the job, in that order. The week number
    // itself is left to week().
    QCOMPARE(texts[texts.size() - 2].text, QStringLiteral("NOTES"));
    QCOMPARE(at(texts[texts.size() - 2]), notes);
    QVERIFY(texts.last().text.startsWith(QStringLiteral("Semaine n° ")));
    QCOMPARE(at(texts.last()), weekLabel);
    QCOMPARE(texts.last().page, 2);
}

void TestPrintJob::week_data()
{
    QTest::addColumn<TDateTime>("firstDay");
    QTest::addColumn<QStringList>("days");
    // Red falls on Sundays and public holidays. In the week from 8 July 2006, column 2 is Sunday
    // the 9th and column 7 is 14 July; in the one from 29 December 2003, column 4 is 1 January.
    QTest::addColumn<QList<int>>("redColumns"); // 1 to 7
    QTest::addColumn<QString>("weekLabel");
    QTest::addColumn<TDateTime>("nextFirstDay");

    QTest::newRow("Monday 5 January 2004")
        << EncodeDate(2004, 1, 5)
        << QStringList { "lundi 5 janv.", "mardi 6 janv.", "mercredi 7 janv.", "jeudi 8 janv.",
               "vendredi 9 janv.", "samedi 10 janv.", "dimanche 11 janv." }
        << QList<int> { 7 } << "Semaine n° 2" << EncodeDate(2004, 1, 12);
    // The label goes by the first day: it stays at 2, as in the row above, though five of the
    // seven days fall after Sunday the 11th.
    QTest::newRow("Saturday 10 January 2004")
        << EncodeDate(2004, 1, 10)
        << QStringList { "samedi 10 janv.", "dimanche 11 janv.", "lundi 12 janv.", "mardi 13 janv.",
               "mercredi 14 janv.", "jeudi 15 janv.", "vendredi 16 janv." }
        << QList<int> { 2 } << "Semaine n° 2" << EncodeDate(2004, 1, 17);
    QTest::newRow("ending on Friday 14 July 2006")
        << EncodeDate(2006, 7, 8)
        << QStringList { "samedi 8 juil.", "dimanche 9 juil.", "lundi 10 juil.", "mardi 11 juil.",
               "mercredi 12 juil.", "jeudi 13 juil.", "vendredi 14 juil." }
        << QList<int> { 2, 7 } << "Semaine n° 27" << EncodeDate(2006, 7, 15);
    QTest::newRow("across the new year")
        << EncodeDate(2003, 12, 29)
        << QStringList { "lundi 29 déc.", "mardi 30 déc.", "mercredi 31 déc.", "jeudi 1 janv.",
               "vendredi 2 janv.", "samedi 3 janv.", "dimanche 4 janv." }
        << QList<int> { 4, 7 } << "Semaine n° 53" << EncodeDate(2004, 1, 5);
}

void TestPrintJob::week()
{
    QFETCH(TDateTime, firstDay);
    QFETCH(QStringList, days);
    QFETCH(QList<int>, redColumns);
    QFETCH(QString, weekLabel);
    QFETCH(TDateTime, nextFirstDay);

    m_form->DateTimePicker1->SetDate(firstDay);
    press();

    // The list must match exactly, so one job means one page break, one document, and an
    // orientation set before it begins and again after it ends.
    QCOMPARE(m_printer->DocumentOps(),
        (QList<Op> { RecordingPrinter::SetOrientationOp, RecordingPrinter::BeginDocOp,
            RecordingPrinter::NewPageOp, RecordingPrinter::EndDocOp,
            RecordingPrinter::SetOrientationOp }));
    QCOMPARE(m_printer->Submitted(), 1);

    const QList<Call> all = headers(1) + headers(2);
    QStringList printed;
    for (int column = 1; column <= 7; ++column) {
        printed << all[column - 1].text;
        QCOMPARE(all[column - 1].font.Color, redColumns.contains(column) ? Red : Black);
    }
    QCOMPARE(printed, days);

    const QList<Call> texts = m_printer->CallsOf(RecordingPrinter::TextOutOp);
    // NOTES and the week label share the colour of the seventh column: red when that day is a
    // Sunday or a holiday, otherwise black.
    const QColor last = redColumns.contains(7) ? Red : Black;
    QCOMPARE(texts[texts.size() - 2].text, QStringLiteral("NOTES"));
    QCOMPARE(texts[texts.size() - 2].font.Color, last);
    QCOMPARE(texts.last().text, weekLabel);
    QCOMPARE(texts.last().font.Color, last);

    // After a printed week the picker moves on seven days, ready for the next press: 5 January
    // becomes 12 January.
    QCOMPARE(picker(), nextFirstDay);
}

void TestPrintJob::lastTextsTakeTheLastColumnsSettings_data()
{
    QTest::addColumn<QString>("slotLength");
    QTest::addColumn<int>("size");
    // With 20 the hours have slot labels in 6 points, and the last two texts keep that size. With
    // 61 no slot label fits within the hour, so they keep the 10 points of the hour labels.
    QTest::newRow("slot rows: 6 pt") << "20" << 6;
    QTest::newRow("hour rows only: 10 pt") << "61" << 10;
}

void TestPrintJob::lastTextsTakeTheLastColumnsSettings()
{
    QFETCH(QString, slotLength);
    QFETCH(int, size);

    m_form->ComboBox1->SetText(slotLength);
    start(2004, 1, 6); // the seventh day is an ordinary Monday
    press();

    const QList<Call> texts = m_printer->CallsOf(RecordingPrinter::TextOutOp);
    for (const Call &c : texts.mid(texts.size() - 2)) {
        QCOMPARE(c.font.Name, QStringLiteral("Arial"));
        QVERIFY(!c.font.Bold);
        QCOMPARE(c.font.Size, size);
        QCOMPARE(c.font.Color, Black);
        QCOMPARE(c.brush.Color, QColor(Qt::white));
    }
    const Call box = m_printer->CallsOf(RecordingPrinter::RectangleOp).first();
    QCOMPARE(box.pen.Width, 1);
    QCOMPARE(box.pen.Color, Black);
    QCOMPARE(box.brush.Color, QColor(Qt::white));
}

void TestPrintJob::failedJobLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("slotLength");
    // Held as an int so that -1 can stand beside the Op values. failNth counts calls of that
    // operation from 1.
    QTest::addColumn<int>("failOp"); // -1: the printer does not fail
    QTest::addColumn<int>("failNth");
    QTest::addColumn<QString>("shown");

    const QString zero = QStringLiteral("Division flottante par zéro.");
    QTest::newRow("not a number") << "abc" << -1 << 0
                                  << "'abc' n'est pas une valeur entière correcte.";
    QTest::newRow("0") << "0" << -1 << 0 << zero;
    // Lengths over an hour do not all fail: 61 prints in the test above, while 120 and 500 end in
    // the same message as 0.
    QTest::newRow("120") << "120" << -1 << 0 << zero;
    QTest::newRow("500") << "500" << -1 << 0 << zero;
    QTest::newRow("negative") << "-20" << -1 << 0
                              << "'-20' n'est pas une durée de rendez-vous correcte.";
    QTest::newRow("negative beyond an hour")
        << "-120" << -1 << 0 << "'-120' n'est pas une durée de rendez-vous correcte.";
    QTest::newRow("no default printer") << "20" << int(RecordingPrinter::OrientationOp) << 1
                                        << "Aucune imprimante par défaut sélectionnée.";
    QTest::newRow("printer cannot be opened")
        << "20" << int(RecordingPrinter::BeginDocOp) << 1 << "Imprimante sélectionnée incorrecte.";
    QTest::newRow("page break refused")
        << "20" << int(RecordingPrinter::NewPageOp) << 1 << "Impression interrompue.";
    // Page 1 shades hours 12 and 13 of four columns: the 17th band is on page 2.
    QTest::newRow("drawing fails on page 2")
        << "20" << int(RecordingPrinter::FillRectOp) << 17 << "Impression interrompue.";
    QTest::newRow("spooler refuses the document")
        << "20" << int(RecordingPrinter::EndDocOp) << 1 << "Le document n'a pas été accepté.";
}

void TestPrintJob::failedJobLeavesNothingBehind()
{
    QFETCH(QString, slotLength);
    QFETCH(int, failOp);
    QFETCH(int, failNth);
    QFETCH(QString, shown);

    // Landscape on purpose: a job sets portrait, so on a portrait printer a forgotten restore
    // would go unnoticed.
    RecordingPrinter &printer = install(4961, 7016, TPrinterOrientation::Landscape);
    if (failOp >= 0) {
        QString message = shown;
        // The recorder throws the message without its full stop, and the text shown must have it:
        // "Impression interrompue" becomes "Impression interrompue."
        message.chop(1);
        printer.FailAt(Op(failOp), failNth, message);
    }
    m_form->ComboBox1->SetText(slotLength);
    start(2004, 1, 14);
    press();

    QCOMPARE(env.TakeErrors(), QStringList { shown });
    QCOMPARE(printer.Submitted(), 0);
    // This holds even for the row where EndDoc is the call that fails, so the recorder must not
    // list a call that it refused.
    QVERIFY(printer.CallsOf(RecordingPrinter::EndDocOp).isEmpty());
    QVERIFY(!printer.Printing());
    // A document that was begun is discarded, and nothing is drawn after that.
    const QList<Op> ops = printer.DocumentOps();
    // Once a document has begun, the last two calls must be the abort and then the restored
    // orientation. A job that stopped earlier has nothing to abort.
    if (ops.contains(RecordingPrinter::BeginDocOp)) {
        QCOMPARE(ops.count(RecordingPrinter::AbortOp), 1);
        QCOMPARE(printer.Calls().last().op, RecordingPrinter::SetOrientationOp);
        QCOMPARE(printer.Calls()[printer.Calls().size() - 2].op, RecordingPrinter::AbortOp);
    } else {
        QVERIFY(!ops.contains(RecordingPrinter::AbortOp));
    }
    QCOMPARE(printer.Orientation(), TPrinterOrientation::Landscape);
    // The picker stays on the same week, so the user can press again without choosing the date
    // anew.
    QCOMPARE(picker(), EncodeDate(2004, 1, 14));

    // The window stays usable: the next press prints.
    m_form->ComboBox1->SetText(QStringLiteral("20"));
    // The reference named printer must not be used from here on, as another recorder takes its
    // place. The form is the same one, so a job still counted as running would make this press
    // show "Impression en cours."
    install(4961, 7016);
    press();
    QCOMPARE(m_printer->Submitted(), 1);
    QCOMPARE(picker(), EncodeDate(2004, 1, 21));
}

void TestPrintJob::lastDaysOfTheCalendar_data()
{
    QTest::addColumn<int>("firstDay"); // in December 9999
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("submitted");
    QTest::addColumn<int>("pickerAfter");

    // 25 + 6 = 31, so the week just fits. The following week would start in the year 10000, so the
    // picker stops at 31 instead of moving on seven days.
    QTest::newRow("ends on 31 December 9999") << 25 << QStringList() << 1 << 31;
    // From the 28th the week would need three days of the year 10000: nothing is submitted and the
    // picker does not move.
    QTest::newRow("runs past 31 December 9999")
        << 28 << QStringList { "Argument incorrect pour date encode." } << 0 << 28;
}

void TestPrintJob::lastDaysOfTheCalendar()
{
    QFETCH(int, firstDay);
    QFETCH(QStringList, shown);
    QFETCH(int, submitted);
    QFETCH(int, pickerAfter);

    // The picker holds no later day: a week that needs one must not print 31 December twice.
    start(9999, 12, firstDay);
    press();

    QCOMPARE(env.TakeErrors(), shown);
    QCOMPARE(m_printer->Submitted(), submitted);
    // A refused week may have no headers on page 2, and last() must not be called on an empty
    // list.
    if (submitted)
        QCOMPARE(headers(2).last().text, QStringLiteral("vendredi 31 déc."));
    QCOMPARE(picker(), EncodeDate(9999, 12, pickerAfter));
}

void TestPrintJob::landscapePrinterPrintsPortrait()
{
    RecordingPrinter &printer = install(4760, 6814, TPrinterOrientation::Landscape);
    start(2004, 1, 6);
    press();

    QCOMPARE(printer.Submitted(), 1);
    for (const Call &c : printer.Calls()) {
        // The orientation calls are left out because the closing one carries the printer's own
        // landscape.
        if (c.op != RecordingPrinter::SetOrientationOp)
            QCOMPARE(c.orientation, TPrinterOrientation::Portrait);
    }
    // Laid out on the portrait area: the first column at ByWidth(125) of 4760 pixels.
    QCOMPARE(headers(1).first().x1, 120 + 96);
    const QList<Call> turns = printer.CallsOf(RecordingPrinter::SetOrientationOp);
    QCOMPARE(turns.size(), 2);
    QCOMPARE(turns[0].orientation, TPrinterOrientation::Portrait);
    QCOMPARE(turns[1].orientation, TPrinterOrientation::Landscape);
    QCOMPARE(printer.Orientation(), TPrinterOrientation::Landscape);
}

void TestPrintJob::secondPressWhileHandingOver_data()
{
    QTest::addColumn<int>("op");
    QTest::newRow("page break") << int(RecordingPrinter::NewPageOp);
    QTest::newRow("end of the document") << int(RecordingPrinter::EndDocOp);
}

void TestPrintJob::secondPressWhileHandingOver()
{
    QFETCH(int, op);

    int presses = 0;
    // The recorder calls this from inside the running job, so the second click arrives while the
    // first is still being handled. The count goes up whenever the operation comes round, but just
    // the first time presses: a nested job that got through would make it 2 rather than recurse
    // without end.
    m_printer->WhileHandingOver = [&](Op now) {
        if (now == op && presses++ == 0)
            press();
    };
    start(2004, 1, 5);
    press();

    QCOMPARE(presses, 1);
    QCOMPARE(env.TakeErrors(), QStringList { QStringLiteral("Impression en cours.") });
    // The refused press leaves the first job whole: one document, three headers on page 2, and the
    // picker one week further on, at the 12th and not the 19th.
    QCOMPARE(m_printer->CallsOf(RecordingPrinter::BeginDocOp).size(), 1);
    QCOMPARE(m_printer->Submitted(), 1);
    QCOMPARE(headers(2).size(), 3);
    QCOMPARE(picker(), EncodeDate(2004, 1, 12));
    QCOMPARE(m_printer->Orientation(), TPrinterOrientation::Portrait);
}

void TestPrintJob::slotTextChangedAtPageBreak_data()
{
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QStringList>("page2Labels"); // of the first hour of column 5

    QTest::newRow("30") << "30" << QStringList { "30", "60" };
    // The second label is 2 × 2147483647 = 4294967294, past the largest signed 32-bit value, so
    // the product needs a wider type.
    QTest::newRow("beyond 32 bits once multiplied")
        << "2147483647" << QStringList { "2147483647", "4294967294" };
}

void TestPrintJob::slotTextChangedAtPageBreak()
{
    QFETCH(QString, newText);
    QFETCH(QStringList, page2Labels);

    // The rows keep the job's first reading; the labels of page 2 follow the new text.
    m_printer->WhileHandingOver = [&](Op now) {
        if (now == RecordingPrinter::NewPageOp)
            m_form->ComboBox1->SetText(newText);
    };
    start(2004, 1, 6);
    press();

    QCOMPARE(m_printer->Submitted(), 1);
    // Indexed by page number, so element 0 stays empty.
    QStringList labels[3];
    for (const Call &c : m_printer->CallsOf(RecordingPrinter::TextOutOp)) {
        // Keeps the small labels near the top of the page. On page 2, NOTES at height 700 and the
        // week label at 830 can pass this filter too, but they are drawn last, so the first two
        // entries are still the slots of the column's first hour.
        if (c.font.Size == 6 && c.y1 < 1000)
            labels[c.page].append(c.text);
    }
    // The test sets no slot length beforehand, so this also relies on a new form starting at 20.
    QCOMPARE(labels[1].mid(0, 2), (QStringList { "20", "40" }));
    QCOMPARE(labels[2].mid(0, 2), page2Labels);
}

QTEST_MAIN(TestPrintJob)
#include "tst_printjob.moc"
