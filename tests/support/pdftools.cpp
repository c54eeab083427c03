// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdftools.h"

#include <QDebug>
#include <QProcess>

// Reads PDF files through the pdfinfo and pdftotext commands. Both readers go through RunTool(),
// which waits up to 30 seconds and accepts only a normal exit with code 0. Any failure is logged
// as a warning and becomes empty output.
QByteArray RunTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        qWarning() << program << arguments << process.errorString()
                   << process.readAllStandardError();
        return {};
    }
    return process.readAllStandardOutput();
}

QMap<QString, QString> PdfInfo(const QString &pdf)
{
    QMap<QString, QString> fields;
    const QString text = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), { pdf }));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // Cuts at the first colon only, so a value such as "10:20:30" stays whole; lines without a
        // name before a colon are skipped.
        if (colon > 0)
            fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return fields;
}

QString PdfText(const QString &pdf, int page)
{
    QStringList arguments;
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    // The dash makes pdftotext write to standard output, which RunTool() collects.
    arguments << pdf << QStringLiteral("-");
    return QString::fromUtf8(RunTool(QStringLiteral("pdftotext"), arguments));
}
