// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdffileprinter.h"

#include "exceptions.h"
#include "pagelayout.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cstdio>

namespace {
bool toStandardOutput(const QString &path)
{
    return path == QStringLiteral("-");
}

// A write that fills the disk part-way reports only the bytes it wrote; writing the rest
// brings out the error.
bool writeWhole(QSaveFile &file, const QByteArray &data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int pixels(double mm)
{
    return MillimetresToPixels(mm, TPdfFilePrinter::Resolution);
}
} // namespace

TPdfFilePrinter::TPdfFilePrinter(
    const QString &path, const QPageSize &paper, const QMarginsF &marginsMm)
    : m_path(path), m_paper(paper), m_marginsMm(marginsMm)
{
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

QPageLayout TPdfFilePrinter::pageLayout() const
{
    return PageLayoutFor(m_paper, m_orientation, m_marginsMm);
}

int TPdfFilePrinter::PageWidth()
{
    return pixels(pageLayout().paintRect(QPageLayout::Millimeter).width());
}

int TPdfFilePrinter::PageHeight()
{
    return pixels(pageLayout().paintRect(QPageLayout::Millimeter).height());
}

void TPdfFilePrinter::BeginDoc()
{
    if (m_printing)
        throw EPrinter(QStringLiteral("Impression en cours"));
    // The document is drawn in memory and written out whole: a file beside its target that
    // takes its place when complete. The file is opened now so that a folder that cannot take
    // it is reported before anything is drawn.
    if (!toStandardOutput(m_path)) {
        m_file = std::make_unique<QSaveFile>(m_path);
        // Buffered, a write that fills the disk part-way is lost in the flush at commit, which
        // then succeeds on a cut document; written straight through, the write reports it.
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            const QString why = m_file->errorString();
            closeDocument();
            writeFailure(why);
        }
    }
    m_output = std::make_unique<QBuffer>();
    m_output->open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(m_output.get());
    m_writer->setResolution(Resolution);
    m_writer->setTitle(QString());
    m_writer->setCreator(QStringLiteral("Tempadix"));
    m_painter = std::make_unique<QPainter>();
    if (!m_writer->setPageLayout(pageLayout()) || !m_painter->begin(m_writer.get())) {
        closeDocument();
        throw EPrinter(QStringLiteral("Imprimante sélectionnée incorrecte"));
    }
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
    const QByteArray &pdf = static_cast<QBuffer *>(m_output.get())->data();
    if (m_file) {
        if (!writeWhole(*m_file, pdf)) {
            const QString why = m_file->errorString();
            closeDocument();
            writeFailure(why);
        }
        if (!m_file->commit()) {
            const QString why = m_file->errorString();
            closeDocument();
            writeFailure(why);
        }
    } else {
        if (std::fwrite(pdf.constData(), 1, size_t(pdf.size()), stdout) != size_t(pdf.size())
            || std::fflush(stdout) != 0) {
            closeDocument();
            writeFailure(QStringLiteral("écriture impossible"));
        }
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
    // An uncommitted save file removes what it wrote; the former file stays as it was.
    if (m_file)
        m_file->cancelWriting();
    m_file.reset();
    m_output.reset();
    m_printing = false;
}

void TPdfFilePrinter::writeFailure(const QString &why)
{
    const QString where = toStandardOutput(m_path) ? QStringLiteral("la sortie standard")
                                                   : QFileInfo(m_path).absoluteFilePath();
    throw EPrinter(
        QStringLiteral("Le planning n'a pas pu être enregistré dans « %1 » : %2").arg(where, why));
}
