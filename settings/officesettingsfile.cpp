// SPDX-License-Identifier: GPL-3.0-or-later
#include "officesettingsfile.h"

#include "exceptions.h"
#include "inilines.h"
#include "outsidefile.h"
#include "sysutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSettings>
#include <QTemporaryFile>
#include <algorithm>
#include <functional>
#include <string_view>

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
const char *const kCalendarDetails = "planning/calendar-details";
const char *const kKeys[] = { kSlot, kHours, kZone, kHolidayNames, kWeekNumbers, kPrinter, kDuplex,
    kOpening, kBreaks, kClosed, kSchoolZone, kCalendar, kCalendarDetails };

// No value of the office's is anywhere near this long (a path, a week's hours); one that is has
// nothing to read, and reading it would only make long messages and a slow start.
constexpr qsizetype kMaxValueLength = 64 * 1024;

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
    return QuotedExcerpt(text);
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
    TOutsideFile file = ReadOutsideFile(path, MaxSettingsFileSize);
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

// The calendar's path as the file gives it, byte for byte, when the file is not UTF-8 (a path
// in Latin-1 typed by hand): QSettings makes each byte it cannot read U+FFFD, which names no
// file. The file is read again by QSettings with those bytes written as the \x escapes of the
// characters that FileNameFromNative makes of them. None when QSettings cannot read the copy.
std::optional<QString> nativeCalendarPath(const QByteArray &bytes)
{
    const QString text = FileNameFromNative(bytes);
    QByteArray escaped;
    escaped.reserve(bytes.size() + 64);
    bool afterEscape = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool hexDigit
            = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        const bool byte = IsNativeByte(text, i);
        // An escape takes every hex digit after it: one right after it is escaped too.
        if (byte || (afterEscape && hexDigit)) {
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toLatin1();
            afterEscape = true;
            continue;
        }
        afterEscape = false;
        escaped += QString(c).toUtf8();
    }
    QTemporaryFile copy;
    if (!copy.open() || copy.write(escaped) != escaped.size() || !copy.flush())
        return std::nullopt;
    const QSettings file(copy.fileName(), QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return std::nullopt;
    return rawText(file.value(QLatin1String(kCalendar))).trimmed();
}

// The calendars that calendar= gives; `value` is the text QSettings reads there, commas
// between the parts it split. A bare value is the list as the file spells it: QSettings would
// drop the backslash and the comma of "\,". A quoted one is what the quotes hold, which
// QSettings unescapes first; so is one that begins with "@", where QSettings reads "@@" as "@".
QStringList calendarList(const QByteArray &bytes, const QString &value)
{
    QString whole = value;
    if (whole.contains(QChar::ReplacementCharacter) && !QByteArrayView(bytes).isValidUtf8()) {
        if (const auto native = nativeCalendarPath(bytes))
            whole = *native;
    }
    const QByteArray key(kCalendar);
    const qsizetype slash = key.indexOf('/');
    const std::optional<QByteArray> raw
        = IniValueText(bytes, key.first(slash), key.sliced(slash + 1));
    const bool bare = raw && !raw->startsWith('"') && !raw->startsWith('@');
    const QStringList list = ParseCalendarList(bare ? FileNameFromNative(*raw) : whole);
    // Before the list, the key named one file, commas and backslashes as they are: a file there
    // is still that one.
    if (QFileInfo(whole).isFile())
        return { whole };
    return list;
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

// Reads the values of a settings file whose bytes are `bytes`, which QSettings reads as the
// file `iniPath`, over `base`; a key `skipped` says yes to is left unread.
TSettingsRead readValues(const QString &path, const QByteArray &bytes, const QString &iniPath,
    const TOfficeSettings &base, const std::function<bool(const QString &)> &skipped);

} // namespace

const char *const SettingsKeySlot = kSlot;
const char *const SettingsKeyHours = kHours;
const char *const SettingsKeyZone = kZone;
const char *const SettingsKeyHolidayNames = kHolidayNames;
const char *const SettingsKeyWeekNumbers = kWeekNumbers;
const char *const SettingsKeyPrinter = kPrinter;
const char *const SettingsKeyDuplex = kDuplex;
const char *const SettingsKeyOpening = kOpening;
const char *const SettingsKeyBreaks = kBreaks;
const char *const SettingsKeyClosed = kClosed;
const char *const SettingsKeySchoolZone = kSchoolZone;
const char *const SettingsKeyCalendar = kCalendar;
const char *const SettingsKeyCalendarDetails = kCalendarDetails;

QString CalendarListText(const QStringList &calendars)
{
    QStringList escaped;
    for (QString entry : calendars) {
        entry.replace(u'\\', QLatin1String("\\\\"));
        entry.replace(u',', QLatin1String("\\,"));
        escaped << entry;
    }
    return escaped.join(u',');
}

