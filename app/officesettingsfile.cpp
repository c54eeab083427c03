// SPDX-License-Identifier: GPL-3.0-or-later
#include "officesettingsfile.h"

#include "exceptions.h"
#include "outsidefile.h"
#include "sysutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSettings>
#include <algorithm>
#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace {

// Every key the file may hold, "section/key" as QSettings names them.
const char *const kSlot = "planning/slot";
const char *const kHours = "planning/hours";
const char *const kZone = "planning/zone";
const char *const kHolidayNames = "planning/holiday-names";
const char *const kWeekNumbers = "planning/week-numbers";
const char *const kPrinter = "printing/printer";
const char *const kDuplex = "printing/duplex";
const char *const kOpening = "planning/opening";
const char *const kBreaks = "planning/breaks";
const char *const kClosed = "planning/closed";
const char *const kSchoolZone = "planning/school-zone";
const char *const kCalendar = "planning/calendar";
const char *const kKeys[] = { kSlot, kHours, kZone, kHolidayNames, kWeekNumbers, kPrinter, kDuplex,
    kOpening, kBreaks, kClosed, kSchoolZone, kCalendar };

// A settings file is a few hundred bytes; past this it is not one, and reading it would cost
// several times its size in memory.
constexpr qint64 kMaxFileSize = 1024 * 1024;

// At most this many unknown keys are named: a file of junk must not make a box taller than the
// screen.
constexpr int kUnknownKeysShown = 5;

// A key as it is written in the file: "[planning] slot".
QString shownKey(const QString &key)
{
    const qsizetype slash = key.indexOf(u'/');
    if (slash < 0)
        return key;
    return QStringLiteral("[%1] %2").arg(key.left(slash), key.mid(slash + 1));
}

// Whatever the file holds, shown without control characters and at a readable length.
QString shownText(const QString &text)
{
    QString shown;
    for (const QChar c : text)
        shown.append(c.isPrint() ? c : QChar(u'?'));
    if (shown.size() > 40)
        shown = shown.left(39) + u'…';
    return QStringLiteral("« %1 »").arg(shown);
}

// QSettings gives an unquoted value with commas as a list; the file's text is wanted here.
QString rawText(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

std::optional<bool> parseBool(const QString &text)
{
    const QString key = text.trimmed().toLower();
    if (key == QLatin1String("true") || key == QLatin1String("1") || key == QLatin1String("yes")
        || key == QLatin1String("oui"))
        return true;
    if (key == QLatin1String("false") || key == QLatin1String("0") || key == QLatin1String("no")
        || key == QLatin1String("non"))
        return false;
    return std::nullopt;
}

// The file's bytes, or a problem in French when it is not a regular file of a sane size or
// cannot be read.
std::optional<QByteArray> readSettingsBytes(const QString &path, QString &problem)
{
    using Fault = TOutsideFile::Fault;
    TOutsideFile file = ReadOutsideFile(path, kMaxFileSize);
    switch (file.fault) {
    case Fault::None:
        return std::move(file.bytes);
    case Fault::TooLarge:
        problem = QStringLiteral("le fichier est trop grand (%1)").arg(file.reason);
        return std::nullopt;
    case Fault::Missing: // the caller saw something there: only a link can lead nowhere
        file.reason = QStringLiteral("c'est un lien vers un fichier absent");
        break;
    default:
        break;
    }
    problem = QStringLiteral("le fichier n'a pas pu être lu (%1)").arg(file.reason);
    return std::nullopt;
}

// The keys that the file gives more than once, "section/key" as QSettings names them, with how
// many times, in the order they first come. Sections and keys are taken as spelled in the
// file; comments and a value's following lines (after a "\\" that ends a line) are skipped as
// QSettings skips them.
QList<std::pair<QString, int>> repeatedKeys(const QByteArray &bytes)
{
    QStringList order;
    QHash<QString, int> counts;
    QByteArray section;
    bool continued = false;
    for (const QByteArray &line : bytes.split('\n')) {
        const bool skip = continued;
        continued = line.endsWith('\\') || line.endsWith("\\\r");
        const QByteArray text = line.trimmed();
        if (skip || text.isEmpty() || text.startsWith(';') || text.startsWith('#'))
            continue;
        if (text.startsWith('[')) {
            const qsizetype end = text.indexOf(']');
            section = text.mid(1, end < 0 ? -1 : end - 1).trimmed();
            if (section.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        const qsizetype equals = text.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray name = text.first(equals).trimmed();
        const QString key = QString::fromUtf8(section.isEmpty() ? name : section + '/' + name);
        if (counts[key]++ == 0)
            order << key;
    }
    QList<std::pair<QString, int>> repeated;
    for (const QString &key : order) {
        if (counts.value(key) > 1)
            repeated.append({ key, counts.value(key) });
    }
    return repeated;
}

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

// An absolute path from the environment; empty when unset or relative, as the XDG base
// directory rules want.
QString absoluteFromEnvironment(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : QString();
}

// The lines of an INI file that are neither a section, a comment nor "key=value": QSettings
// drops them without a word. Trimmed, blanks run together.
QStringList linesWithoutValue(const QByteArray &bytes)
{
    QStringList lines;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString line = QString::fromUtf8(raw).simplified();
        if (!line.isEmpty() && !line.startsWith(u';') && !line.startsWith(u'#')
            && !line.startsWith(u'[') && !line.contains(u'='))
            lines << line;
    }
    return lines;
}

} // namespace

QString SettingsFilePath()
{
    QString folder = absoluteFromEnvironment("XDG_CONFIG_HOME");
    if (folder.isEmpty()) {
        // Not QStandardPaths: it takes a relative XDG_CONFIG_HOME, and without a home it gives
        // "/.config", where root would then save.
        const QString home = absoluteFromEnvironment("HOME");
        if (home.isEmpty())
            return {};
        folder = QDir(home).filePath(QStringLiteral(".config"));
    }
    return QDir(folder).filePath(QStringLiteral("tempadix/tempadix.conf"));
}

std::optional<QString> ParseSlot(const QString &text)
{
    int minutes = 0;
    if (!TryStrToInt(text, minutes) || minutes < 1 || minutes >= 120)
        return std::nullopt;
    return IntToStr(minutes);
}

std::optional<std::array<int, 7>> ParseFirstHours(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 1 && parts.size() != 7)
        return std::nullopt;
    std::array<int, 7> hours {};
    for (int i = 0; i < 7; ++i) {
        const QString part = parts.at(parts.size() == 1 ? 0 : i).trimmed();
        const bool digits = !part.isEmpty() && part.size() <= 9
            && std::all_of(
                part.begin(), part.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digits || part.toInt() > 12)
            return std::nullopt;
        hours[size_t(i)] = part.toInt();
    }
    return hours;
}

