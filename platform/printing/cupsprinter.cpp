// SPDX-License-Identifier: GPL-3.0-or-later
#include "cupsprinter.h"

#include "cupssubmission.h"
#include "exceptions.h"
#include "pagelayout.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cups/cups.h>

namespace {
constexpr double A4WidthMm = 210.0;
constexpr double A4HeightMm = 297.0;

[[noreturn]] void busy()
{
    throw EPrinter(QStringLiteral("Impression en cours"));
}

int pixels(double mm)
{
    return MillimetresToPixels(mm, TCupsPrinter::Resolution);
}

// Raises a flag for the length of a scope.
class ScopedFlag {
public:
    explicit ScopedFlag(bool &flag) : m_flag(flag) { m_flag = true; }
    ~ScopedFlag() { m_flag = false; }
    ScopedFlag(const ScopedFlag &) = delete;
    ScopedFlag &operator=(const ScopedFlag &) = delete;

private:
    bool &m_flag;
};
} // namespace

TCupsPrinter::TCupsPrinter() = default;

TCupsPrinter::TCupsPrinter(const QString &outputPath, const QMarginsF &marginsMm)
    : m_outputPath(outputPath), m_marginsMm(marginsMm)
{
}

TCupsPrinter::~TCupsPrinter()
{
    closeDocument();
}

QString TCupsPrinter::DestinationName() const
{
    return ::DestinationName(m_destination);
}

void TCupsPrinter::requireSettings()
{
    if (!m_outputPath.isEmpty() || m_settings)
        return;
    // The window's events run while the spooler is asked: whatever they ask of the printer
    // meanwhile finds it busy.
    if (m_handingOver)
        busy();
    ScopedFlag handingOver(m_handingOver);
    ScopedFlag asking(m_waiting);
    if (!m_destination) {
        // Looked for again at each use until one is found; then kept for good.
        m_destination = FindDestination(m_requestedName, m_timeoutMs);
        const char *orientation
            = cupsGetOption(CUPS_ORIENTATION, m_destination->num_options, m_destination->options);
        if (orientation
            && (qstrcmp(orientation, CUPS_ORIENTATION_LANDSCAPE) == 0
                || qstrcmp(orientation, "5") == 0))
            m_orientation = TPrinterOrientation::Landscape;
    }
    TDestinationSettings settings = QueryDestination(m_destination, m_timeoutMs);
    if (settings.marginsMm)
        m_marginsMm = *settings.marginsMm;
    m_settings = std::move(settings);
}

void TCupsPrinter::requireDocument() const
{
    if (m_handingOver)
        busy();
    if (!m_printing)
        throw EPrinter(QStringLiteral("L'imprimante n'est pas en cours d'impression"));
}

TPrinterOrientation TCupsPrinter::Orientation()
{
    requireSettings();
    return m_orientation;
}

void TCupsPrinter::SetOrientation(TPrinterOrientation orientation)
{
    if (m_printing)
        busy();
    requireSettings();
    m_orientation = orientation;
}

QPageLayout TCupsPrinter::pageLayout() const
{
    return PageLayoutFor(QPageSize(QPageSize::A4), m_orientation, m_marginsMm);
}

int TCupsPrinter::PageWidth()
{
    requireSettings();
    const int portrait = pixels(A4WidthMm - m_marginsMm.left() - m_marginsMm.right());
    const int landscape = pixels(A4HeightMm - m_marginsMm.top() - m_marginsMm.bottom());
    return m_orientation == TPrinterOrientation::Portrait ? portrait : landscape;
}

int TCupsPrinter::PageHeight()
{
    requireSettings();
    const int portrait = pixels(A4HeightMm - m_marginsMm.top() - m_marginsMm.bottom());
    const int landscape = pixels(A4WidthMm - m_marginsMm.left() - m_marginsMm.right());
    return m_orientation == TPrinterOrientation::Portrait ? portrait : landscape;
}