QStringList ParseCalendarList(const QString &text)
{
    QStringList list;
    QString entry;
    const auto take = [&] {
        if (const QString trimmed = entry.trimmed(); !trimmed.isEmpty())
            list << trimmed;
        entry.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u',') {
            take();
        } else if (c == u'\\' && i + 1 < text.size()
            && (text[i + 1] == u',' || text[i + 1] == u'\\')) {
            entry += text[++i];
        } else if (c == u'\\' && i + 1 < text.size()
            && (text[i + 1] == u'\n' || text[i + 1] == u'\r')) {
            ++i;
            if (i + 1 < text.size() && text[i + 1] != text[i]
                && (text[i + 1] == u'\n' || text[i + 1] == u'\r'))
                ++i;
        } else {
            entry += c;
        }
    }
    take();
    return list;
}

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
    if (!TryStrToInt(text, minutes) || minutes < MinSlotLength || minutes > MaxSlotLength)
        return std::nullopt;
    return IntToStr(minutes);
}

QString SlotLengthRule()
{
    return QStringLiteral("un nombre entier de minutes, de %1 à %2")
        .arg(MinSlotLength)
        .arg(MaxSlotLength);
}

QString FirstHoursRule()
{
    return QStringLiteral("une heure de 0 à 12, ou sept séparées par des virgules");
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

QString SystemSettingsFilePath()
{
    QString folders = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (folders.isEmpty())
        folders = QStringLiteral("/etc/xdg");
    for (const QString &folder : folders.split(u':', Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(folder))
            continue;
        const QString path = QDir(folder).filePath(QStringLiteral("tempadix/tempadix.conf"));
        // A folder or a broken link there is the administrator's file all the same: said, not
        // passed over for another folder's.
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink())
            return path;
    }
    return {};
}

TOfficeDefaults ReadSystemSettings(const QString &path)
{
    TOfficeDefaults office;
    office.Path = path;
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink()))
        return office;
    QString problem;
    const std::optional<QByteArray> bytes = readSettingsBytes(path, problem);
    if (!bytes) {
        office.Problems << problem;
        return office;
    }
    // QSettings would take "slot[$i]" for another key and "[planning][$i]" for another
    // section: it reads a copy without the marks, every value's bytes as the file gives them.
    const TIniLocks locks = TakeIniLocks(*bytes);
    QTemporaryFile copy;
    QString iniPath = path;
    if (locks.File != *bytes) {
        if (!copy.open() || copy.write(locks.File) != locks.File.size() || !copy.flush()) {
            office.Problems << QStringLiteral("le fichier n'a pas pu être lu (%1)")
                                   .arg(SystemErrorText(copy.errorString()));
            return office;
        }
        iniPath = copy.fileName();
    }
    TSettingsRead read = readValues(
        path, locks.File, iniPath, TOfficeSettings {}, [](const QString &) { return false; });
    office.Settings = read.Settings;
    office.Problems = read.Problems;
    for (const char *key : kKeys) {
        const QByteArray name(key);
        const qsizetype slash = name.indexOf('/');
        if (locks.Locks(name.first(slash), name.sliced(slash + 1)))
            office.Locked << QLatin1String(key);
    }
    return office;
}

TSettingsRead ReadSettings(const QString &path)
{
    return ReadSettings(path, TOfficeDefaults {});
}

TSettingsRead ReadSettings(const QString &path, const TOfficeDefaults &office)
{
    TSettingsRead result;
    result.Path = path;
    result.Office = office;
    result.Settings = office.Settings;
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
    TSettingsRead read = readValues(path, *bytes, path, office.Settings,
        [&office](const QString &key) { return office.Locked.contains(key); });
    read.Office = office;
    return read;
}

namespace {

TSettingsRead readValues(const QString &path, const QByteArray &fileBytes, const QString &iniPath,
    const TOfficeSettings &base, const std::function<bool(const QString &)> &skipped)
{
    TSettingsRead result;
    result.Path = path;
    result.Settings = base;
    const QByteArray *bytes = &fileBytes;
    const QSettings file(iniPath, QSettings::IniFormat);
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
        // The office's value stands, whatever this file says.
        if (skipped(name) || !file.contains(name))
            return std::nullopt;
        QString value = rawText(file.value(name)).trimmed();
        if (value.size() > kMaxValueLength) {
            result.Problems << QStringLiteral("%1 : valeur de %2 caractères, ignorée (%3 au plus)")
                                   .arg(shownKey(name),
                                       QLocale(QLocale::French).toString(value.size()),
                                       QLocale(QLocale::French).toString(kMaxValueLength));
            return std::nullopt;
        }
        return value;
    };