QString FirstHoursText(const std::array<int, 7> &hours)
{
    if (std::all_of(hours.begin(), hours.end(), [&](int h) { return h == hours[0]; }))
        return QString::number(hours[0]);
    QStringList parts;
    for (int h : hours)
        parts << QString::number(h);
    return parts.join(u',');
}

bool IsNoZone(const QString &text)
{
    const QString name = text.trimmed().toLower();
    return name == QLatin1String("aucune") || name == QLatin1String("none");
}

bool IsPrinterName(const QString &text)
{
    // The spooler's own rule for queue and instance names (printable, no blank, no "/" or "#"
    // inside a part, at most 127 bytes), less quotes and backslashes, so that the name is
    // written back quoted without escapes. Checked by hand: a pattern here would load and
    // compile the regular-expression engine before the window's first frame.
    const auto allowed = [](char32_t c) {
        // ASCII blanks only: the spooler takes a no-break space in a name.
        static constexpr std::u32string_view refused = U" \t\n\v\f\r/#\\'\"";
        return QChar::category(c) != QChar::Other_Control
            && refused.find(c) == std::u32string_view::npos;
    };
    const QStringList parts = text.split(u'/');
    if (parts.size() > 2)
        return false;
    return std::all_of(parts.begin(), parts.end(), [&](const QString &p) {
        const QList<uint> characters = p.toUcs4();
        return !characters.isEmpty() && p.toUtf8().size() <= 127
            && std::all_of(characters.begin(), characters.end(), allowed);
    });
}

