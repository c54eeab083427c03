// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictureprinter.h"

#include "exceptions.h"

#include <QPainter>

TPicturePrinter::TPicturePrinter(int portraitWidth, int portraitHeight)
    : m_width(portraitWidth), m_height(portraitHeight)
{
}

TPicturePrinter::~TPicturePrinter()
{
    Abort();
}

void TPicturePrinter::SetOrientation(TPrinterOrientation orientation)
{
    if (m_printing)
        throw EPrinter(QStringLiteral("Impression en cours"));
    m_orientation = orientation;
}

int TPicturePrinter::PageWidth()
{
    return m_orientation == TPrinterOrientation::Portrait ? m_width : m_height;
}

int TPicturePrinter::PageHeight()
{
    return m_orientation == TPrinterOrientation::Portrait ? m_height : m_width;
}

void TPicturePrinter::requireDocument() const
{
    if (!m_printing)
        throw EPrinter(QStringLiteral("L'imprimante n'est pas en cours d'impression"));
}

void TPicturePrinter::startPage()
{
    m_drawn.append(QPicture());
    m_painter = std::make_unique<QPainter>(&m_drawn.last());
    m_canvas.SetPainter(m_painter.get());
}

void TPicturePrinter::finishPage()
{
    m_canvas.SetPainter(nullptr);
    if (m_painter)
        m_painter->end();
    m_painter.reset();
    // A blank page or one drawn short of its edges still stands for the whole sheet.
    if (!m_drawn.isEmpty())
        m_drawn.last().setBoundingRect(QRect(0, 0, PageWidth(), PageHeight()));
}

void TPicturePrinter::BeginDoc()
{
    if (m_printing)
        throw EPrinter(QStringLiteral("Impression en cours"));
    m_drawn.clear();
    m_printing = true;
    startPage();
}

void TPicturePrinter::NewPage()
{
    requireDocument();
    finishPage();
    startPage();
}

void TPicturePrinter::EndDoc()
{
    requireDocument();
    finishPage();
    m_pages = std::move(m_drawn);
    m_drawn.clear();
    m_printing = false;
}

void TPicturePrinter::Abort()
{
    m_canvas.SetPainter(nullptr);
    if (m_painter)
        m_painter->end();
    m_painter.reset();
    m_drawn.clear();
    m_printing = false;
}
