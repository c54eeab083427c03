// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and removing the settings file: whole or not at all, every system call checked.
#include "officesettingsfile.h"

#include "exceptions.h"
#include "sysutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <unistd.h>
#include <utility>

namespace {

// Writes every byte then waits for the disk, which may report a full disk only then; the
// error number, or 0.
int writeAndSync(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        data += n;
        left -= n;
    }
    // EINVAL: a file system that has nothing to sync.
    if (::fsync(fd) != 0 && errno != EINVAL)
        return errno;
    return 0;
}

// A free text (a path, a printer's name) as an INI value that QSettings reads back unchanged:
// quoted, so that a ";" or a "," stays part of it; a quote and a backslash escaped, since
// QSettings unescapes inside quotes too; a leading "@" doubled, since "@" starts a typed value
// ("@Variant(...)") even there. Control characters go as \x escapes, so that the file keeps one
// value a line for the checks that read it line by line; lone surrogates too, which UTF-8
// cannot carry.
QString quotedText(const QString &text)
{
    QString quoted = QStringLiteral("\"");
    if (text.startsWith(u'@'))
        quoted += u'@';
    bool afterHexEscape = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A \x escape takes every hex digit that follows it: one right after it is escaped too.
        const bool hexDigit
            = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        const bool paired
            = (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            || (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate());
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || (c.isSurrogate() && !paired)
            || (afterHexEscape && hexDigit)) {
            quoted += QStringLiteral("\\x%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            afterHexEscape = true;
            continue;
        }
        afterHexEscape = false;
        if (c == u'"' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    return quoted + u'"';
}

} // namespace

void WriteSettings(const QString &path, const TOfficeSettings &s)
{
    if (path.isEmpty())
        throw Exception(QStringLiteral(
            "Les réglages n'ont pas pu être enregistrés : aucun dossier ne peut les recevoir, "
            "car ni HOME ni XDG_CONFIG_HOME ne donnent un chemin absolu"));
    const QString folder = QFileInfo(path).absolutePath();
    const auto failed = [&path](const QString &why) {
        return Exception(
            QStringLiteral("Les réglages n'ont pas pu être enregistrés dans « %1 » : %2")
                .arg(QDir::toNativeSeparators(path), why));
    };
    if (!QDir().mkpath(folder))
        throw failed(QStringLiteral("le dossier « %1 » n'a pas pu être créé")
                         .arg(QDir::toNativeSeparators(folder)));
    // Written here rather than through QSettings, which would first read the file it replaces
    // and give up on one it finds broken. Free texts are written quoted and escaped (see
    // quotedText), so that QSettings reads back exactly what was saved.
    const auto yesNo
        = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    QString text;
    text += QStringLiteral("[planning]\n");
    text += QStringLiteral("slot=%1\n").arg(s.Slot);
    text += QStringLiteral("hours=%1\n").arg(FirstHoursText(s.FirstHours));
    text += QStringLiteral("zone=%1\n").arg(HolidayZoneName(s.Zone));
    text += QStringLiteral("holiday-names=%1\n").arg(yesNo(s.HolidayNames));
    text += QStringLiteral("week-numbers=%1\n").arg(WeekNumberingName(s.WeekNumbers));
    // Only what the office set: a file without them is the one it always was.
    const std::pair<const char *, QString> week[] = { { "opening", FormatOpening(s.Week) },
        { "breaks", FormatBreaks(s.Week) }, { "closed", FormatClosed(s.Week) } };
    for (const auto &[key, value] : week) {
        if (!value.isEmpty())
            text += QStringLiteral("%1=%2\n").arg(QLatin1String(key), value);
    }
    if (s.SchoolZone)
        text += QStringLiteral("school-zone=%1\n").arg(SchoolZoneName(*s.SchoolZone));
    if (!s.Calendar.isEmpty())
        text += QStringLiteral("calendar=%1\n").arg(quotedText(s.Calendar));
    text += QStringLiteral("\n[printing]\n");
    text += s.PrinterName.isEmpty() ? QStringLiteral("printer=\n")
                                    : QStringLiteral("printer=%1\n").arg(quotedText(s.PrinterName));
    text += QStringLiteral("duplex=%1\n").arg(s.Duplex ? yesNo(*s.Duplex) : QString());

    // Written whole beside the file and renamed over it: a crash never leaves half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(SystemErrorText(file.errorString()));
    // Through the descriptor, every call checked: QSaveFile's own buffer loses the error of its
    // last write (a full disk) and renames an empty file over the old one.
    if (const int error = writeAndSync(file.handle(), text.toUtf8()); error != 0) {
        file.cancelWriting(); // the old file stays; the new one is removed
        throw failed(SystemErrorText(error));
    }
    if (!file.commit())
        throw failed(SystemErrorText(file.errorString()));
}

void RemoveSettings(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    QFile file(path);
    if (!file.remove())
        throw Exception(
            QStringLiteral("Le fichier de réglages « %1 » n'a pas pu être supprimé : %2")
                .arg(QDir::toNativeSeparators(path), SystemErrorText(file.errorString())));
}
