#include "cupsprinter.h"

#include "exceptions.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cups/cups.h>

namespace {
const char *const A4Media = "iso_a4_210x297mm";
constexpr double A4WidthMm = 210.0;
constexpr double A4HeightMm = 297.0;
constexpr qsizetype ChunkSize = 64 * 1024;

[[noreturn]] void busy()
{
    throw EPrinter(QStringLiteral("Impression en cours"));
}

int pixels(double mm)
{
    return qRound(mm * TCupsPrinter::Resolution / 25.4);
}

// Why the spooler did not take a document, in words for the user.
QString reason(ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QStringLiteral("le service d'impression ne répond pas");
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("l'imprimante est introuvable");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("l'imprimante n'accepte pas de travaux");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return QStringLiteral("l'accès à l'imprimante est refusé");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return QStringLiteral("l'imprimante n'accepte pas les documents PDF");
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
        return QStringLiteral("le document est trop volumineux");
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
    case IPP_STATUS_ERROR_TOO_MANY_DOCUMENTS:
        return QStringLiteral("l'imprimante est occupée, réessayez plus tard");
    case IPP_STATUS_ERROR_TIMEOUT:
        return QStringLiteral("le service d'impression n'a pas répondu à temps");
    case IPP_STATUS_ERROR_CUPS_PKI:
        return QStringLiteral("la connexion chiffrée au service d'impression a échoué");
    default:
        return QStringLiteral("erreur du service d'impression (%1)")
            .arg(QString::fromUtf8(cupsLastErrorString()));
    }
}

bool succeeded(ipp_status_t status)
{
    return status <= IPP_STATUS_OK_CONFLICTING;
}

// The failure of the last exchange with the spooler; a broken connection may leave no status.
ipp_status_t lastFailure()
{
    const ipp_status_t status = cupsLastError();
    return succeeded(status) ? IPP_STATUS_ERROR_SERVICE_UNAVAILABLE : status;
}
// A connection to the scheduler in force (CUPS_SERVER, client.conf), closed on destruction.
struct Connection {
    http_t *http = httpConnect2(
        cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    Connection() = default;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection()
    {
        if (http)
            httpClose(http);
    }
};
} // namespace

struct TCupsPrinter::Destination {
    cups_dest_t *dest = nullptr;
    cups_dinfo_t *info = nullptr; // the destination's settings, once it answered

    ~Destination()
    {
        if (info)
            cupsFreeDestInfo(info);
        if (dest)
            cupsFreeDests(1, dest);
    }
    QString name() const { return QString::fromUtf8(dest->name); }
};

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
    return m_destination ? m_destination->name() : QString();
}

void TCupsPrinter::requireSettings()
{
    if (!m_outputPath.isEmpty())
        return;
    if (!m_destination) {
        // Looked for again at each use until one is found; then kept for good.
        const QByteArray requested = m_requestedName.toUtf8();
        cups_dest_t *dest = cupsGetNamedDest(
            CUPS_HTTP_DEFAULT, requested.isEmpty() ? nullptr : requested.constData(), nullptr);
        if (!dest && !requested.isEmpty())
            throw EPrinter(QStringLiteral("L'imprimante « %1 » est introuvable").arg(m_requestedName));
        if (!dest)
            throw EPrinter(QStringLiteral("Aucune imprimante par défaut sélectionnée"));
        m_destination = std::make_unique<Destination>();
        m_destination->dest = dest;
        const char *orientation = cupsGetOption(CUPS_ORIENTATION, dest->num_options, dest->options);
        if (orientation
            && (qstrcmp(orientation, CUPS_ORIENTATION_LANDSCAPE) == 0
                || qstrcmp(orientation, "5") == 0))
            m_orientation = TPrinterOrientation::Landscape;
    }
    Destination &d = *m_destination;
    if (!d.info) {
        d.info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d.dest);
        if (!d.info)
            throw EPrinter(QStringLiteral("Opération non supportée par l'imprimante sélectionnée"));
        cups_size_t size;
        // A destination that does not tell its margins for A4 is taken to print to the edges.
        if (cupsGetDestMediaByName(
                CUPS_HTTP_DEFAULT, d.dest, d.info, A4Media, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
            const QMarginsF margins(
                size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0);
            if (margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0
                && margins.bottom() >= 0 && margins.left() + margins.right() < A4WidthMm
                && margins.top() + margins.bottom() < A4HeightMm)
                m_marginsMm = margins;
        }
    }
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
    const QMarginsF &m = m_marginsMm;
    if (m_orientation == TPrinterOrientation::Portrait)
        return QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, m, QPageLayout::Millimeter);
    // The sheet turned a quarter to the left: its top edge becomes the left one.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
        QMarginsF(m.top(), m.right(), m.bottom(), m.left()), QPageLayout::Millimeter);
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
    m_pdf.clear();
    m_buffer.setBuffer(&m_pdf);
    m_writer.reset();
    if (m_buffer.open(QIODevice::WriteOnly)) {
        m_writer = std::make_unique<QPdfWriter>(&m_buffer);
        m_writer->setResolution(Resolution);
        m_writer->setTitle(QString());
        m_writer->setCreator(QString());
        m_painter = std::make_unique<QPainter>();
        if (m_writer->setPageLayout(pageLayout()) && m_painter->begin(m_writer.get())) {
            m_canvas.SetPainter(m_painter.get());
            m_printing = true;
            return;
        }
    }
    closeDocument();
    throw EPrinter(QStringLiteral("Imprimante sélectionnée incorrecte"));
}