void TCupsPrinter::BeginDoc()
{
    if (m_printing)
        busy();
    requireSettings();
    m_writer.reset();
    m_file = std::make_unique<TDocumentFile>(QFile::encodeName(m_outputPath));
    if (!m_file->Begin()) {
        const QString why = m_file->ErrorText();
        closeDocument();
        throw EPrinter(QStringLiteral("Le document n'a pas pu être préparé : %1").arg(why));
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setResolution(Resolution);
    m_writer->setTitle(QString());
    m_writer->setCreator(QString());
    m_painter = std::make_unique<QPainter>();
    if (m_writer->setPageLayout(pageLayout()) && m_painter->begin(m_writer.get())) {
        m_canvas.SetPainter(m_painter.get());
        m_printing = true;
        return;
    }
    closeDocument();
    throw EPrinter(QStringLiteral("Imprimante sélectionnée incorrecte"));
}

void TCupsPrinter::NewPage()
{
    requireDocument();
    if (!m_writer->newPage())
        throw EPrinter(QStringLiteral("Imprimante sélectionnée incorrecte"));
    if (!m_file->ErrorText().isEmpty())
        throw EPrinter(
            QStringLiteral("Le document n'a pas pu être préparé : %1").arg(m_file->ErrorText()));
    // The window stays responsive while the page is handed over; whatever runs meanwhile finds
    // the printer busy.
    m_handingOver = true;
    QCoreApplication::processEvents();
    m_handingOver = false;
}

void TCupsPrinter::EndDoc()
{
    requireDocument();
    m_canvas.SetPainter(nullptr);
    if (!m_painter->end()) {
        closeDocument();
        throw EPrinter(QStringLiteral("Le document n'a pas pu être terminé"));
    }
    m_handingOver = true;
    try {
        deliver();
    } catch (...) {
        m_handingOver = false;
        closeDocument();
        throw;
    }
    m_handingOver = false;
    closeDocument();
}

void TCupsPrinter::Abort()
{
    // A job being handed over carries on; an abort can only concern a document still drawn.
    if (m_handingOver)
        return;
    closeDocument();
}

void TCupsPrinter::closeDocument()
{
    m_canvas.SetPainter(nullptr);
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    m_file.reset();
    m_printing = false;
}

void TCupsPrinter::deliver()
{
    QCoreApplication::processEvents();
    if (!m_file->Commit()) {
        const QString why = m_file->ErrorText();
        if (m_outputPath.isEmpty())
            throw EPrinter(QStringLiteral("Le document n'a pas pu être préparé : %1").arg(why));
        throw EPrinter(QStringLiteral("Le document n'a pas pu être écrit dans « %1 » : %2")
                           .arg(m_outputPath, why));
    }
    if (m_outputPath.isEmpty())
        submit(m_file->Document());
}

void TCupsPrinter::submit(std::shared_ptr<const TDocumentData> pdf)
{
    {
        ScopedFlag asking(m_waiting);
        SubmitDocument(m_destination, *m_settings, std::move(pdf),
            m_orientation == TPrinterOrientation::Portrait, m_duplex, m_timeoutMs);
    }
    // A stopped queue takes the job without a word and prints nothing until it is resumed;
    // asked only when someone is there to be told.
    TQueueState state;
    if (OnNotice) {
        ScopedFlag asking(m_waiting);
        state = QueryQueueState(m_destination, m_timeoutMs);
    }
    if (state.stopped) {
        const QString printer = state.reason.isEmpty()
            ? QStringLiteral("L'imprimante « %1 » est en pause").arg(DestinationName())
            : QStringLiteral("L'imprimante « %1 » est en pause (« %2 »)")
                  .arg(DestinationName(), state.reason);
        OnNotice(printer
            + QStringLiteral(
                " : le planning lui a été envoyé et sera imprimé quand elle reprendra"));
    }
    if (m_duplex == true && !m_settings->duplex && !m_oneSidedToldOnce) {
        m_oneSidedToldOnce = true;
        // Told when the spooler has taken the job: a stopped queue has printed nothing yet.
        if (OnNotice)
            OnNotice(QStringLiteral("L'imprimante « %1 » n'imprime pas en recto verso : le "
                                    "planning lui a été envoyé en recto seul")
                         .arg(DestinationName()));
    }
}

const TSpoolerEntry &LinkedSpooler()
{
    static const TSpoolerEntry entry {
        [](const TSpoolerHost &, const TSpoolerOptions &options) -> TSpoolerPrinter * {
            auto *printer = new TCupsPrinter;
            printer->SetRequestedDestination(options.destination);
            printer->SetDuplex(options.duplex);
            printer->OnNotice = options.notice;
            return printer;
        },
        [](const TSpoolerHost &, int timeoutMs) { return ListDestinations(timeoutMs); },
        [](int timeoutMs) {
            TSpoolerExchange::WaitForAbandonedWork(std::chrono::milliseconds(timeoutMs));
        },
        [](int timeoutMs) {
            return TSpoolerExchange::WaitForWorkers(std::chrono::milliseconds(timeoutMs));
        },
        [] { return TSpoolerExchange::AbandonedWorkPending(); },
    };
    return entry;
}
