// SPDX-License-Identifier: GPL-3.0-or-later
#include "exceptions.h"
#include "pdffileprinter.h"
#include "pdftools.h"
#include "testsupport.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

// Two pages with a word on each, as the print job draws them.
void drawTwoPages(TPrinter &printer)
{
    // An EPrinter from any of these calls goes through to the test, and the calls after it are not
    // made.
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
    // A file that cannot be opened reads as empty, which differs from any former content a test
    // expects.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Limits the size of files this process writes, as a full disk would; writes past it fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // leaves the write to fail with an error the printer can report.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered, since a process without privileges could not raise the
        // hard one again.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back up before the signal gets its former handler, so no write can meet
        // the low limit with the signal active.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved {};
    void (*m_handler)(int) = nullptr;
};

// The four corners of the printable area, inked: where the page's drawing reaches.
void drawTheArea(TPrinter &printer)
{
    printer.BeginDoc();
    TCanvas &canvas = printer.Canvas();
    canvas.Brush.Color = Qt::black;
    // The whole area is filled, so the box around the ink in the rendered page is the area itself.
    canvas.FillRect(0, 0, printer.PageWidth(), printer.PageHeight());
    printer.EndDoc();
}

// The first page of a PDF rendered in grey at `dpi`.
QImage firstPage(const QString &pdf, int dpi)
{
    // With -singlefile, pdftoppm adds ".png" to this prefix and no page number. The picture lands
    // beside the PDF, and if none was made the returned image is null.
    const QString prefix = pdf + QStringLiteral(".page");
    RunTool(QStringLiteral("pdftoppm"),
        { "-r", QString::number(dpi), "-gray", "-png", "-singlefile", "-f", "1", "-l", "1", pdf,
            prefix });
    return QImage(prefix + QStringLiteral(".png"));
}

// The inked part of the first page rendered at 50 dpi, in that page's pixels, and the page's
// own size.
QRect inkedArea(const QString &pdf, QSize &page)
{
    const QImage image = firstPage(pdf, 50);
    page = image.size();
    // Starts empty and grows by one pixel's rectangle at a time; a page without ink leaves it
    // empty. Grey below 128 counts as ink, so a faintly touched pixel at the edge does not widen
    // it.
    QRect inked;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                inked |= QRect(x, y, 1, 1);
    return inked;
}

struct stat statOf(const QByteArray &path)
{
    // Zeroed first, so a path that cannot be examined shows a size of 0. The path stays in bytes,
    // which lets names that are not UTF-8 through unchanged, and ::stat follows links.
    struct stat st { };
    ::stat(path.constData(), &st);
    return st;
}

// Everything that arrives on the read end of a pipe or a named pipe, read on a thread of its
// own while the document is written.
class Reader {
public:
    // `open` is called on the new thread because opening a named pipe for reading waits for a
    // writer: on the test's thread it would wait for a document not yet begun. The thread owns the
    // descriptor and closes it.
    explicit Reader(std::function<int()> open)
        : m_thread([this, open] {
              const int fd = open();
              char buffer[65536];
              // Ends when read() returns 0, once every write end is closed, or on an error. A
              // descriptor that could not be opened gives no data.
              for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
                  m_data.append(buffer, n);
              if (fd >= 0)
                  ::close(fd);
          })
    {
    }
    // Waits for the end of the data, so the caller must have closed its own write end. To be
    // called once, and before the Reader is destroyed: a thread can be joined only once, and a
    // std::thread destroyed unjoined ends the program.
    QByteArray Take()
    {
        m_thread.join();
        return m_data;
    }

private:
    // Must stay declared before the thread, which starts in the constructor and appends here at
    // once.
    QByteArray m_data;
    std::thread m_thread;
};

} // namespace

