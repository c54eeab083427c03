// SPDX-License-Identifier: GPL-3.0-or-later
// Writing and removing the settings file: whole or not at all, every system call checked.
#include "officesettingsfile.h"

#include "exceptions.h"
#include "inilines.h"
#include "sysutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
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

QString yesNo(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// One key of the file: where it goes, the name the Réglages window gives it, and its value as
// the file writes it.
struct FileKey {
    const char *section;
    const char *key;
    const char *title;
    // The value; empty for the key's default.
    QString (*text)(const TOfficeSettings &);
    // Puts `from`'s value in `to`.
    void (*take)(TOfficeSettings &to, const TOfficeSettings &from);
    // Left out of a whole file when empty: a file without them is the one it always was.
    bool optional = false;
    // A free text, written quoted (see quotedText).
    bool free = false;
    // A free text in the list notation, written bare when a reader of INI files takes it as it
    // is: only a name that the quotes alone can carry gets them.
    bool list = false;
};

// In the order a whole file lists them.
const FileKey kFileKeys[] = {
    { "planning", "slot", "Durée d'un rendez-vous", [](const TOfficeSettings &s) { return s.Slot; },
        [](TOfficeSettings &to, const TOfficeSettings &from) { to.Slot = from.Slot; } },
    { "planning", "hours", "Heures de début",
        [](const TOfficeSettings &s) { return FirstHoursText(s.FirstHours); },
        [](TOfficeSettings &to, const TOfficeSettings &from) { to.FirstHours = from.FirstHours; } },
    { "planning", "zone", "Zone des jours fériés",
        [](const TOfficeSettings &s) { return HolidayZoneName(s.Zone); },
        [](TOfficeSettings &to, const TOfficeSettings &from) { to.Zone = from.Zone; } },
    { "planning", "holiday-names", "Noms des jours fériés",
        [](const TOfficeSettings &s) { return yesNo(s.HolidayNames); },
        [](TOfficeSettings &to, const TOfficeSettings &from) {
            to.HolidayNames = from.HolidayNames;
        } },
    { "planning", "week-numbers", "Numéros de semaine",
        [](const TOfficeSettings &s) { return WeekNumberingName(s.WeekNumbers); },
        [](TOfficeSettings &to, const TOfficeSettings &from) {
            to.WeekNumbers = from.WeekNumbers;
        } },
    { "planning", "opening", "Heures d'ouverture",
        [](const TOfficeSettings &s) { return FormatOpening(s.Week); },
        [](TOfficeSettings &to, const TOfficeSettings &from) {
            for (size_t i = 0; i < 7; ++i)
                to.Week[i].opening = from.Week[i].opening;
        },
        true },
    { "planning", "breaks", "Pauses", [](const TOfficeSettings &s) { return FormatBreaks(s.Week); },
        [](TOfficeSettings &to, const TOfficeSettings &from) {
            for (size_t i = 0; i < 7; ++i)
                to.Week[i].breaks = from.Week[i].breaks;
        },
        true },
    { "planning", "closed", "Jours de fermeture",
        [](const TOfficeSettings &s) { return FormatClosed(s.Week); },
        [](TOfficeSettings &to, const TOfficeSettings &from) {
            for (size_t i = 0; i < 7; ++i)
                to.Week[i].closed = from.Week[i].closed;
        },
        true },
    { "planning", "school-zone", "Zone des vacances scolaires",
        [](const TOfficeSettings &s) {
            return s.SchoolZone ? SchoolZoneName(*s.SchoolZone) : QString();
        },
        [](TOfficeSettings &to, const TOfficeSettings &from) { to.SchoolZone = from.SchoolZone; },
        true },
    { "planning", "calendar", "Calendriers du cabinet",
        [](const TOfficeSettings &s) { return CalendarListText(s.Calendars); },
        [](TOfficeSettings &to, const TOfficeSettings &from) { to.Calendars = from.Calendars; },
        true, true, true },
    { "planning", "calendar-details", "Détail du calendrier",
        [](const TOfficeSettings &s) { return CalendarDetailsName(s.CalendarDetails); },
        [](TOfficeSettings &to, const TOfficeSettings &from) {
            to.CalendarDetails = from.CalendarDetails;
        } },
    { "printing", "printer", "Imprimante", [](const TOfficeSettings &s) { return s.PrinterName; },
        [](TOfficeSettings &to, const TOfficeSettings &from) { to.PrinterName = from.PrinterName; },
        false, true },
    { "printing", "duplex", "Recto verso",
        [](const TOfficeSettings &s) { return s.Duplex ? yesNo(*s.Duplex) : QString(); },
        [](TOfficeSettings &to, const TOfficeSettings &from) { to.Duplex = from.Duplex; } },
};

// Whether a list's text reads back the same without quotes: no comment, quote, control
// character or byte outside UTF-8 (see FileNameFromNative), and no "@" that would make it a
// typed value.
bool bareListText(const QString &text)
{
    if (text.startsWith(u'@'))
        return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7f || c.isSurrogate() || c == u'"'
            || c == u';';
    });
}

