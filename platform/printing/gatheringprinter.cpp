// SPDX-License-Identifier: GPL-3.0-or-later
#include "gatheringprinter.h"

#include "exceptions.h"

TGatheringPrinter::TGatheringPrinter(std::unique_ptr<TPrinter> target) : m_target(std::move(target))
{
}

TGatheringPrinter::~TGatheringPrinter()
{
    discard();
}

TPrinterOrientation TGatheringPrinter::Orientation()
{
    // Asking the other printer first finds a missing printer before anything is drawn.
    if (!m_target->Printing())
        m_orientation = m_target->Orientation();
    return m_orientation;
}

void TGatheringPrinter::SetOrientation(TPrinterOrientation orientation)
{
    if (m_documentOpen)
        throw EPrinter(QStringLiteral("Impression en cours"));
    if (!m_target->Printing())
        m_target->SetOrientation(orientation);
    m_orientation = orientation;
}

void TGatheringPrinter::BeginDoc()
{
    if (m_documentOpen)
        throw EPrinter(QStringLiteral("Impression en cours"));
    try {
        if (m_target->Printing())
            m_target->NewPage();
        else
            m_target->BeginDoc();
    } catch (...) {
        discard();
        throw;
    }
    m_documentOpen = true;
}

void TGatheringPrinter::NewPage()
{
    if (!m_documentOpen)
        throw EPrinter(QStringLiteral("L'imprimante n'est pas en cours d'impression"));
    m_target->NewPage();
}

void TGatheringPrinter::EndDoc()
{
    if (!m_documentOpen)
        throw EPrinter(QStringLiteral("L'imprimante n'est pas en cours d'impression"));
    m_documentOpen = false;
}

void TGatheringPrinter::Abort()
{
    discard();
}

void TGatheringPrinter::Finish()
{
    if (m_documentOpen)
        throw EPrinter(QStringLiteral("Impression en cours"));
    try {
        if (m_target->Printing())
            m_target->EndDoc();
    } catch (...) {
        discard();
        throw;
    }
}

void TGatheringPrinter::discard() noexcept
{
    m_documentOpen = false;
    try {
        if (m_target->Printing())
            m_target->Abort();
    } catch (...) {
    }
}