    if (const auto value = text(kSlot)) {
        if (const auto slot = ParseSlot(*value))
            s.Slot = *slot;
        else
            bad(kSlot, *value, SlotLengthRule());
    }
    if (const auto value = text(kHours)) {
        if (const auto hours = ParseFirstHours(*value))
            s.FirstHours = *hours;
        else
            bad(kHours, *value, FirstHoursRule());
    }
    // Present but empty: none, in place of the office's zone.
    if (const auto value = text(kZone); value && value->isEmpty())
        s.Zone = THolidayZone::None;
    else if (value) {
        if (const auto zone = HolidayZoneFromName(*value))
            s.Zone = *zone;
        else
            bad(kZone, *value, QStringLiteral("une zone parmi ") + HolidayZoneNames());
    }
    // Empty or "aucune": no school holidays on the sheet, even where the office shows some.
    if (const auto value = text(kSchoolZone); value && (value->isEmpty() || IsNoZone(*value)))
        s.SchoolZone.reset();
    else if (value) {
        if (const auto zone = SchoolZoneFromName(*value))
            s.SchoolZone = *zone;
        else
            bad(kSchoolZone, *value,
                QStringLiteral("aucune, ou une zone parmi ") + SchoolZoneNames());
    }
    // Read at the first print only: a file that cannot be read is said then.
    if (const auto value = text(kCalendar))
        s.Calendars = calendarList(*bytes, *value);
    if (const auto value = text(kCalendarDetails)) {
        if (const auto details = CalendarDetailsFromName(*value))
            s.CalendarDetails = *details;
        else
            bad(kCalendarDetails, *value, CalendarDetailsNames());
    }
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
    if (const auto value = text(kPrinter); value && value->isEmpty())
        s.PrinterName.clear();
    else if (value) {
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
    // Empty: the printer's own default, even where the office chose the sides.
    if (const auto value = text(kDuplex); value && value->isEmpty())
        s.Duplex.reset();
    else if (value) {
        if (const auto on = parseBool(*value))
            s.Duplex = *on;
        else
            bad(kDuplex, *value, QStringLiteral("true ou false"));
    }
    // The office's week: a value that cannot be read is left out whole; a day whose values
    // contradict each other gets the plain column back.
    TOfficeWeekValues week;
    if (const auto value = text(kOpening)) {
        if (auto read = ParseOpening(*value); read.error.isEmpty())
            week.Opening = std::move(read);
        else
            bad(kOpening, *value, read.error);
    }
    if (const auto value = text(kBreaks)) {
        if (auto read = ParseBreaks(*value); read.error.isEmpty())
            week.Breaks = std::move(read);
        else
            bad(kBreaks, *value, read.error);
    }
    if (const auto value = text(kClosed)) {
        if (auto read = ParseClosed(*value); read.error.isEmpty())
            week.Closed = std::move(read);
        else
            bad(kClosed, *value, read.error);
    }
    const TMergedWeek merged = MergeOfficeWeek(s.Week, week);
    s.Week = merged.Week;
    for (const TWeekFault &fault : merged.Reset) {
        result.Problems << QStringLiteral("%1 ; le %2 garde les réglages d'origine")
                               .arg(fault.Reason, WeekdayFrenchName(fault.Day));
    }
    // A day's given values win over its others, which may be the office's locked ones: such
    // a day keeps the office's whole day instead, the lock being the office's decision.
    const bool openingLocked = skipped(QLatin1String(kOpening));
    const bool breaksLocked = skipped(QLatin1String(kBreaks));
    const bool closedLocked = skipped(QLatin1String(kClosed));
    for (size_t day = 0; day < 7; ++day) {
        const TWeekdayHours &office = base.Week[day];
        TWeekdayHours &mine = s.Week[day];
        if ((openingLocked && mine.opening != office.opening)
            || (breaksLocked && mine.breaks != office.breaks)
            || (closedLocked && mine.closed != office.closed)) {
            mine = office;
            result.Problems << QStringLiteral("le %1 contredit les réglages fixés par le cabinet "
                                              "et garde les siens")
                                   .arg(WeekdayFrenchName(int(day)));
        }
    }

    // Named once each, with the value QSettings keeps: the last one.
    // Not a structured binding: clang before 16 cannot capture one in the lambda.
    for (const std::pair<QString, int> &repeated : repeatedKeys(*bytes)) {
        const QString &key = repeated.first;
        const int count = repeated.second;
        if (std::none_of(std::begin(kKeys), std::end(kKeys),
                [&](const char *known) { return key == QLatin1String(known); }))
            continue; // named below as unknown
        if (skipped(key))
            continue; // not read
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

} // namespace

QString TOfficeDefaults::Warning() const
{
    if (Problems.isEmpty())
        return {};
    // The user cannot mend it: who can is named.
    QString text = QStringLiteral("Le fichier de réglages du cabinet « %1 » contient des "
                                  "erreurs ; les réglages d'origine les remplacent :")
                       .arg(QDir::toNativeSeparators(Path));
    for (const QString &problem : Problems)
        text += QStringLiteral("\n- ") + problem;
    text += QStringLiteral("\nSeul l'administrateur de ce poste peut corriger ce fichier.");
    return text;
}

QString TSettingsRead::Warning() const
{
    QString text = Office.Warning();
    if (Problems.isEmpty())
        return text;
    if (!text.isEmpty())
        text += QStringLiteral("\n\n");
    text += QStringLiteral("Le fichier de réglages « %1 » contient des erreurs ; %2 les "
                           "remplacent :")
                .arg(QDir::toNativeSeparators(Path),
                    Office.Path.isEmpty() ? QStringLiteral("les réglages d'origine")
                                          : QStringLiteral("les réglages du cabinet"));
    for (const QString &problem : Problems)
        text += QStringLiteral("\n- ") + problem;
    text += QStringLiteral("\nLe fichier reste tel quel jusqu'au prochain enregistrement des "
                           "réglages.");
    return text;
}