// Writes real documents with TPdfFilePrinter and examines what is on disk: page count and text
// through the PDF tools, positions through a rendered picture, and the target's permissions, links
// and file type through system calls. Failing targets are checked for the message of the EPrinter
// and for what they leave behind.
class tst_PdfFilePrinter : public QObject {
    Q_OBJECT
private slots:
    void printableArea_data();
    void printableArea();
    void savedDocumentReadsBack_data();
    void savedDocumentReadsBack();
    void failureKeepsTheFormerFile_data();
    void failureKeepsTheFormerFile();
    void otherPapersScaleTheSheet_data();
    void otherPapersScaleTheSheet();
    void replacementKeepsPermissions_data();
    void replacementKeepsPermissions();
    void specialFilesAreWrittenInPlace_data();
    void specialFilesAreWrittenInPlace();
    void nameThatIsNotUtf8();
    void noNameIsAnError();
    void textWithinItsRoom_data();
    void textWithinItsRoom();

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
    // At 600 dpi, 210 mm make 4960.6 pixels and 297 mm make 7015.7, rounded to 4961 and 7016.
    QTest::newRow("A4") << QPageSize(QPageSize::A4) << QMarginsF() << portrait << QSize(4961, 7016);
    QTest::newRow("A4 landscape") << QPageSize(QPageSize::A4) << QMarginsF() << landscape
                                  << QSize(7016, 4961);
    // 4.233 mm is 100 pixels at 600 dpi; unequal margins show which edge goes where.
    QTest::newRow("A4 less margins")
        << QPageSize(QPageSize::A4) << QMarginsF(4.233, 8.467, 4.233, 12.7) << portrait
        << QSize(4761, 6516);
    // The margins turn with the sheet: the 500 pixels of top and bottom now come off the width,
    // 7016 - 500 = 6516, and the 200 of left and right off the height.
    QTest::newRow("A4 less margins, landscape")
        << QPageSize(QPageSize::A4) << QMarginsF(4.233, 8.467, 4.233, 12.7) << landscape
        << QSize(6516, 4761);
    // Other papers take the A4 page scaled: the area drawn on is A4's.
    QTest::newRow("A5") << QPageSize(QPageSize::A5) << QMarginsF() << portrait << QSize(4961, 7016);
    QTest::newRow("letter, landscape")
        << QPageSize(QPageSize::Letter) << QMarginsF() << landscape << QSize(7016, 4961);
}

