// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "form1.h"
#include "officesettings.h"
#include "sysutils.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace {

struct OptionSpec {
    const char *name;
    char shortName; // 0: none
    bool takesValue;
};

constexpr OptionSpec kOptions[] = {
    { "pdf", 0, true },
    { "print", 0, false },
    { "printer", 0, true },
    { "default-printer", 0, false },
    { "date", 0, true },
    { "weeks", 0, true },
    { "slot", 0, true },
    { "hours", 0, true },
    { "opening", 0, true },
    { "breaks", 0, true },
    { "closed", 0, true },
    { "zone", 0, true },
    { "school-zone", 0, true },
    { "calendar", 0, true },
    { "no-calendar", 0, false },
    { "paper", 0, true },
    { "holiday-names", 0, false },
    { "no-holiday-names", 0, false },
    { "week-numbers", 0, true },
    { "duplex", 0, false },
    { "no-duplex", 0, false },
    { "no-settings", 0, false },
    { "import-school-holidays", 0, true },
    { "help", 'h', false },
    { "version", 'V', false },
};

// An option as it was given: its spelling is repeated in messages.
struct GivenOption {
    const OptionSpec *spec;
    QString spelled;
    QString value;
};

const OptionSpec *findLong(QStringView name)
{
    for (const OptionSpec &o : kOptions) {
        if (name == QLatin1String(o.name))
            return &o;
    }
    return nullptr;
}

const OptionSpec *findShort(QStringView arg)
{
    for (const OptionSpec &o : kOptions) {
        if (o.shortName && arg.size() == 2 && arg.at(1) == QLatin1Char(o.shortName))
            return &o;
    }
    return nullptr;
}

QString quoted(const QString &text)
{
    return QStringLiteral("« %1 »").arg(text);
}

QString badValue(const GivenOption &o, const QString &what, const QString &expected)
{
    return QStringLiteral("%1 pour %2 : %3 (%4)")
        .arg(what, quoted(o.spelled), quoted(o.value), expected);
}