TSettingsRead ReadSettings(const QString &path)
{
    TSettingsRead result;
    result.Path = path;
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return result;
    QString problem;
    const std::optional<QByteArray> bytes = readSettingsBytes(path, problem);
    if (!bytes) {
        result.Problems << problem;
        return result;
    }

    // QSettings reads the file again by its name; it was checked above as a regular file.
    const QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        result.Problems << QStringLiteral("le fichier n'est pas un fichier de réglages lisible");
        return result;
    }

    TOfficeSettings &s = result.Settings;
    auto bad = [&](const char *key, const QString &value, const QString &expected) {
        result.Problems << QStringLiteral("%1 = %2 : %3")
                               .arg(shownKey(QLatin1String(key)), shownText(value), expected);
    };
    auto text = [&](const char *key) -> std::optional<QString> {
        const QString name = QLatin1String(key);
        if (!file.contains(name))
            return std::nullopt;
        return rawText(file.value(name)).trimmed();
    };

    if (const auto value = text(kSlot)) {
        if (const auto slot = ParseSlot(*value))
            s.Slot = *slot;
        else
            bad(kSlot, *value, QStringLiteral("un nombre entier de minutes, de 1 à 119"));
    }
    if (const auto value = text(kHours)) {
        if (const auto hours = ParseFirstHours(*value))
            s.FirstHours = *hours;
        else
            bad(kHours, *value,
                QStringLiteral("une heure de 0 à 12, ou sept séparées par des virgules"));
    }
    if (const auto value = text(kZone); value && !value->isEmpty()) {
        if (const auto zone = HolidayZoneFromName(*value))
            s.Zone = *zone;
        else
            bad(kZone, *value, QStringLiteral("une zone parmi ") + HolidayZoneNames());
    }
    // Empty or "aucune", like an absent key: no school holidays on the sheet.
    if (const auto value = text(kSchoolZone); value && !value->isEmpty() && !IsNoZone(*value)) {
        if (const auto zone = SchoolZoneFromName(*value))
            s.SchoolZone = *zone;
        else
            bad(kSchoolZone, *value,
                QStringLiteral("aucune, ou une zone parmi ") + SchoolZoneNames());
    }
    // Read at the first print only: a file that cannot be read is said then.
    if (const auto value = text(kCalendar))
        s.Calendar = *value;
    if (const auto value = text(kHolidayNames)) {
        if (const auto on = parseBool(*value))
            s.HolidayNames = *on;
        else
            bad(kHolidayNames, *value, QStringLiteral("true ou false"));
    }
    if (const auto value = text(kWeekNumbers)) {
        if (const auto numbering = WeekNumberingFromName(*value))
            s.WeekNumbers = *numbering;
        else
            bad(kWeekNumbers, *value, QStringLiteral("iso ou tempadix"));
    }
    // A printer that was named is kept even when it cannot be one: printing then stops with an
    // error naming it, where the default printer would print the planning somewhere else.
    if (const auto value = text(kPrinter); value && !value->isEmpty()) {
        s.PrinterName = *value;
        if (!IsPrinterName(*value))
            bad(kPrinter, *value,
                QStringLiteral("un nom de file d'impression CUPS ; rien n'est imprimé tant qu'il "
                               "n'est pas corrigé"));
    }
    for (const QString &line : linesWithoutValue(*bytes)) {
        result.Problems << QStringLiteral("ligne sans « = », ignorée : %1").arg(shownText(line));
        // A printer named on such a line was named all the same: kept as written, which no
        // queue can be called, it stops printing with an error rather than print elsewhere.
        if (s.PrinterName.isEmpty() && line.startsWith(QLatin1String("printer ")))
            s.PrinterName = line;
    }
    // Empty, like an absent key: the printer's own default.
    if (const auto value = text(kDuplex); value && !value->isEmpty()) {
        if (const auto on = parseBool(*value))
            s.Duplex = *on;
        else
            bad(kDuplex, *value, QStringLiteral("true ou false"));
    }
    // The office's week: a value that cannot be read is left out whole; a day whose values
    // contradict each other gets the plain column back.
    if (const auto value = text(kOpening)) {
        if (const auto read = ParseOpening(*value); read.error.isEmpty())
            SetOpening(s.Week, read);
        else
            bad(kOpening, *value, read.error);
    }
    if (const auto value = text(kBreaks)) {
        if (const auto read = ParseBreaks(*value); read.error.isEmpty())
            SetBreaks(s.Week, read);
        else
            bad(kBreaks, *value, read.error);
    }
    if (const auto value = text(kClosed)) {
        if (const auto read = ParseClosed(*value); read.error.isEmpty())
            SetClosed(s.Week, read);
        else
            bad(kClosed, *value, read.error);
    }
    while (const auto day = FirstFaultyWeekday(s.Week)) {
        result.Problems << QStringLiteral("%1 ; le %2 garde les réglages d'origine")
                               .arg(CheckOfficeWeek(s.Week), WeekdayFrenchName(*day));
        s.Week[size_t(*day)] = {};
    }

    // Named once each, with the value QSettings keeps: the last one.
    // Not a structured binding: clang before 16 cannot capture one in the lambda.
    for (const std::pair<QString, int> &repeated : repeatedKeys(*bytes)) {
        const QString &key = repeated.first;
        const int count = repeated.second;
        if (std::none_of(std::begin(kKeys), std::end(kKeys),
                [&](const char *known) { return key == QLatin1String(known); }))
            continue; // named below as unknown
        result.Problems << QStringLiteral("%1 : donné %2 fois ; la dernière valeur, %3, est gardée")
                               .arg(shownKey(key))
                               .arg(count)
                               .arg(shownText(rawText(file.value(key)).trimmed()));
    }

    QStringList unknown;
    for (const QString &key : file.allKeys()) {
        if (std::none_of(std::begin(kKeys), std::end(kKeys),
                [&](const char *known) { return key == QLatin1String(known); }))
            unknown << shownText(shownKey(key));
    }
    if (!unknown.isEmpty()) {
        const qsizetype more = unknown.size() - kUnknownKeysShown;
        if (more > 0) {
            unknown.resize(kUnknownKeysShown);
            unknown << QStringLiteral("et %1 autre(s)").arg(more);
        }
        result.Problems << QStringLiteral("réglage(s) inconnu(s), ignoré(s) : %1")
                               .arg(unknown.join(QStringLiteral(", ")));
    }
    return result;
}

QString TSettingsRead::Warning() const
{
    if (Problems.isEmpty())
        return {};
    QString text = QStringLiteral("Le fichier de réglages « %1 » contient des erreurs ; les "
                                  "réglages d'origine les remplacent :")
                       .arg(QDir::toNativeSeparators(Path));
    for (const QString &problem : Problems)
        text += QStringLiteral("\n- ") + problem;
    text += QStringLiteral("\nLe fichier reste tel quel jusqu'au prochain enregistrement des "
                           "réglages.");
    return text;
}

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