void tst_PdfFilePrinter::printableArea()
{
    QFETCH(QPageSize, paper);
    QFETCH(QMarginsF, margins);
    QFETCH(TPrinterOrientation, orientation);
    QFETCH(QSize, area);
    TPdfFilePrinter printer(QStringLiteral("unused.pdf"), paper, margins);
    printer.SetOrientation(orientation);
    // Asked without a BeginDoc: the area must be known before a document is started.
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
        // No PDF at all, so the two pages read back below can only come from the new document.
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
    // pdftotext ends each page with a form feed, so two pages split into three parts, the last one
    // empty; hence at least 2.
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
    // Abort is the caller's own wish and returns normally, yet it must keep the former file just
    // as an error does.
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
    // With the folder missing, the document goes to another path, and the existing file serves to
    // show that nothing else was touched.
    const QString path = failure == QLatin1String("folder missing")
        ? dir.filePath(QStringLiteral("absent/planning.pdf"))
        : existing;

    TPdfFilePrinter printer(path);
    try {
        if (failure == QLatin1String("disk full")) {
            // Lives in this block only: the exception destroys it on its way to the catch, so the
            // limit is lifted before the checks below.
            FileSizeLimit limit(2000); // far below a page with text
            drawTwoPages(printer);
        } else if (failure == QLatin1String("job aborted")) {
            printer.BeginDoc();
            printer.Canvas().TextOut(600, 600, QStringLiteral("lundi"));
            printer.Abort();
        } else {
            drawTwoPages(printer);
        }
        // Reached only when nothing was thrown, which is right for the aborted job alone.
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
    // Hidden files are listed too, so a temporary file left under a dotted name would show.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("planning.pdf") });
}

void tst_PdfFilePrinter::otherPapersScaleTheSheet_data()
{
    QTest::addColumn<QPageSize>("paper");
    QTest::addColumn<TPrinterOrientation>("orientation");
    QTest::newRow("A4") << QPageSize(QPageSize::A4) << TPrinterOrientation::Portrait;
    QTest::newRow("A5") << QPageSize(QPageSize::A5) << TPrinterOrientation::Portrait;
    QTest::newRow("letter") << QPageSize(QPageSize::Letter) << TPrinterOrientation::Portrait;
    QTest::newRow("legal") << QPageSize(QPageSize::Legal) << TPrinterOrientation::Portrait;
    QTest::newRow("letter, landscape")
        << QPageSize(QPageSize::Letter) << TPrinterOrientation::Landscape;
}

// The A4 area is scaled alike in both directions to the largest size the paper takes, and
// centred: never stretched, never cut.
void tst_PdfFilePrinter::otherPapersScaleTheSheet()
{
    QFETCH(QPageSize, paper);
    QFETCH(TPrinterOrientation, orientation);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("papier.pdf"));
    TPdfFilePrinter printer(path, paper);
    printer.SetOrientation(orientation);
    drawTheArea(printer);

    QSize page;
    const QRect inked = inkedArea(path, page);
    // Also keeps the height, a divisor below, from being zero.
    QVERIFY(!inked.isEmpty());
    const bool landscape = orientation == TPrinterOrientation::Landscape;
    const double a4Ratio = landscape ? 297.0 / 210.0 : 210.0 / 297.0;
    // At 50 dpi the A4 area is some 585 pixels long, so a pixel of rounding shifts the ratio by
    // about 0.002, well within 0.02, while a sheet stretched to letter size would give 0.77
    // instead of 0.71.
    QVERIFY2(qAbs(double(inked.width()) / inked.height() - a4Ratio) < 0.02,
        qPrintable(QStringLiteral("%1 x %2").arg(inked.width()).arg(inked.height())));
    // One side meets the paper's edges, the other has equal margins.
    const int left = inked.left(), right = page.width() - 1 - inked.right();
    // bottom() is the last inked row itself, hence the minus 1: on a page 585 high, ink down to
    // row 584 leaves a margin of 0.
    const int top = inked.top(), bottom = page.height() - 1 - inked.bottom();
    // One pixel of difference is allowed because an odd remainder cannot be halved evenly.
    QVERIFY2(qAbs(left - right) <= 1 && qAbs(top - bottom) <= 1,
        qPrintable(QStringLiteral("%1 %2 %3 %4").arg(left).arg(top).arg(right).arg(bottom)));
    // On letter paper, 425 by 550 pixels here, A4 fills the height and is 389 wide, which leaves 0
    // above and about 18 on each side.
    QVERIFY(qMin(left, top) <= 1);
}

void tst_PdfFilePrinter::replacementKeepsPermissions_data()
{
    QTest::addColumn<int>("mode"); // 0: no former file
    QTest::newRow("new file") << 0;
    QTest::newRow("private file") << 0600;
    QTest::newRow("shared with the group") << 0640;
    QTest::newRow("read-only for others") << 0604;
}