bool isDecimal(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// AAAA-MM-JJ or JJ/MM/AAAA, within the date picker's range.
std::optional<TDateTime> parseDate(const QString &text)
{
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    static const QRegularExpression french(
        QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    int year = 0, month = 0, day = 0;
    if (const auto m = iso.match(text); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else if (const auto m = french.match(text); m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        year = m.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    if (year < 100 || !QDate::isValid(year, month, day))
        return std::nullopt;
    return EncodeDate(Word(year), Word(month), Word(day));
}

std::optional<QPageSize::PageSizeId> parsePaper(const QString &text)
{
    const QString name = text.toLower();
    if (name == QLatin1String("a4"))
        return QPageSize::A4;
    if (name == QLatin1String("a5"))
        return QPageSize::A5;
    if (name == QLatin1String("letter"))
        return QPageSize::Letter;
    return std::nullopt;
}

// Takes one option's value into the result; false with the usage error when it is wrong.
bool take(const GivenOption &o, TCommandLine &result)
{
    const QString name = QLatin1String(o.spec->name);
    QString &error = result.UsageError;
    if (name == QLatin1String("pdf")) {
        result.PdfPath = o.value;
        result.PdfTarget = QFile::encodeName(o.value);
    } else if (name == QLatin1String("printer")) {
        result.PrinterName = o.value;
        result.DefaultPrinter = false;
    } else if (name == QLatin1String("default-printer")) {
        result.PrinterName.clear();
        result.DefaultPrinter = true;
    } else if (name == QLatin1String("date")) {
        result.FirstDay = parseDate(o.value);
        if (!result.FirstDay)
            error = badValue(o, QStringLiteral("date incorrecte"),
                QStringLiteral("AAAA-MM-JJ ou JJ/MM/AAAA, du 01/01/0100 au 31/12/9999"));
    } else if (name == QLatin1String("weeks")) {
        bool ok = isDecimal(o.value);
        result.Weeks = ok ? o.value.toInt(&ok) : 0;
        if (!ok || result.Weeks < 1)
            error = badValue(o, QStringLiteral("nombre de semaines incorrect"),
                QStringLiteral("un nombre entier d'au moins 1"));
    } else if (name == QLatin1String("slot")) {
        // Read as the window reads the slot text; lengths it cannot print are refused here.
        result.Slot = ParseSlot(o.value);
        if (!result.Slot)
            error = badValue(o, QStringLiteral("durée de rendez-vous incorrecte"),
                QStringLiteral("un nombre entier de minutes, de 1 à 119"));
    } else if (name == QLatin1String("hours")) {
        result.FirstHours = ParseFirstHours(o.value);
        if (!result.FirstHours)
            error = badValue(o, QStringLiteral("heures incorrectes"),
                QStringLiteral("une heure de 0 à 12, ou sept séparées par des virgules"));
    } else if (name == QLatin1String("opening")) {
        result.Opening = ParseOpening(o.value);
        if (!result.Opening->error.isEmpty())
            error = badValue(
                o, QStringLiteral("heures d'ouverture incorrectes"), result.Opening->error);
    } else if (name == QLatin1String("breaks")) {
        result.Breaks = ParseBreaks(o.value);
        if (!result.Breaks->error.isEmpty())
            error = badValue(o, QStringLiteral("pauses incorrectes"), result.Breaks->error);
    } else if (name == QLatin1String("closed")) {
        result.Closed = ParseClosed(o.value);
        if (!result.Closed->error.isEmpty())
            error = badValue(
                o, QStringLiteral("jours de fermeture incorrects"), result.Closed->error);
    } else if (name == QLatin1String("zone")) {
        // "aucune" undoes a zone of the settings file for one run: national holidays only.
        result.Zone
            = IsNoZone(o.value) ? std::optional(THolidayZone::None) : HolidayZoneFromName(o.value);
        if (!result.Zone)
            error = badValue(o, QStringLiteral("zone inconnue"),
                QStringLiteral("aucune, ") + HolidayZoneNames());
    } else if (name == QLatin1String("school-zone")) {
        // "aucune" undoes the settings file's zone for one run: no school holidays.
        if (IsNoZone(o.value))
            result.SchoolZone.emplace(std::nullopt);
        else if (const auto zone = SchoolZoneFromName(o.value))
            result.SchoolZone.emplace(zone);
        else
            error = badValue(o, QStringLiteral("zone de vacances scolaires inconnue"),
                QStringLiteral("aucune, ") + SchoolZoneNames());
    } else if (name == QLatin1String("holiday-names")
        || name == QLatin1String("no-holiday-names")) {
        result.HolidayNames = name == QLatin1String("holiday-names");
    } else if (name == QLatin1String("week-numbers")) {
        result.WeekNumbers = WeekNumberingFromName(o.value);
        if (!result.WeekNumbers)
            error = badValue(o, QStringLiteral("numérotation des semaines inconnue"),
                QStringLiteral("iso ou tempadix"));
    } else if (name == QLatin1String("duplex") || name == QLatin1String("no-duplex")) {
        result.Duplex = name == QLatin1String("duplex");
    } else if (name == QLatin1String("calendar")) {
        result.Calendar = o.value;
    } else if (name == QLatin1String("no-calendar")) {
        result.Calendar = QString();
    } else if (name == QLatin1String("import-school-holidays")) {
        result.ImportPath = o.value;
    } else if (name == QLatin1String("no-settings")) {
        result.NoSettings = true;
    } else if (name == QLatin1String("paper")) {
        const auto paper = parsePaper(o.value);
        if (paper)
            result.Paper = *paper;
        else
            error = badValue(
                o, QStringLiteral("format de papier inconnu"), QStringLiteral("A4, A5 ou letter"));
    }
    return error.isEmpty();
}

// Splits the arguments into options; false with the usage error at the first one that is not
// an option of the program or lacks its value.
bool splitOptions(const QStringList &arguments, std::vector<GivenOption> &given, QString &error)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--")) {
            // What follows are not options; the program takes no other argument.
            if (i + 1 < arguments.size()) {
                error = QStringLiteral("argument inattendu %1").arg(quoted(arguments.at(i + 1)));
                return false;
            }
            return true;
        }
        if (arg.startsWith(QLatin1String("--")) && arg.size() > 2) {
            const qsizetype equals = arg.indexOf(QLatin1Char('='));
            const QString spelled = equals < 0 ? arg : arg.left(equals);
            const OptionSpec *spec = findLong(QStringView(spelled).mid(2));
            if (!spec) {
                error = QStringLiteral("option inconnue %1").arg(quoted(spelled));
                return false;
            }
            GivenOption o { spec, spelled, {} };
            if (!spec->takesValue) {
                if (equals >= 0) {
                    error = QStringLiteral("l'option %1 ne prend pas de valeur : %2")
                                .arg(quoted(spelled), quoted(arg));
                    return false;
                }
            } else if (equals >= 0) {
                o.value = arg.mid(equals + 1);
            } else if (i + 1 < arguments.size()) {
                o.value = arguments.at(++i);
            } else {
                error = QStringLiteral("l'option %1 attend une valeur").arg(quoted(spelled));
                return false;
            }
            if (spec->takesValue && o.value.isEmpty()) {
                error = QStringLiteral("l'option %1 attend une valeur").arg(quoted(spelled));
                return false;
            }
            given.push_back(o);
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            const OptionSpec *spec = findShort(arg);
            if (!spec) {
                error = QStringLiteral("option inconnue %1").arg(quoted(arg));
                return false;
            }
            given.push_back({ spec, arg, {} });
        } else {
            error = QStringLiteral("argument inattendu %1").arg(quoted(arg));
            return false;
        }
    }
    return true;
}

bool has(const std::vector<GivenOption> &given, const char *name)
{
    return std::any_of(given.begin(), given.end(),
        [name](const GivenOption &o) { return qstrcmp(o.spec->name, name) == 0; });
}

// The first of the named options that was given, with its value, as a message shows it.
QString spelling(const std::vector<GivenOption> &given, std::initializer_list<const char *> names)
{
    for (const GivenOption &o : given) {
        for (const char *name : names) {
            if (qstrcmp(o.spec->name, name) == 0)
                return o.value.isEmpty() ? o.spelled : o.spelled + u' ' + o.value;
        }
    }
    return {};
}

} // namespace

