// SPDX-License-Identifier: GPL-3.0-or-later
#include "exceptions.h"
#include "pdffileprinter.h"
#include "pdftools.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

namespace {

// Two pages with a word on each, as the print job draws them.
void drawTwoPages(TPrinter &printer)
{
    printer.BeginDoc();
    printer.Canvas().Font.Name = QStringLiteral("Arial");
    printer.Canvas().TextOut(600, 600, QStringLiteral("lundi"));
    printer.Canvas().Line(0, 0, printer.PageWidth() - 1, printer.PageHeight() - 1);
    printer.NewPage();
    printer.Canvas().TextOut(600, 600, QStringLiteral("NOTES"));
    printer.EndDoc();
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Limits the size of files this process writes, as a full disk would; writes past it fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved {};
    void (*m_handler)(int) = nullptr;
};

} // namespace

class tst_PdfFilePrinter : public QObject {
    Q_OBJECT
private slots:
    void printableArea_data();
    void printableArea();
    void savedDocumentReadsBack_data();
    void savedDocumentReadsBack();
    void failureKeepsTheFormerFile_data();
    void failureKeepsTheFormerFile();

private:
    TestEnvironment env;
};

void tst_PdfFilePrinter::printableArea_data()
{
    QTest::addColumn<QPageSize>("paper");
    QTest::addColumn<QMarginsF>("margins");
    QTest::addColumn<TPrinterOrientation>("orientation");
    QTest::addColumn<QSize>("area");
    const auto portrait = TPrinterOrientation::Portrait;
    const auto landscape = TPrinterOrientation::Landscape;
    QTest::newRow("A4") << QPageSize(QPageSize::A4) << QMarginsF() << portrait << QSize(4961, 7016);
    QTest::newRow("A4 landscape") << QPageSize(QPageSize::A4) << QMarginsF() << landscape
                                  << QSize(7016, 4961);
    // 4.233 mm is 100 pixels at 600 dpi; unequal margins show which edge goes where.
    QTest::newRow("A4 less margins")
        << QPageSize(QPageSize::A4) << QMarginsF(4.233, 8.467, 4.233, 12.7) << portrait
        << QSize(4761, 6516);
    QTest::newRow("A4 less margins, landscape")
        << QPageSize(QPageSize::A4) << QMarginsF(4.233, 8.467, 4.233, 12.7) << landscape
        << QSize(6516, 4761);
    QTest::newRow("A5") << QPageSize(QPageSize::A5) << QMarginsF() << portrait << QSize(3496, 4961);
}

void tst_PdfFilePrinter::printableArea()
{
    QFETCH(QPageSize, paper);
    QFETCH(QMarginsF, margins);
    QFETCH(TPrinterOrientation, orientation);
    QFETCH(QSize, area);
    TPdfFilePrinter printer(QStringLiteral("unused.pdf"), paper, margins);
    printer.SetOrientation(orientation);
    QCOMPARE(QSize(printer.PageWidth(), printer.PageHeight()), area);
}

void tst_PdfFilePrinter::savedDocumentReadsBack_data()
{
    QTest::addColumn<bool>("replacesAFile");
    QTest::newRow("new file") << false;
    QTest::newRow("replaces a former file") << true;
}

void tst_PdfFilePrinter::savedDocumentReadsBack()
{
    QFETCH(bool, replacesAFile);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("semaine é.pdf"));
    if (replacesAFile) {
        QFile former(path);
        QVERIFY(former.open(QIODevice::WriteOnly));
        former.write(QByteArray(100000, 'x'));
    }
    TPdfFilePrinter printer(path);
    drawTwoPages(printer);
    QVERIFY(!printer.Printing());

    const auto info = PdfInfo(path);
    QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("2"));
    QVERIFY2(info.value(QStringLiteral("Page size")).endsWith(QStringLiteral("(A4)")),
        qPrintable(info.value(QStringLiteral("Page size"))));
    QVERIFY(info.value(QStringLiteral("Title")).isEmpty());
    const QStringList pages = PdfText(path).split(QLatin1Char('\f'));
    QVERIFY(pages.size() >= 2);
    QCOMPARE(pages[0].trimmed(), QStringLiteral("lundi"));
    QCOMPARE(pages[1].trimmed(), QStringLiteral("NOTES"));
    // Only the document is left: the temporary file took the target's place.
    QCOMPARE(
        QDir(dir.path()).entryList(QDir::Files), QStringList { QStringLiteral("semaine é.pdf") });
}

void tst_PdfFilePrinter::failureKeepsTheFormerFile_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("throws");
    QTest::newRow("disk full") << "disk full" << true;
    QTest::newRow("folder missing") << "folder missing" << true;
    QTest::newRow("job aborted") << "job aborted" << false;
}

void tst_PdfFilePrinter::failureKeepsTheFormerFile()
{
    QFETCH(QString, failure);
    QFETCH(bool, throws);
    QTemporaryDir dir;
    const QByteArray former = "%PDF-1.4 la semaine d'avant\n";
    const QString existing = dir.filePath(QStringLiteral("planning.pdf"));
    {
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(former);
    }
    const QString path = failure == QLatin1String("folder missing")
        ? dir.filePath(QStringLiteral("absent/planning.pdf"))
        : existing;

    TPdfFilePrinter printer(path);
    try {
        if (failure == QLatin1String("disk full")) {
            FileSizeLimit limit(2000); // far below a page with text
            drawTwoPages(printer);
        } else if (failure == QLatin1String("job aborted")) {
            printer.BeginDoc();
            printer.Canvas().TextOut(600, 600, QStringLiteral("lundi"));
            printer.Abort();
        } else {
            drawTwoPages(printer);
        }
        QVERIFY(!throws);
    } catch (const EPrinter &e) {
        QVERIFY2(throws, qPrintable(e.Message()));
        const QString expected
            = QStringLiteral("Le planning n'a pas pu être enregistré dans « %1 » : ")
                  .arg(QFileInfo(path).absoluteFilePath());
        QVERIFY2(e.Message().startsWith(expected), qPrintable(e.Message()));
        QVERIFY(e.Message().size() > expected.size()); // the reason follows
    }
    QVERIFY(!printer.Printing());
    QCOMPARE(contents(existing), former);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("planning.pdf") });
}

QTEST_MAIN(tst_PdfFilePrinter)
#include "tst_pdffileprinter.moc"
