// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// Runs a command-line tool and gives what it wrote, or an empty array after a failure.
QByteArray RunTool(const QString &program, const QStringList &arguments);

// pdfinfo's fields of a PDF file ("Pages", "Page size"...); empty when it cannot be read.
QMap<QString, QString> PdfInfo(const QString &pdf);
// The text of a PDF file, pages separated by form feeds, or of its page `page` (from 1) alone;
// empty when it cannot be read.
QString PdfText(const QString &pdf, int page = 0);