void tst_PdfFilePrinter::replacementKeepsPermissions()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("planning.pdf")));
    // With this mask a new file of mode 0666 becomes 0644, the value expected below when there was
    // no former file.
    const mode_t mask = ::umask(022);
    // The mask belongs to the whole process, so it is restored however the test ends, a failed
    // check included.
    auto restore = qScopeGuard([mask] { ::umask(mask); });
    if (mode) {
        // Created private, then given the row's mode by fchmod, which the umask does not affect.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        ::fchmod(fd, mode_t(mode));
        ::close(fd);
    }
    // Written through a link, which stays a link to the replaced file.
    const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("lien.pdf")));
    // The target is relative to the link's own folder. In the "new file" row it does not exist
    // yet, so the document must be created where the link points.
    QCOMPARE(::symlink("planning.pdf", link.constData()), 0);
    TPdfFilePrinter printer(link);
    drawTwoPages(printer);

    // The mask 07777 drops the file type and keeps the permission, set-id and sticky bits.
    QCOMPARE(int(statOf(path).st_mode & 07777), mode ? mode : 0644);
    QVERIFY(QFileInfo(QFile::decodeName(link)).isSymLink());
    QCOMPARE(PdfInfo(QFile::decodeName(path)).value(QStringLiteral("Pages")), QStringLiteral("2"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
        QStringList({ "lien.pdf", "planning.pdf" }));
}

void tst_PdfFilePrinter::specialFilesAreWrittenInPlace_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error"); // the reason given, empty when the document is written
    QTest::newRow("named pipe") << "fifo"
                                << "";
    QTest::newRow("/dev/fd/N of a pipe") << "pipe"
                                         << "";
    QTest::newRow("/dev/fd/N of a regular file") << "fd file"
                                                 << "";
    QTest::newRow("a pipe nobody reads any more") << "closed pipe"
                                                  << "le lecteur a fermé le tube";
    QTest::newRow("character device like /dev/null") << "null"
                                                     << "";
    QTest::newRow("character device like /dev/full") << "full"
                                                     << "plus de place sur le disque";
}

// Devices, pipes and a process's open files get the document as `cat > target` would: they
// are never replaced by a file, and a failed write there is reported.
void tst_PdfFilePrinter::specialFilesAreWrittenInPlace()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QByteArray target = QFile::encodeName(dir.filePath(QStringLiteral("cible")));
    std::unique_ptr<Reader> reader;
    // The ends of the pipe still owned by this function; -1 marks one that is closed or handed
    // over, which the guard then leaves alone.
    int ends[2] = { -1, -1 };
    auto closeEnds = qScopeGuard([&ends] {
        for (int fd : ends)
            if (fd >= 0)
                ::close(fd);
    });
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(target.constData(), 0600), 0);
        reader = std::make_unique<Reader>(
            [target] { return ::open(target.constData(), O_RDONLY | O_CLOEXEC); });
    } else if (kind == QLatin1String("pipe") || kind == QLatin1String("closed pipe")) {
        QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);
        target = "/dev/fd/" + QByteArray::number(ends[1]);
        // With its only read end closed, the pipe can take no data. This row has no Reader, so the
        // message is all there is to check.
        if (kind == QLatin1String("closed pipe")) {
            ::close(std::exchange(ends[0], -1));
        } else {
            // The Reader closes this end itself; exchanging it for -1 keeps the guard from closing
            // it a second time.
            const int readEnd = std::exchange(ends[0], -1);
            reader = std::make_unique<Reader>([readEnd] { return readEnd; });
        }
    } else if (kind == QLatin1String("fd file")) {
        // Open for reading as well, because the document is read back through this same descriptor
        // at the end.
        ends[1] = ::open(target.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(ends[1] >= 0);
        target = "/dev/fd/" + QByteArray::number(ends[1]);
    } else {
        // A private node of the system's device: whatever goes wrong, the real one is safe.
        if (::geteuid() != 0)
            QSKIP("making a device node needs root");
        const dev_t device = makedev(1, kind == QLatin1String("null") ? 3 : 7);
        QCOMPARE(::mknod(target.constData(), S_IFCHR | 0666, device), 0);
    }
    // Kept to compare the inode and the file type after printing.
    const struct stat before = statOf(target);

    TPdfFilePrinter printer(target);
    QString message;
    try {
        drawTwoPages(printer);
    } catch (const EPrinter &e) {
        message = e.Message();
    }
    // Must come before Take(): as long as this write end is open, the reader gets no end of file
    // and the join would not return.
    if (kind == QLatin1String("pipe") || kind == QLatin1String("closed pipe"))
        ::close(std::exchange(ends[1], -1)); // the reader sees the end
    const QByteArray arrived = reader ? reader->Take() : QByteArray();

    if (error.isEmpty()) {
        QCOMPARE(message, QString());
    } else {
        QVERIFY2(message.startsWith(QStringLiteral("Le planning n'a pas pu être enregistré")),
            qPrintable(message));
        QVERIFY2(message.endsWith(error), qPrintable(message));
    }
    if (reader) {
        QVERIFY(arrived.startsWith("%PDF-"));
        QVERIFY(arrived.trimmed().endsWith("%%EOF"));
    }
    if (kind == QLatin1String("fd file")) {
        // The very file the descriptor is open on holds the document.
        QByteArray written(1 << 20, Qt::Uninitialized);
        // pread reads from offset 0 wherever writing has left the descriptor's position, and the
        // array is cut to what was read.
        written.resize(::pread(ends[1], written.data(), written.size(), 0));
        QVERIFY(written.startsWith("%PDF-"));
    } else if (kind == QLatin1String("null") || kind == QLatin1String("full")
        || kind == QLatin1String("fifo")) {
        const struct stat after = statOf(target);
        // The same inode and type as before: the target was written to, not replaced by a regular
        // file of the same name.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    }
    // Nothing is left beside the target.
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                 .size(),
        kind.contains(QLatin1String("pipe")) ? 0 : 1);
}

