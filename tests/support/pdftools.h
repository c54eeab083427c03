// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QString>

// pdfinfo's fields of a PDF file ("Pages", "Page size"...); empty when it cannot be read.
QMap<QString, QString> PdfInfo(const QString &pdf);
// The text of a PDF file, pages separated by form feeds; empty when it cannot be read.
QString PdfText(const QString &pdf);