TCommandLine ParseCommandLine(const QStringList &arguments)
{
    TCommandLine result;
    std::vector<GivenOption> given;
    if (!splitOptions(arguments, given, result.UsageError))
        return result;

    if (has(given, "help")) {
        result.Run = TCommandLine::Action::Help;
        return result;
    }
    if (has(given, "version")) {
        result.Run = TCommandLine::Action::Version;
        return result;
    }

    for (const GivenOption &o : given) {
        if (!take(o, result))
            return result;
    }
    // An import only changes the stored calendar: a planning option beside it would do nothing.
    if (has(given, "import-school-holidays")) {
        for (const GivenOption &o : given) {
            if (qstrcmp(o.spec->name, "import-school-holidays") != 0) {
                result.UsageError = QStringLiteral("%1 ne va pas avec %2 : l'import se fait seul")
                                        .arg(quoted(spelling(given, { o.spec->name })),
                                            quoted(spelling(given, { "import-school-holidays" })));
                return result;
            }
        }
        result.Run = TCommandLine::Action::ImportSchoolHolidays;
        return result;
    }
    // The office's week as the options give it must hold together by itself.
    if (const QString contradiction = CheckOfficeWeek(result.OfficeWeekOver({})); !contradiction.isEmpty()) {
        result.UsageError = QStringLiteral("%1 : %2").arg(
            quoted(spelling(given, { "opening", "breaks", "closed" })), contradiction);
        return result;
    }

    const bool pdf = has(given, "pdf");
    const bool print
        = has(given, "print") || has(given, "printer") || has(given, "default-printer");
    if (pdf && print) {
        result.UsageError
            = QStringLiteral("%1 et %2 ne vont pas ensemble : un planning est soit "
                             "enregistré, soit imprimé")
                  .arg(quoted(spelling(given, { "pdf" })),
                      quoted(spelling(given, { "print", "printer", "default-printer" })));
    } else if (has(given, "paper") && !pdf) {
        result.UsageError = QStringLiteral("%1 ne vaut qu'avec « --pdf » : l'imprimante a son "
                                           "propre papier")
                                .arg(quoted(spelling(given, { "paper" })));
    } else if ((has(given, "duplex") || has(given, "no-duplex")) && pdf) {
        result.UsageError = QStringLiteral("%1 ne vaut pas avec « --pdf » : le recto verso est "
                                           "l'affaire de l'imprimante")
                                .arg(quoted(spelling(given, { "duplex", "no-duplex" })));
    } else if (has(given, "weeks") && !pdf && !print) {
        result.UsageError
            = QStringLiteral("%1 ne vaut qu'avec « --pdf », « --print » ou « --printer »")
                  .arg(quoted(spelling(given, { "weeks" })));
    }
    if (!result.UsageError.isEmpty())
        return result;

    if (pdf)
        result.Run = TCommandLine::Action::Pdf;
    else if (print)
        result.Run = TCommandLine::Action::Print;
    return result;
}