// Two names that differ in a byte that is not UTF-8 are two files.
void tst_PdfFilePrinter::nameThatIsNotUtf8()
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // The bytes e9 and e8 are invalid UTF-8 here. Decoded, both would become the same replacement
    // character and the two names would be one, so the path has to reach the system as bytes.
    const QByteArray latin1 = folder + "/plan\xe9.pdf";
    const QByteArray other = folder + "/plan\xe8.pdf";
    for (const QByteArray &name : { latin1, other }) {
        TPdfFilePrinter printer(name);
        drawTwoPages(printer);
    }
    QVERIFY(statOf(latin1).st_size > 0);
    QVERIFY(statOf(other).st_size > 0);
    QByteArray firstBytes(8, '\0');
    const int fd = ::open(latin1.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // Five bytes are the length of "%PDF-"; the rest of the array stays zero.
    QCOMPARE(::read(fd, firstBytes.data(), 5), ssize_t(5));
    ::close(fd);
    QVERIFY(firstBytes.startsWith("%PDF-"));
    // Qt cannot name these files to remove them with the folder.
    QCOMPARE(::unlink(latin1.constData()), 0);
    QCOMPARE(::unlink(other.constData()), 0);
    // With both documents removed the folder must be empty, so neither went to a file under an
    // altered name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
}

void tst_PdfFilePrinter::noNameIsAnError()
{
    // A document with nowhere to go was kept in memory and dropped, and looked saved.
    TPdfFilePrinter printer(QString {});
    try {
        // The error must come from the start, before the caller has drawn anything.
        printer.BeginDoc();
        QFAIL("a document without a file name was started");
    } catch (const EPrinter &e) {
        QCOMPARE(e.Message(),
            QStringLiteral("Le planning n'a pas pu être enregistré : aucun fichier n'est indiqué"));
    }
    QVERIFY(!printer.Printing());
}

