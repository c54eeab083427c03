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

// Turns the program's arguments into a TCommandLine, and later copies the planning's inputs from
// it into the window. The arguments are first matched against one option table and split into
// GivenOption records; each record's value is then parsed into the result, and only after that are
// the combinations checked and the action chosen. The first error ends the work and comes back as
// French text in UsageError, with the other fields possibly half filled, so callers must look at
// it first. The native variant runs the same parse on decoded text, then walks the raw bytes again
// for the file names. Applying the result to the form is a separate, later step.
struct OptionSpec {
    // Without the leading dashes, as findLong compares it with what follows "--".
    const char *name;
    char shortName; // 0: none
    // True makes splitOptions demand a value that is not empty, after "=" or as the next argument;
    // false makes it refuse "=".
    bool takesValue;
};

// An option added here is accepted by splitOptions at once, but take needs a branch for it as
// well: a name without one passes there without effect. That is how "print" works, which is only
// looked up with has.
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
    { "calendar-details", 0, true },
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
    // Points into kOptions, which lives as long as the program, and is not null: splitOptions
    // stores a record only once the lookup has succeeded.
    const OptionSpec *spec;
    // Keeps the dashes but not the value: "--pdf" for "--pdf=x.pdf".
    QString spelled;
    // Empty exactly when the option takes no value, which is how spelling decides whether to show
    // one.
    QString value;
};

// The match is exact and case-sensitive, so "--week" is not taken as a shortening of "--weeks".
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
        // The argument must be exactly two characters long, so letters cannot be grouped: "-hV"
        // finds nothing. The dash itself is the caller's check.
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
    // The four texts go in with a single arg call, so a "%1" typed by the user inside a value is
    // not taken for a placeholder.
    return QStringLiteral("%1 pour %2 : %3 (%4)")
        .arg(what, quoted(o.spelled), quoted(o.value), expected);
}