void TCupsPrinter::NewPage()
{
    requireDocument();
    if (!m_writer->newPage())
        throw EPrinter(QStringLiteral("Imprimante sélectionnée incorrecte"));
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
    const QByteArray pdf = m_pdf;
    m_handingOver = true;
    try {
        deliver(pdf);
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
    m_buffer.close();
    m_pdf.clear();
    m_printing = false;
}

void TCupsPrinter::deliver(const QByteArray &pdf)
{
    QCoreApplication::processEvents();
    if (m_outputPath.isEmpty()) {
        submit(pdf);
        return;
    }
    QFile file(m_outputPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(pdf) != pdf.size()
        || !file.flush())
        throw EPrinter(QStringLiteral("Le document n'a pas pu être écrit dans « %1 » : %2")
                           .arg(m_outputPath, file.errorString()));
}

void TCupsPrinter::submit(const QByteArray &pdf)
{
    cups_dest_t *dest = m_destination->dest;
    cups_dinfo_t *info = m_destination->info;
    const QString printer = m_destination->name();
    auto failure = [&printer](ipp_status_t status) {
        return EPrinter(QStringLiteral("Le document n'a pas pu être imprimé sur « %1 » : %2")
                            .arg(printer, reason(status)));
    };

    // A connection of the job's own: one left broken by an earlier failure is never reused.
    Connection connection;
    http_t *http = connection.http;
    if (!http)
        throw failure(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);

    int numOptions = 0;
    cups_option_t *options = nullptr;
    auto request = [&](const char *name, const char *value) {
        if (cupsCheckDestSupported(http, dest, info, name, value))
            numOptions = cupsAddOption(name, value, numOptions, &options);
    };
    request(CUPS_MEDIA, A4Media);
    // The planning's colours carry meaning: never let a grey default of the queue drop them.
    request(CUPS_PRINT_COLOR_MODE, CUPS_PRINT_COLOR_MODE_COLOR);
    // Portrait pages are printed as drawn, whatever orientation the queue defaults to.
    if (m_orientation == TPrinterOrientation::Portrait)
        request(CUPS_ORIENTATION, CUPS_ORIENTATION_PORTRAIT);

    int jobId = 0;
    const ipp_status_t created
        = cupsCreateDestJob(http, dest, info, &jobId, "", numOptions, options);
    cupsFreeOptions(numOptions, options);
    if (!succeeded(created) || jobId <= 0)
        throw failure(succeeded(created) ? lastFailure() : created);

    // From here on a job exists at the spooler: one that cannot be completed is cancelled,
    // on a fresh connection, rather than left waiting for its document.
    auto abandon = [&](ipp_status_t status) {
        const EPrinter error = failure(status);
        Connection again;
        if (again.http)
            cupsCancelDestJob(again.http, dest, jobId);
        return error;
    };
    if (cupsStartDestDocument(http, dest, info, jobId, nullptr, CUPS_FORMAT_PDF, 0, nullptr, 1)
        != HTTP_STATUS_CONTINUE)
        throw abandon(lastFailure());
    for (qsizetype offset = 0; offset < pdf.size(); offset += ChunkSize) {
        QCoreApplication::processEvents();
        const size_t length = size_t(qMin(ChunkSize, pdf.size() - offset));
        if (cupsWriteRequestData(http, pdf.constData() + offset, length) != HTTP_STATUS_CONTINUE) {
            cupsFinishDestDocument(http, dest, info);
            throw abandon(lastFailure());
        }
    }
    const ipp_status_t finished = cupsFinishDestDocument(http, dest, info);
    if (!succeeded(finished))
        throw abandon(finished);
}

std::unique_ptr<TPrinter> CreateSystemPrinter(const QString &destination)
{
    auto printer = std::make_unique<TCupsPrinter>();
    printer->SetRequestedDestination(destination);
    return printer;
}
