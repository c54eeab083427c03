// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdffileprinter.h"

#include "exceptions.h"
#include "pagelayout.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

namespace {
int pixels(double mm)
{
    return MillimetresToPixels(mm, TPdfFilePrinter::Resolution);
}
} // namespace

TPdfFilePrinter::TPdfFilePrinter(
    const QString &path, const QPageSize &paper, const QMarginsF &marginsMm)
    : TPdfFilePrinter(QFile::encodeName(path), paper, marginsMm)
{
}

TPdfFilePrinter::TPdfFilePrinter(
    const QByteArray &nativePath, const QPageSize &paper, const QMarginsF &marginsMm)
    : m_path(nativePath), m_paper(paper), m_marginsMm(marginsMm)
{
}

QString TPdfFilePrinter::Path() const
{
    return QFile::decodeName(m_path);
}

TPdfFilePrinter::~TPdfFilePrinter()
{
    closeDocument();
}

void TPdfFilePrinter::SetOrientation(TPrinterOrientation orientation)
{
    if (m_printing)
        throw EPrinter(QStringLiteral("Impression en cours"));
    m_orientation = orientation;
}

QPageLayout TPdfFilePrinter::pageLayout(const QPageSize &paper) const
{
    return PageLayoutFor(paper, m_orientation, m_marginsMm);
}

// The planning is laid out for A4: stretching it to another paper, each axis by its own
// factor, made the day headers run into each other on A5 and pushed the last row off a Letter
// page. The A4 page is scaled alike in both directions, texts, lines and margins, and centred.
QTransform TPdfFilePrinter::sheetToPaper() const
{
    if (m_paper.id() == QPageSize::A4)
        return {};
    const QRectF sheet = pageLayout(QPageSize(QPageSize::A4)).paintRect(QPageLayout::Millimeter);
    const QRectF paper = pageLayout(m_paper).paintRect(QPageLayout::Millimeter);
    const double scale = std::min(paper.width() / sheet.width(), paper.height() / sheet.height());
    const double dx = (paper.width() - sheet.width() * scale) / 2;
    const double dy = (paper.height() - sheet.height() * scale) / 2;
    QTransform t;
    t.translate(dx * Resolution / 25.4, dy * Resolution / 25.4); // millimetres to pixels
    t.scale(scale, scale);
    return t;
}

int TPdfFilePrinter::PageWidth()
{
    return pixels(pageLayout(QPageSize(QPageSize::A4)).paintRect(QPageLayout::Millimeter).width());
}

int TPdfFilePrinter::PageHeight()
{
    return pixels(pageLayout(QPageSize(QPageSize::A4)).paintRect(QPageLayout::Millimeter).height());
}

void TPdfFilePrinter::BeginDoc()
{
    if (m_printing)
        throw EPrinter(QStringLiteral("Impression en cours"));
    // Without a name the document would only be kept in memory and lost: never a success.
    if (m_path.isEmpty())
        throw EPrinter(
            QStringLiteral("Le planning n'a pas pu être enregistré : aucun fichier n'est indiqué"));
    // The temporary file is made now so that a folder that cannot take it is reported before
    // anything is drawn.
    m_file = std::make_unique<TDocumentFile>(m_path);
    if (!m_file->Begin()) {
        const QString why = m_file->ErrorText();
        closeDocument();
        writeFailure(why);
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setResolution(Resolution);
    m_writer->setTitle(QString());
    m_writer->setCreator(QStringLiteral("Tempadix"));
    m_painter = std::make_unique<QPainter>();
    if (!m_writer->setPageLayout(pageLayout(m_paper)) || !m_painter->begin(m_writer.get())) {
        closeDocument();
        throw EPrinter(QStringLiteral("Imprimante sélectionnée incorrecte"));
    }
    m_painter->setTransform(sheetToPaper());
    m_canvas.SetPainter(m_painter.get());
    m_printing = true;
}

void TPdfFilePrinter::requireDocument() const
{
    if (!m_printing)
        throw EPrinter(QStringLiteral("L'imprimante n'est pas en cours d'impression"));
}

void TPdfFilePrinter::NewPage()
{
    requireDocument();
    if (!m_writer->newPage())
        throw EPrinter(QStringLiteral("Imprimante sélectionnée incorrecte"));
    // A failed write is reported as soon as it happens, not after the remaining pages.
    if (!m_file->ErrorText().isEmpty()) {
        const QString why = m_file->ErrorText();
        closeDocument();
        writeFailure(why);
    }
}

void TPdfFilePrinter::EndDoc()
{
    requireDocument();
    m_canvas.SetPainter(nullptr);
    if (!m_painter->end()) {
        closeDocument();
        throw EPrinter(QStringLiteral("Le document n'a pas pu être terminé"));
    }
    m_painter.reset();
    m_writer.reset();
    if (!m_file->Commit()) {
        const QString why = m_file->ErrorText();
        closeDocument();
        writeFailure(why);
    }
    closeDocument();
}

void TPdfFilePrinter::Abort()
{
    closeDocument();
}

void TPdfFilePrinter::closeDocument()
{
    m_canvas.SetPainter(nullptr);
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_painter.reset();
    m_writer.reset();
    // An uncommitted document goes; the former file stays as it was.
    m_file.reset();
    m_printing = false;
}

void TPdfFilePrinter::writeFailure(const QString &why)
{
    const QString where = m_path == "-" ? QStringLiteral("la sortie standard")
                                        : QFileInfo(Path()).absoluteFilePath();
    throw EPrinter(
        QStringLiteral("Le planning n'a pas pu être enregistré dans « %1 » : %2").arg(where, why));
}