bool isDecimal(const QString &text)
{
    // Stricter than QString::toInt, which would also take "+3" or " 3".
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// AAAA-MM-JJ or JJ/MM/AAAA, within the date picker's range.
std::optional<TDateTime> parseDate(const QString &text)
{
    // The separator alone tells the two orders apart: "2026-3-5" and "05/03/2026" are both 5 March
    // 2026. No text can match both patterns.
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
    // The patterns let through years 0000 to 0099 and days such as 2026-02-30; both stop here,
    // before EncodeDate. Four digits already cap the year at 9999, so the casts to Word lose
    // nothing.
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
    // Must be empty on entry, since the return value only asks whether it still is.
    // ParseCommandLine stops at the first failure, which keeps this true.
    QString &error = result.UsageError;
    if (name == QLatin1String("pdf")) {
        result.PdfPath = o.value;
        // Encoded from the decoded text for now; ParseNativeCommandLine puts the original bytes in
        // its place.
        result.PdfTarget = QFile::encodeName(o.value);
    } else if (name == QLatin1String("printer")) {
        result.PrinterName = o.value;
        // This branch and the next undo each other, so the last one given wins: "--default-printer
        // --printer X" prints on X, the reverse order on the system's default.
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
        // Digits alone are not enough: "99999999999" passes isDecimal, but toInt overflows and
        // clears ok. "0" converts and is refused by the lower bound.
        bool ok = isDecimal(o.value);
        result.Weeks = ok ? o.value.toInt(&ok) : 0;
        if (!ok || result.Weeks < 1)
            error = badValue(o, QStringLiteral("nombre de semaines incorrect"),
                QStringLiteral("un nombre entier d'au moins 1"));
    } else if (name == QLatin1String("slot")) {
        // Read as the window reads the slot text; lengths it cannot print are refused here.
        result.Slot = ParseSlot(o.value);
        if (!result.Slot)
            error
                = badValue(o, QStringLiteral("durée de rendez-vous incorrecte"), SlotLengthRule());
    } else if (name == QLatin1String("hours")) {
        result.FirstHours = ParseFirstHours(o.value);
        if (!result.FirstHours)
            error = badValue(o, QStringLiteral("heures incorrectes"), FirstHoursRule());
    } else if (name == QLatin1String("opening")) {
        // The parsed value carries its own error text, so the optional is filled even on failure;
        // "breaks" and "closed" work the same way. Contradictions between the three are looked for
        // later, once all options are read.
        result.OfficeWeek.Opening = ParseOpening(o.value);
        if (!result.OfficeWeek.Opening->error.isEmpty())
            error = badValue(o, QStringLiteral("heures d'ouverture incorrectes"),
                result.OfficeWeek.Opening->error);
    } else if (name == QLatin1String("breaks")) {
        result.OfficeWeek.Breaks = ParseBreaks(o.value);
        if (!result.OfficeWeek.Breaks->error.isEmpty())
            error = badValue(
                o, QStringLiteral("pauses incorrectes"), result.OfficeWeek.Breaks->error);
    } else if (name == QLatin1String("closed")) {
        result.OfficeWeek.Closed = ParseClosed(o.value);
        if (!result.OfficeWeek.Closed->error.isEmpty())
            error = badValue(o, QStringLiteral("jours de fermeture incorrects"),
                result.OfficeWeek.Closed->error);
    } else if (name == QLatin1String("zone")) {
        // "aucune" undoes a zone of the settings file for one run: national holidays only.
        result.Zone
            = IsNoZone(o.value) ? std::optional(THolidayZone::None) : HolidayZoneFromName(o.value);
        // An empty optional can only mean an unknown name here, because "aucune" was stored as
        // THolidayZone::None, a value of its own.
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
        // One branch serves both spellings, so the last one given wins. With neither, the optional
        // stays empty and ApplyPresets leaves the form's value alone.
        result.HolidayNames = name == QLatin1String("holiday-names");
    } else if (name == QLatin1String("week-numbers")) {
        result.WeekNumbers = WeekNumberingFromName(o.value);
        if (!result.WeekNumbers)
            error = badValue(o, QStringLiteral("numérotation des semaines inconnue"),
                QStringLiteral("iso ou tempadix"));
    } else if (name == QLatin1String("duplex") || name == QLatin1String("no-duplex")) {
        result.Duplex = name == QLatin1String("duplex");
    } else if (name == QLatin1String("calendar")) {
        // Each one adds its calendar; an empty one adds none.
        if (!result.Calendars)
            result.Calendars.emplace();
        if (!o.value.isEmpty())
            result.Calendars->append(o.value);
    } else if (name == QLatin1String("no-calendar")) {
        // An empty list, not an empty optional: it means "no calendars for this run". It also
        // drops those named before it, so "--calendar a --no-calendar --calendar b" leaves only b.
        result.Calendars = QStringList();
    } else if (name == QLatin1String("calendar-details")) {
        result.CalendarDetails = CalendarDetailsFromName(o.value);
        if (!result.CalendarDetails)
            error = badValue(o, QStringLiteral("choix inconnu"), CalendarDetailsNames());
    } else if (name == QLatin1String("import-school-holidays")) {
        result.ImportPath = o.value;
    } else if (name == QLatin1String("no-settings")) {
        result.NoSettings = true;
    } else if (name == QLatin1String("paper")) {
        // Parsed into a local first because Paper is not optional and holds A4 when nothing is
        // given.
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
    // Counted by index because an option may take the following argument as its value and step
    // over it.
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
            // Only the first "=" separates, since values may contain more of them:
            // "--opening=lun-ven=8:00-19:00" gives the value "lun-ven=8:00-19:00".
            const qsizetype equals = arg.indexOf(QLatin1Char('='));
            const QString spelled = equals < 0 ? arg : arg.left(equals);
            const OptionSpec *spec = findLong(QStringView(spelled).mid(2));
            if (!spec) {
                error = QStringLiteral("option inconnue %1").arg(quoted(spelled));
                return false;
            }
            GivenOption o { spec, spelled, {} };
            if (!spec->takesValue) {
                // Tests for the sign, not for text after it, so "--print=" is refused too.
                if (equals >= 0) {
                    error = QStringLiteral("l'option %1 ne prend pas de valeur : %2")
                                .arg(quoted(spelled), quoted(arg));
                    return false;
                }
            } else if (equals >= 0) {
                o.value = arg.mid(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whatever it looks like: "--pdf --print" names a file
                // "--print". This is also how "-" reaches --pdf, whereas alone it ends up below as
                // an unexpected argument.
                o.value = arguments.at(++i);
            } else {
                error = QStringLiteral("l'option %1 attend une valeur").arg(quoted(spelled));
                return false;
            }
            // Catches both "--pdf=" and an empty next argument.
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
            // No short option in the table takes a value, so none is looked for.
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
    // The outer loop runs over the arguments, so their order decides and not that of the names:
    // for "--printer X --print" the message shows "--printer X".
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

    // Looked for before any value is parsed, so "--help --weeks=abc" still shows the help. An
    // unknown option or a missing value has already failed in the split. Help comes before version
    // when both are given.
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
            // Repeating the import option itself is allowed, and the last path stays. Anything
            // else is refused, --no-settings included.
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
    if (const TMergedWeek alone = MergeOfficeWeek({}, result.OfficeWeek); !alone.Reset.isEmpty()) {
        // Merging onto an empty week leaves the settings file out, so whatever is reset comes from
        // the options contradicting each other. Only the first reason is reported.
        result.UsageError = QStringLiteral("%1 : %2").arg(
            quoted(spelling(given, { "opening", "breaks", "closed" })), alone.Reset.first().Reason);
        return result;
    }

    const bool pdf = has(given, "pdf");
    // Naming a printer, or asking for the default one, is enough to print.
    const bool print
        = has(given, "print") || has(given, "printer") || has(given, "default-printer");
    // The chain reports one conflict at most. It asks the given options and not the result's
    // fields, because Paper and Weeks hold their defaults when nothing was given.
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

    // With neither, Run stays Window and the inputs read above serve to prefill it.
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
    // The text parse does all the checking, so the walk below reports no errors of its own.
    TCommandLine result = ParseCommandLine(arguments);
    if (!result.UsageError.isEmpty())
        return result;
    // QFile::decodeName loses the bytes of a name that is not UTF-8: the last --pdf's value is
    // taken again from the bytes, and the --calendar ones kept with them (see
    // FileNameFromNative), walking the arguments as above.
    std::optional<QStringList> calendars;
    // Must consume values exactly as splitOptions does. In "--printer --calendar" the second word
    // is a printer name, and would otherwise be read as an option.
    for (qsizetype i = 0; i < nativeArguments.size(); ++i) {
        const QByteArray &arg = nativeArguments.at(i);
        if (arg == "--")
            break;
        // Falls through on purpose: the option takes no value, so the lookup below skips it.
        if (arg == "--no-calendar")
            calendars = QStringList();
        if (!arg.startsWith("--"))
            continue;
        const qsizetype equals = arg.indexOf('=');
        // For "--pdf=x" the sign is at index 5, and 5 - 2 = 3 characters give "pdf"; a length of
        // -1 takes the rest.
        const QByteArray name = arg.mid(2, equals < 0 ? -1 : equals - 2);
        const OptionSpec *spec = findLong(QString::fromLatin1(name));
        if (!spec || !spec->takesValue || (equals < 0 && i + 1 >= nativeArguments.size()))
            continue;
        const QByteArray value = equals < 0 ? nativeArguments.at(++i) : arg.mid(equals + 1);
        // Each --pdf overwrites the one before, as in take, so both PDF fields describe the same
        // argument. After --help or --version the target is left alone.
        if (qstrcmp(spec->name, "pdf") == 0 && result.Run == TCommandLine::Action::Pdf)
            result.PdfTarget = value;
        else if (qstrcmp(spec->name, "calendar") == 0) {
            if (!calendars)
                calendars.emplace();
            if (!value.isEmpty())
                calendars->append(FileNameFromNative(value));
        }
    }
    // Replaced only if the first parse filled it: with --help it returned before reading values,
    // and the list must stay unset.
    if (result.Calendars)
        result.Calendars = calendars;
    return result;
}

void ApplyPresets(TForm1 &form, const TCommandLine &commandLine)
{
    // FormShow reads PresetDate and sets the picker from it, so this must run before the window is
    // shown.
    if (commandLine.FirstDay)
        form.PresetDate = *commandLine.FirstDay;
    if (commandLine.Slot)
        form.ComboBox1->SetText(*commandLine.Slot);
    if (commandLine.FirstHours) {
        // The boxes follow the planning's days, not the weekdays: the first value belongs to the
        // first day, whichever weekday that is.
        const std::array<TSpinEdit *, 7> spins = form.HourBoxes();
        for (size_t i = 0; i < 7; ++i)
            spins[i]->SetValue((*commandLine.FirstHours)[i]);
    }
    if (commandLine.OfficeWeek.Given()) {
        // Where the file's values contradict the options' for a day, the options win.
        form.OfficeWeek = MergeOfficeWeek(form.OfficeWeek, commandLine.OfficeWeek).Week;
        // Fills the boxes from the merged opening hours, 9:30 giving 9, but skips those marked as
        // set by hand. The --hours values therefore have to be in place before this call.
        form.PresetHourBoxes(false);
    }
    if (commandLine.Zone)
        form.Zone = *commandLine.Zone;
    if (commandLine.HolidayNames)
        form.HolidayNames = *commandLine.HolidayNames;
    // The outer optional says the option was given; the inner one may be empty, and then clears
    // the form's zone.
    if (commandLine.SchoolZone)
        form.SchoolZone = *commandLine.SchoolZone;
    // Replaces the form's list and does not add to it, so an empty list removes the calendars of
    // the settings.
    if (commandLine.Calendars)
        form.Calendars = *commandLine.Calendars;
    if (commandLine.CalendarDetails)
        form.CalendarDetails = *commandLine.CalendarDetails;
    if (commandLine.WeekNumbers)
        form.WeekNumbers = *commandLine.WeekNumbers;
}