TCommandLine ParseNativeCommandLine(const QList<QByteArray> &nativeArguments)
{
    QStringList arguments;
    for (const QByteArray &argument : nativeArguments)
        arguments.append(QFile::decodeName(argument));
    TCommandLine result = ParseCommandLine(arguments);
    if (result.Run != TCommandLine::Action::Pdf)
        return result;
    // Text cannot carry every byte of a file name: the last --pdf's value is taken again from
    // the bytes, walking the arguments as above.
    for (qsizetype i = 0; i < nativeArguments.size(); ++i) {
        const QByteArray &arg = nativeArguments.at(i);
        if (arg == "--")
            break;
        if (!arg.startsWith("--"))
            continue;
        const qsizetype equals = arg.indexOf('=');
        const QByteArray name = arg.mid(2, equals < 0 ? -1 : equals - 2);
        const OptionSpec *spec = findLong(QString::fromLatin1(name));
        if (!spec || !spec->takesValue || (equals < 0 && i + 1 >= nativeArguments.size()))
            continue;
        const QByteArray value = equals < 0 ? nativeArguments.at(++i) : arg.mid(equals + 1);
        if (qstrcmp(spec->name, "pdf") == 0)
            result.PdfTarget = value;
    }
    return result;
}

QString UsageErrorText(const QString &message)
{
    return FrenchSpacing(QStringLiteral("tempadix : %1\nSaisissez « tempadix --help » pour plus "
                                        "d'informations.\n")
                             .arg(message));
}

QString VersionText()
{
    return QStringLiteral("Tempadix 2.01\n");
}

QString HelpText()
{
    return FrenchSpacing(QStringLiteral(
        "Utilisation : tempadix [OPTION]...\n"
        "Imprime un planning de rendez-vous vierge pour une semaine : deux pages, sept "
        "jours.\n"
        "Sans option, ouvre la fenêtre de Tempadix.\n"
        "\n"
        "Sans fenêtre :\n"
        "      --pdf FICHIER      enregistre le planning en PDF dans FICHIER\n"
        "                         (« - » : la sortie standard)\n"
        "      --print            imprime sur l'imprimante par défaut\n"
        "      --printer NOM      imprime sur la file d'impression NOM (implique --print)\n"
        "      --default-printer  imprime sur l'imprimante par défaut du système, même si\n"
        "                         les réglages en nomment une autre (implique --print)\n"
        "      --weeks N          N semaines qui se suivent, dans un seul document de\n"
        "                         2N pages (1 par défaut)\n"
        "      --paper FORMAT     A4 (par défaut), A5 ou letter ; avec --pdf seulement\n"
        "\n"
        "Le planning, sans fenêtre ou pour préremplir la fenêtre :\n"
        "      --date DATE        le premier jour : AAAA-MM-JJ ou JJ/MM/AAAA\n"
        "                         (aujourd'hui par défaut)\n"
        "      --slot MIN         durée d'un rendez-vous en minutes, de 1 à 119\n"
        "                         (20 par défaut)\n"
        "      --hours H|H1,...,H7\n"
        "                         première heure de chaque jour, ou de chacun des sept\n"
        "                         jours, de 0 à 12 (8 par défaut)\n"
        "      --opening JOURS=H-H,...\n"
        "                         heures d'ouverture de chaque jour de la semaine :\n"
        "                         la colonne du jour montre ces heures, et elles seules\n"
        "                         (par exemple lun-ven=8:00-19:00,sam=9:00-12:00)\n"
        "      --breaks JOURS=H-H+H-H,...\n"
        "                         pauses grisées de chaque jour de la semaine (par\n"
        "                         exemple lun-ven=12:30-14:00,sam= ; par défaut, les\n"
        "                         créneaux de 12 h et de 13 h)\n"
        "      --closed JOURS     jours de fermeture, colonne hachurée « Fermé »\n"
        "                         (par exemple dim,mer)\n"
        "      --zone ZONE        montre aussi en rouge les jours fériés d'une région\n"
        "                         (aucune : les jours fériés nationaux seulement) :\n"
        "                         alsace-moselle (ou 57, 67, 68), guadeloupe (971),\n"
        "                         martinique (972), guyane (973), reunion (974),\n"
        "                         mayotte (976), saint-barthelemy, saint-martin\n"
        "      --school-zone ZONE montre les vacances scolaires de la zone (aucune : sans\n"
        "                         elles) : A, B, C, corse, ou une académie d'outre-mer\n"
        "                         (guadeloupe, guyane, martinique, mayotte, reunion),\n"
        "                         un bandeau gris sous l'en-tête de chaque jour de\n"
        "                         vacances, avec leur nom\n"
        "      --calendar FICHIER imprime les événements du calendrier du cabinet\n"
        "                         (fichier iCalendar .ics) : ceux d'une journée sous\n"
        "                         l'en-tête du jour, les autres en grisé sur leurs\n"
        "                         créneaux (--no-calendar : sans lui)\n"
        "      --holiday-names    écrit le nom de chaque jour férié sous l'en-tête du\n"
        "                         jour (--no-holiday-names : sans les noms, par défaut)\n"
        "      --week-numbers NUMÉROTATION\n"
        "                         tempadix (par défaut) : la semaine 1 est celle du\n"
        "                         2 janvier et le compte va jusqu'au 31 décembre (53) ;\n"
        "                         iso : semaines ISO 8601, la semaine 1 est celle du\n"
        "                         premier jeudi de l'année\n"
        "      --duplex           imprime en recto verso (bord long) quand l'imprimante\n"
        "                         le permet (--no-duplex : en recto seul) ; sans l'une\n"
        "                         ni l'autre, ni réglage, comme l'imprimante le fait par\n"
        "                         défaut\n"
        "\n"
        "Réglages du cabinet : ~/.config/tempadix/tempadix.conf (voir man tempadix),\n"
        "modifiés par « Réglages… » dans le menu du clic droit de la fenêtre ; chaque\n"
        "option l'emporte sur le fichier.\n"
        "      --no-settings      ignore le fichier de réglages\n"
        "\n"
        "      --import-school-holidays FICHIER\n"
        "                         vérifie et garde le calendrier scolaire FICHIER,\n"
        "                         téléchargé depuis le jeu de données « Calendrier\n"
        "                         scolaire » du ministère (flux iCalendar ou export\n"
        "                         JSON), dans ~/.local/share/tempadix/ ; s'emploie seul\n"
        "\n"
        "  -h, --help             affiche cette aide et quitte\n"
        "  -V, --version          affiche la version et quitte\n"
        "\n"
        "Si Tempadix est déjà ouvert, sa fenêtre passe au premier plan et les options du\n"
        "planning sont ignorées.\n"
        "\n"
        "Code de retour : 0 si tout va bien, 1 si le planning n'a pas pu être enregistré\n"
        "ou imprimé, ou le calendrier scolaire importé, 2 si la ligne de commande est\n"
        "incorrecte.\n"));
}