QTEST_MAIN(tst_PdfFilePrinter)
void tst_PdfFilePrinter::textWithinItsRoom_data()
{
    QTest::addColumn<QString>("text");
    // Written whole or not at all; only the text before it is shortened.
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("room"); // pixels, at 600 dpi
    QTest::addColumn<QString>("written"); // a final "…" stands for the text shortened

    const QString longText = QStringLiteral(
        "Réunion de coordination des équipes soignantes et administratives du cabinet");
    // 1000 pixels at 600 dpi are about 42 mm.
    QTest::newRow("fits") << "Réunion d'équipe"
                          << "" << 1000 << "Réunion d'équipe";
    QTest::newRow("fits with its suffix") << "Achats"
                                          << " (+2)" << 1000 << "Achats (+2)";
    QTest::newRow("too long") << longText << "" << 1000 << "Réunion de coordination…";
    // The suffix takes its width out of the same 1000 pixels, so less of the text remains than in
    // the row above.
    QTest::newRow("too long, the suffix kept") << longText << " (+3)" << 1000 << "Réunion de… (+3)";
    // 120 pixels, about 5 mm, hold the suffix but no useful part of the text, which is then left
    // out without an ellipsis.
    QTest::newRow("room for the suffix alone") << longText << " (+3)" << 120 << " (+3)";
    // 20 pixels are less than a millimetre: not even the suffix fits, and nothing is drawn.
    QTest::newRow("no room at all") << longText << " (+3)" << 20 << "";
}

// A text given its room stays in it, shortened with an ellipsis, its suffix whole.
void tst_PdfFilePrinter::textWithinItsRoom()
{
    QFETCH(QString, text);
    QFETCH(QString, suffix);
    QFETCH(int, room);
    QFETCH(QString, written);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texte.pdf"));
    TPdfFilePrinter printer(path);
    printer.BeginDoc();
    TCanvas &canvas = printer.Canvas();
    canvas.Font.Name = QStringLiteral("Arial");
    canvas.Font.Size = 6;
    const int left = 600;
    // The third argument is the x where the room ends, not a width: a room of 1000 ends at 1600.
    canvas.TextOutWithin(left, 600, left + room, text, suffix);
    // The room's end, marked far under the text.
    canvas.Brush.Color = Qt::black;
    // Its left edge is exactly the room's end. It lies far below the text so that it cannot hide a
    // letter running over.
    canvas.FillRect(left + room, 2000, left + room + 20, 2400);
    printer.EndDoc();

    // Trimming also takes the leading blank off a suffix standing alone, which is why the expected
    // text is trimmed too.
    const QString shown = PdfText(path).remove(QLatin1Char('\f')).trimmed();
    // For a shortened text only the beginning and the end are fixed. Where exactly the cut falls
    // depends on the widths of the font's letters.
    if (written.endsWith(u'…') || written.contains(QStringLiteral("… "))) {
        const QString begun = written.left(written.indexOf(u'…'));
        QVERIFY2(shown.startsWith(begun) && shown.endsWith(u'…' + suffix) && shown != text + suffix,
            qPrintable(shown));
    } else {
        QCOMPARE(shown, written.trimmed());
    }

    const QImage image = firstPage(path, 300);
    QVERIFY(!image.isNull());
    // `mark` becomes the leftmost dark column below the top fifth, `inkRight` the rightmost dark
    // column within it; -1 means none found. At 300 dpi the page is about 3508 rows high and the
    // limit lies near row 701, between the text at 300 and the mark at 1000.
    int mark = -1;
    int inkRight = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Lighter pixels are skipped, so the pale fringe of a smoothed letter does not count
            // as ink.
            if (qGray(image.pixel(x, y)) >= 160)
                continue;
            // The text is in the sheet's top fifth, the mark under it.
            if (y > image.height() / 5) {
                if (mark < 0 || x < mark)
                    mark = x;
            } else {
                inkRight = std::max(inkRight, x);
            }
        }
    }
    QVERIFY(mark > 0);
    QVERIFY2(inkRight < mark, qPrintable(QStringLiteral("%1 %2").arg(inkRight).arg(mark)));
    // Ink is expected in every row but the one without any room, so a text that vanished would not
    // pass for one that fits.
    QCOMPARE(inkRight >= 0, !written.isEmpty());
}

#include "tst_pdffileprinter.moc"