// The value as it follows "=" in the file.
QString writtenValue(const FileKey &key, const TOfficeSettings &settings)
{
    const QString value = key.text(settings);
    if (!key.free || value.isEmpty() || (key.list && bareListText(value)))
        return value;
    return quotedText(value);
}

using Failure = std::function<Exception(const QString &why)>;

// The file a save replaces: the settings file, or the one its link names; checked, and read
// when its lines are to be kept.
struct SaveTarget {
    QString path;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray bytes;
};

QString userName(uid_t uid)
{
    if (const passwd *user = ::getpwuid(uid))
        return QStringLiteral("l'utilisateur « %1 »").arg(QString::fromLocal8Bit(user->pw_name));
    return QStringLiteral("l'utilisateur n° %1").arg(uid);
}

// Why a file the save found is not one it may replace: said of the file itself ("ce n'est
// pas un fichier ordinaire"), and of a link's target, after "qui"; empty when it may. A save
// as root must not take a user's file from them, nor turn a device into a text file.
std::pair<QString, QString> refusal(const struct stat &info)
{
    if (S_ISDIR(info.st_mode))
        return { QStringLiteral("c'est un dossier"), QStringLiteral("est un dossier") };
    if (!S_ISREG(info.st_mode))
        return { QStringLiteral("ce n'est pas un fichier ordinaire"),
            QStringLiteral("n'est pas un fichier ordinaire") };
    if (info.st_uid != ::geteuid()) {
        const QString owner = QStringLiteral("appartient à %1").arg(userName(info.st_uid));
        return { QStringLiteral("il ") + owner, owner };
    }
    return {};
}