void ApplyPresets(TForm1 &form, const TCommandLine &commandLine)
{
    if (commandLine.FirstDay)
        form.PresetDate = *commandLine.FirstDay;
    if (commandLine.Slot)
        form.ComboBox1->SetText(*commandLine.Slot);
    if (commandLine.FirstHours) {
        TSpinEdit *const spins[7] = { form.SpinEdit1, form.SpinEdit2, form.SpinEdit3,
            form.SpinEdit4, form.SpinEdit5, form.SpinEdit6, form.SpinEdit7 };
        for (size_t i = 0; i < 7; ++i)
            spins[i]->SetValue((*commandLine.FirstHours)[i]);
    }
    if (commandLine.Opening || commandLine.Breaks || commandLine.Closed) {
        TOfficeWeek week = commandLine.OfficeWeekOver(form.OfficeWeek);
        // Where the file's values contradict the options' for a day, the options win.
        while (const auto day = FirstFaultyWeekday(week)) {
            TWeekdayHours &hours = week[size_t(*day)];
            if (!commandLine.Opening)
                hours.opening.reset();
            if (!commandLine.Breaks)
                hours.breaks.reset();
            if (!commandLine.Closed)
                hours.closed = false;
            if (FirstFaultyWeekday(week) == day)
                hours = {};
        }
        form.OfficeWeek = week;
        form.PresetHourBoxes(false);
    }
    if (commandLine.Zone)
        form.Zone = *commandLine.Zone;
    if (commandLine.HolidayNames)
        form.HolidayNames = *commandLine.HolidayNames;
    if (commandLine.SchoolZone)
        form.SchoolZone = *commandLine.SchoolZone;
    if (commandLine.Calendar)
        form.CalendarPath = *commandLine.Calendar;
    if (commandLine.WeekNumbers)
        form.WeekNumbers = *commandLine.WeekNumbers;
}
