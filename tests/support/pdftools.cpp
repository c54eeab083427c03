// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdftools.h"

#include <QDebug>
#include <QProcess>

namespace {
QByteArray runTool(const QString &program, const QStringList &arguments)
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
} // namespace

QMap<QString, QString> PdfInfo(const QString &pdf)
{
    QMap<QString, QString> fields;
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdfinfo"), { pdf }));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return fields;
}

QString PdfText(const QString &pdf)
{
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") }));
}
