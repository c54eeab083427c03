// SPDX-License-Identifier: GPL-3.0-or-later
#include "exceptions.h"
#include "gatheringprinter.h"
#include "recordingprinter.h"
#include "testsupport.h"

#include <QtTest>

namespace {

// The other printer's document calls as letters: S orientation set, B begin, N new page,
// E end, A abort.
QString letters(const QList<RecordingPrinter::Op> &ops)
{
    // Indexed by the value of the Op, so the letters must follow any change in the order of the
    // enum.
    static const char byOp[] = "?SBNEA"; // in the order of RecordingPrinter::Op
    QString s;
    // A call from PageWidthOp on shows as "?", which no expected target contains.
    for (RecordingPrinter::Op op : ops)
        s += QLatin1Char(op < RecordingPrinter::PageWidthOp ? byOp[op] : '?');
    return s;
}

} // namespace

// Plays a script of calls on a TGatheringPrinter and compares what reached the RecordingPrinter
// beneath it, how many jobs were submitted and which steps threw.
class TestGatheringPrinter : public QObject {
    Q_OBJECT

private slots:
    void documentsBecomeOne_data();
    void documentsBecomeOne();

private:
    TestEnvironment env;
};

void TestGatheringPrinter::documentsBecomeOne_data()
{
    QTest::addColumn<QString>("script"); // S B N E A on the gathering printer, F: Finish
    QTest::addColumn<int>("failingOp"); // a call of the other printer that fails, -1: none
    QTest::addColumn<int>("failingNth");
    QTest::addColumn<QString>("thrown"); // for each step: . done, x thrown
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("submitted");

    const auto row = [](const char *name, const char *script, int failingOp, int failingNth,
                         const char *thrown, const char *target, int submitted) {
        QTest::newRow(name) << QString::fromLatin1(script) << failingOp << failingNth
                            << QString::fromLatin1(thrown) << QString::fromLatin1(target)
                            << submitted;
    };
    const int none = -1;
    const int newPage = RecordingPrinter::NewPageOp;
    const int endDoc = RecordingPrinter::EndDocOp;
    // Each document brings one N and each of the two joins another, hence five. The orientation,
    // the same each time, is passed on once, and the end waits for Finish.
    row("three documents, one job", "SBNE SBNE SBNE F", none, 0, "................", "SBNNNNNE", 1);
    row("nothing gathered, nothing sent", "F", none, 0, ".", "", 0);
    row("an abort discards the documents before it", "BNE BNA F", none, 0, ".........", "BNNNA", 0);
    // The first N is the document's own, the second the break made by the next BeginDoc. Its
    // refusal throws there and aborts the whole job, so the later Finish has nothing to send.
    row("a refused page break between documents", "BNE B F", newPage, 2, "....x..", "BNA", 0);
    // EndDoc on the gathering printer succeeds; the other printer's refusal comes out of Finish,
    // which then aborts.
    row("a refused end keeps nothing", "BNE F", endDoc, 1, "....x", "BNA", 0);
    row("a document inside a document", "BB", none, 0, ".x", "B", 0);
    row("finishing inside a document", "BF", none, 0, ".x", "B", 0);
}

void TestGatheringPrinter::documentsBecomeOne()
{
    QFETCH(QString, script);
    QFETCH(int, failingOp);
    QFETCH(int, failingNth);
    QFETCH(QString, thrown);
    QFETCH(QString, target);
    QFETCH(int, submitted);

    auto recording = std::make_unique<RecordingPrinter>();
    // Taken before the pointer is moved away; it stays valid as long as `gathering`, which then
    // owns the printer.
    RecordingPrinter &other = *recording;
    if (failingOp >= 0)
        other.FailAt(RecordingPrinter::Op(failingOp), failingNth, QStringLiteral("refusé"));
    TGatheringPrinter gathering(std::move(recording));

    QString outcome;
    // A space matches no case and adds a dot, so the outcome has one character for each character
    // of the script.
    for (const QChar step : script) {
        // Caught step by step, so that the steps after a failure still run.
        try {
            switch (step.unicode()) {
            case u'S':
                gathering.SetOrientation(TPrinterOrientation::Portrait);
                break;
            case u'B':
                gathering.BeginDoc();
                break;
            case u'N':
                gathering.NewPage();
                break;
            case u'E':
                gathering.EndDoc();
                break;
            case u'A':
                gathering.Abort();
                break;
            case u'F':
                gathering.Finish();
                break;
            }
            outcome += u'.';
        } catch (const Exception &) {
            outcome += u'x';
        }
    }
    QCOMPARE(outcome, thrown);
    // `gathering` is still alive here, so calls made by its destructor are not in the list.
    QCOMPARE(letters(other.DocumentOps()), target);
    QCOMPARE(other.Submitted(), submitted);
}

QTEST_MAIN(TestGatheringPrinter)
#include "tst_gatheringprinter.moc"
