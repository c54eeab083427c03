// SPDX-License-Identifier: GPL-3.0-or-later
#include "officesettings.h"

#include "application.h"
#include "commandline.h"
#include "exceptions.h"
#include "form1.h"
#include "spoolerprinter.h"
#include "sysutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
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
const char *const kKeys[]
    = { kSlot, kHours, kZone, kHolidayNames, kWeekNumbers, kPrinter, kDuplex };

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

// The lines of an INI file that are neither a section, a comment nor "key=value": QSettings
// drops them without a word. Trimmed, blanks run together.
QStringList linesWithoutValue(const QString &path)
{
    QStringList lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).simplified();
        if (!line.isEmpty() && !line.startsWith(u';') && !line.startsWith(u'#')
            && !line.startsWith(u'[') && !line.contains(u'='))
            lines << line;
    }
    return lines;
}

} // namespace

QString SettingsFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("tempadix/tempadix.conf"));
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
    if (!info.exists() && !info.isSymLink())
        return result;
    {
        // QSettings reads an unreadable file as an empty one: tell the user instead.
        QFile file(path);
        if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
            result.Problems << QStringLiteral("le fichier n'a pas pu être lu (%1)")
                                   .arg(info.isDir() ? QStringLiteral("c'est un dossier")
                                                     : file.errorString());
            return result;
        }
    }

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
    for (const QString &line : linesWithoutValue(path)) {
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
    // and give up on one it finds broken. The printer's name is quoted: a ";" or a "," in it
    // stays part of it when QSettings reads it back.
    const auto yesNo
        = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    QString text;
    text += QStringLiteral("[planning]\n");
    text += QStringLiteral("slot=%1\n").arg(s.Slot);
    text += QStringLiteral("hours=%1\n").arg(FirstHoursText(s.FirstHours));
    text += QStringLiteral("zone=%1\n").arg(HolidayZoneName(s.Zone));
    text += QStringLiteral("holiday-names=%1\n").arg(yesNo(s.HolidayNames));
    text += QStringLiteral("week-numbers=%1\n").arg(WeekNumberingName(s.WeekNumbers));
    text += QStringLiteral("\n[printing]\n");
    text += s.PrinterName.isEmpty() ? QStringLiteral("printer=\n")
                                    : QStringLiteral("printer=\"%1\"\n").arg(s.PrinterName);
    text += QStringLiteral("duplex=%1\n").arg(s.Duplex ? yesNo(*s.Duplex) : QString());

    // Written whole beside the file and renamed over it: a crash never leaves half a file.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw failed(file.errorString());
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
                .arg(QDir::toNativeSeparators(path), file.errorString()));
}

TSettingsRead ReadStartSettings(const TCommandLine &commandLine)
{
    return commandLine.NoSettings ? TSettingsRead {} : ReadSettings(SettingsFilePath());
}

void StartWindow(TForm1 &form, const TCommandLine &commandLine, const TSettingsRead &saved)
{
    ApplySettings(form, saved.Settings);
    ApplyPresets(form, commandLine);
    // Without a chosen printer the default one is found at first use, as always.
    const QString printerName = saved.Settings.PrinterName;
    const std::optional<bool> duplex
        = commandLine.Duplex ? commandLine.Duplex : saved.Settings.Duplex;
    if (!printerName.isEmpty() || duplex.has_value())
        SetPrinter(SettingsPrinter(printerName, duplex, TForm1::ShowPrinterNotice));
    if (const QString warning = saved.Warning(); !warning.isEmpty())
        QTimer::singleShot(0, &form, [warning] {
            if (TApplication *app = Application())
                app->ShowNotice(warning, true);
        });
}

void ApplySettings(TForm1 &form, const TOfficeSettings &settings)
{
    form.ComboBox1->SetText(settings.Slot);
    TSpinEdit *const spins[7] = { form.SpinEdit1, form.SpinEdit2, form.SpinEdit3, form.SpinEdit4,
        form.SpinEdit5, form.SpinEdit6, form.SpinEdit7 };
    for (size_t i = 0; i < 7; ++i)
        spins[i]->SetValue(settings.FirstHours[i]);
    form.Zone = settings.Zone;
    form.HolidayNames = settings.HolidayNames;
    form.WeekNumbers = settings.WeekNumbers;
}

std::unique_ptr<TPrinter> SettingsPrinter(const QString &printerName, std::optional<bool> duplex,
    std::function<void(const QString &)> notice)
{
    return CreateSpoolerPrinter({ printerName, duplex, std::move(notice) });
}