SaveTarget findTarget(const QString &path, bool read, const Failure &failed)
{
    SaveTarget target;
    target.path = path;
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    if (::lstat(name.constData(), &info) != 0) {
        if (errno == ENOENT)
            return target; // a new file
        throw failed(SystemErrorText(errno));
    }
    // QSaveFile would put a file in place of the link: the file it names is written instead.
    const bool link = S_ISLNK(info.st_mode);
    QByteArray resolved = name;
    if (link) {
        char buffer[PATH_MAX];
        if (!::realpath(name.constData(), buffer)) {
            const int error = errno;
            if (error == ENOENT)
                throw failed(QStringLiteral("c'est un lien vers un fichier absent"));
            if (error == ELOOP)
                throw failed(QStringLiteral("c'est un lien qui mène à lui-même, par une boucle "
                                            "de liens"));
            throw failed(SystemErrorText(error));
        }
        resolved = buffer;
        target.path = QFile::decodeName(resolved);
        if (::lstat(resolved.constData(), &info) != 0)
            throw failed(SystemErrorText(errno));
    }
    const auto refuse = [&](const std::pair<QString, QString> &why) {
        return failed(link ? QStringLiteral("c'est un lien vers « %1 », qui %2")
                                 .arg(QDir::toNativeSeparators(target.path), why.second)
                           : why.first);
    };
    // Checked before it is opened: opening a device may already act on it.
    if (const auto why = refusal(info); !why.first.isEmpty())
        throw refuse(why);
    // Opened without following a link: one put in its place since is refused, not followed.
    const int fd
        = ::open(resolved.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            throw failed(QStringLiteral("le fichier a été remplacé par un lien pendant "
                                        "l'enregistrement ; rien n'a été écrit"));
        // A file that the user may write but not read is replaced all the same, whole.
        if (error != EACCES || read)
            throw failed(SystemErrorText(error));
        target.exists = true;
        target.device = info.st_dev;
        target.inode = info.st_ino;
        return target;
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat opened { };
    if (::fstat(fd, &opened) != 0)
        throw failed(SystemErrorText(errno));
    if (const auto why = refusal(opened); !why.first.isEmpty())
        throw refuse(why);
    target.exists = true;
    target.device = opened.st_dev;
    target.inode = opened.st_ino;
    if (!read)
        return target;
    if (opened.st_size > MaxSettingsFileSize)
        throw failed(
            QStringLiteral("le fichier est trop grand pour être relu (plus de 1\u00a0Mio)"));
    QByteArray &bytes = target.bytes;
    bytes.resize(qsizetype(opened.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > MaxSettingsFileSize)
                throw failed(QStringLiteral(
                    "le fichier est trop grand pour être relu (plus de 1\u00a0Mio)"));
            bytes.resize(std::min<qsizetype>(filled * 2, MaxSettingsFileSize + 1));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw failed(SystemErrorText(errno));
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    return target;
}

// The folder made if need be, the target found and checked; `failed` words an error.
SaveTarget prepare(const QString &path, bool read, Failure &failed)
{
    if (path.isEmpty())
        throw Exception(QStringLiteral(
            "Les réglages n'ont pas pu être enregistrés : aucun dossier ne peut les recevoir, "
            "car ni HOME ni XDG_CONFIG_HOME ne donnent un chemin absolu"));
    failed = [path](const QString &why) {
        return Exception(
            QStringLiteral("Les réglages n'ont pas pu être enregistrés dans « %1 » : %2")
                .arg(QDir::toNativeSeparators(path), why));
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw failed(QStringLiteral("le dossier « %1 » n'a pas pu être créé")
                         .arg(QDir::toNativeSeparators(folder)));
    return findTarget(path, read, failed);
}

// Writes the bytes in place of the target, whole or not at all.
void replace(const SaveTarget &target, const QByteArray &bytes, const Failure &failed)
{
    // Written whole beside the file and renamed over it: a crash never leaves half a file.
    QSaveFile file(target.path);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(SystemErrorText(file.errorString()));
    // Through the descriptor, every call checked: QSaveFile's own buffer loses the error of its
    // last write (a full disk) and renames an empty file over the old one.
    if (const int error = writeAndSync(file.handle(), bytes); error != 0) {
        file.cancelWriting(); // the old file stays; the new one is removed
        throw failed(SystemErrorText(error));
    }
    // What is replaced must still be what was checked: a file swapped for a link or a device
    // meanwhile is left alone.
    struct stat now { };
    const bool found = ::lstat(QFile::encodeName(target.path).constData(), &now) == 0;
    const bool same = target.exists
        ? found && now.st_dev == target.device && now.st_ino == target.inode
        : !found && errno == ENOENT;
    if (!same) {
        file.cancelWriting();
        throw failed(QStringLiteral("le fichier a été remplacé pendant l'enregistrement ; rien "
                                    "n'a été écrit"));
    }
    if (!file.commit())
        throw failed(SystemErrorText(file.errorString()));
}

} // namespace

void WriteSettings(const QString &path, const TOfficeSettings &s)
{
    Failure failed;
    const SaveTarget target = prepare(path, false, failed);
    // Written here rather than through QSettings, which would first read the file it replaces
    // and give up on one it finds broken. Free texts are written quoted and escaped (see
    // quotedText), so that QSettings reads back exactly what was saved.
    QString text;
    const char *section = nullptr;
    for (const FileKey &key : kFileKeys) {
        const QString value = writtenValue(key, s);
        if (key.optional && value.isEmpty())
            continue;
        if (!section || qstrcmp(section, key.section) != 0) {
            if (section)
                text += u'\n';
            section = key.section;
            text += QStringLiteral("[%1]\n").arg(QLatin1String(section));
        }
        text += QStringLiteral("%1=%2\n").arg(QLatin1String(key.key), value);
    }
    replace(target, text.toUtf8(), failed);
}

TSettingsChange WriteChangedSettings(
    const QString &path, const TOfficeSettings &before, const TOfficeSettings &after)
{
    return WriteChangedSettings(path, before, after, TOfficeDefaults {});
}

TSettingsChange WriteChangedSettings(const QString &path, const TOfficeSettings &before,
    const TOfficeSettings &after, const TOfficeDefaults &office)
{
    Failure failed;
    const SaveTarget target = prepare(path, true, failed);
    TSettingsChange change;
    change.Path = path;
    change.Settings = office.Settings;
    // The file as it is now, for what changed in it since the user was shown it.
    if (target.exists)
        change.Settings = ReadSettings(target.path, office).Settings;
    const TOfficeSettings now = change.Settings;
    QList<TIniValue> values;
    for (const FileKey &key : kFileKeys) {
        // The reader would ignore it: written, it would only mislead whoever reads the file.
        if (office.IsLocked((QByteArray(key.section) + '/' + key.key).constData()))
            continue;
        const QString mine = key.text(after);
        const QString shown = key.text(before);
        if (mine == shown)
            continue;
        if (const QString theirs = key.text(now); theirs != shown && theirs != mine)
            change.Replaced.append({ QString::fromUtf8(key.title), theirs });
        values.append({ key.section, key.key, writtenValue(key, after).toUtf8() });
        key.take(change.Settings, after);
    }
    if (values.isEmpty())
        return change;
    // The week's three values read together, as the reader reads them: a day that one changed
    // value makes contradict the file's others gets its plain column back there too.
    {
        const TOfficeWeek &week = change.Settings.Week;
        TOfficeWeekValues given;
        given.Opening = ParseOpening(FormatOpening(week));
        given.Breaks = ParseBreaks(FormatBreaks(week));
        given.Closed = ParseClosed(FormatClosed(week));
        change.Settings.Week = MergeOfficeWeek(TOfficeWeek {}, given).Week;
    }
    replace(target, SetIniValues(target.bytes, values), failed);
    return change;
}

QString TSettingsChange::Notice() const
{
    if (Replaced.isEmpty())
        return {};
    QString text = QStringLiteral("Pendant que la fenêtre « Réglages » était ouverte, le fichier "
                                  "« %1 » a aussi été modifié. Vos choix ont remplacé ces valeurs "
                                  "du fichier :")
                       .arg(QDir::toNativeSeparators(Path));
    for (const auto &[title, value] : Replaced) {
        text += QStringLiteral("\n- %1 : %2")
                    .arg(title,
                        value.isEmpty() ? QStringLiteral("vide")
                                        : QStringLiteral("« %1 »").arg(value));
    }
    text += QStringLiteral("\nLe reste du fichier est gardé tel quel.");
    return text;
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
