// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings file itself: its values, reading, writing and removing it. Nothing here needs the
// window, so that the reader can be built and tried on its own.

#include "calendardetails.h"
#include "holidayzone.h"
#include "officeweek.h"
#include "schoolzone.h"
#include "weeknumbering.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <utility>

// The office's own settings, kept in one INI file. Their defaults are the window's own: without
// a file the program is exactly what it always was.
struct TOfficeSettings {
    QString Slot = QStringLiteral("20");
    // The first hour of each weekday, Monday first.
    std::array<int, 7> FirstHours { 8, 8, 8, 8, 8, 8, 8 };
    // Opening hours, breaks and closed days; a weekday without them prints the plain column.
    TOfficeWeek Week;
    THolidayZone Zone = THolidayZone::None;
    bool HolidayNames = false;
    // The zone whose school holidays the sheet shows; none: the sheet as it always was.
    std::optional<TSchoolZone> SchoolZone;
    // The office's calendars, each a file's path (.ics) or a server's address, printed
    // together; empty: none.
    QStringList Calendars;
    TCalendarDetails CalendarDetails = TCalendarDetails::Titles;
    TWeekNumbering WeekNumbers = TWeekNumbering::Tempadix;
    QString PrinterName; // empty: the system's default printer
    // Two-sided (true) or one-sided (false) asked of the printer; unset: the printer's default.
    std::optional<bool> Duplex;

    bool operator==(const TOfficeSettings &) const = default;
};

// The office's defaults, which an administrator sets for every workstation in a system file of
// the same format: its good values over the built-in ones, and the keys it locks, which no
// user's file, dialog or option changes.
struct TOfficeDefaults {
    TOfficeSettings Settings;
    // "planning/slot" and the like, among the keys the program knows.
    QStringList Locked;
    QStringList Problems;
    // The system file read; empty when there is none.
    QString Path;

    bool IsLocked(const char *key) const { return Locked.contains(QLatin1String(key)); }
    // The warning that names every problem of the system file; empty when there is none.
    QString Warning() const;
};

// What was read from a settings file: every good value, the office's (or built-in) value for
// every bad or absent one, and one French line naming each bad value or key.
struct TSettingsRead {
    TOfficeSettings Settings;
    QStringList Problems;
    QString Path;
    // What the user's file was read over.
    TOfficeDefaults Office;

    // The one warning that names every problem of both files; empty when there is none.
    QString Warning() const;
};

// The keys of the file, as QSettings names them ("planning/slot").
extern const char *const SettingsKeySlot;
extern const char *const SettingsKeyHours;
extern const char *const SettingsKeyZone;
extern const char *const SettingsKeyHolidayNames;
extern const char *const SettingsKeyWeekNumbers;
extern const char *const SettingsKeyPrinter;
extern const char *const SettingsKeyDuplex;
extern const char *const SettingsKeyOpening;
extern const char *const SettingsKeyBreaks;
extern const char *const SettingsKeyClosed;
extern const char *const SettingsKeySchoolZone;
extern const char *const SettingsKeyCalendar;
extern const char *const SettingsKeyCalendarDetails;

// tempadix/tempadix.conf in the first folder of XDG_CONFIG_DIRS (/etc/xdg when unset) that has
// one, relative folders ignored as the XDG base directory rules want; empty when none has.
QString SystemSettingsFilePath();

// Reads the office's file as ReadSettings reads the user's, its lock marks taken out first. A
// file that cannot be read is one problem and the built-in defaults, nothing locked.
TOfficeDefaults ReadSystemSettings(const QString &path);

// $XDG_CONFIG_HOME/tempadix/tempadix.conf (~/.config/tempadix/tempadix.conf by default); a
// relative XDG_CONFIG_HOME is ignored. Empty when no absolute folder is given (no HOME).
QString SettingsFilePath();

// Reads the file; a missing file (or an empty path) gives the defaults without a problem.
// Anything but a regular file of at most 1 MiB is one problem and the defaults; a key given
// twice is a problem, the last value kept. Never blocks, never throws and never writes: a
// broken file stays as it is until the user saves.
TSettingsRead ReadSettings(const QString &path);
// The same over the office's defaults: a key the file lacks or gives a bad value keeps the
// office's value, and a key the office locks is not read at all.
TSettingsRead ReadSettings(const QString &path, const TOfficeDefaults &office);

// A settings file is a few hundred bytes; past this it is not one, and reading it would cost
// several times its size in memory.
constexpr qint64 MaxSettingsFileSize = 1024 * 1024;

// Writes the settings at once, replacing the file whole or not at all (a full disk leaves the
// old one); throws Exception with a French message when it cannot, an empty path included.
// Through a symbolic link, the file it names is written and the link stays; only a regular
// file of the user's own is written (root's own for root): a device, a named pipe, another
// user's file, a dangling link or a loop of links is refused and nothing is written.
void WriteSettings(const QString &path, const TOfficeSettings &settings);

// What WriteChangedSettings did.
struct TSettingsChange {
    // What the file gives now: the values changed over what it held.
    TOfficeSettings Settings;
    // Each value changed that the file had changed too since `before` was read, the user's
    // value having replaced it: the setting's French name and the file's value, empty when
    // the file left it empty.
    QList<std::pair<QString, QString>> Replaced;
    QString Path;

    // The notice that names the values replaced; empty when none was.
    QString Notice() const;
};

// Writes only the values that differ between `before` (what the user was shown) and `after`
// (what the user made of it) into the file as it is now, every other line kept as it stands
// (comments, unknown keys, other sections, values changed since by someone else); a key given
// twice has its last line changed, a key the file lacks is added to its section. Atomic, and
// refused where WriteSettings refuses; throws Exception with a French message. A file past
// MaxSettingsFileSize is refused: it cannot be read to keep what it holds.
TSettingsChange WriteChangedSettings(
    const QString &path, const TOfficeSettings &before, const TOfficeSettings &after);
// The same for a user's file read over the office's defaults: a key the office locks is never
// written, and what the file gives now is read over those defaults.
TSettingsChange WriteChangedSettings(const QString &path, const TOfficeSettings &before,
    const TOfficeSettings &after, const TOfficeDefaults &office);
// Removes the file, so that the defaults apply again; a missing file is no error. Throws
// Exception with a French message when it cannot.
void RemoveSettings(const QString &path);

// The calendar list as calendar= holds it, in KConfig's list notation: entries separated by
// ",", a comma inside one written "\,", a backslash "\\". Empty for no calendar.
QString CalendarListText(const QStringList &calendars);
// The entries of such a text, each trimmed, empty ones left out; a backslash before anything
// else than a comma or a backslash is kept as it stands, as a path written before the list
// was; one before a line break joins the lines, as in the rest of the file.
QStringList ParseCalendarList(const QString &text);

// The values shared with the command line, checked as the command line checks them.
// The slot lengths the sheet lays out: from 0 and from 120 minutes on, an hour holds no row.
constexpr int MinSlotLength = 1;
constexpr int MaxSlotLength = 119;
// A slot length of MinSlotLength to MaxSlotLength minutes, in its plain decimal form.
std::optional<QString> ParseSlot(const QString &text);
// What ParseSlot takes, in French: "un nombre entier de minutes, de 1 à 119".
QString SlotLengthRule();
// One hour of 0 to 12 for every day, or seven separated by commas.
std::optional<std::array<int, 7>> ParseFirstHours(const QString &text);
// What ParseFirstHours takes, in French.
QString FirstHoursRule();
// "aucune" or "none", whatever the case: a zone turned off.
bool IsNoZone(const QString &text);
// A CUPS destination, QUEUE or QUEUE/INSTANCE, as the spooler spells names.
bool IsPrinterName(const QString &text);
// The hours as the file and --hours write them: one value when all days agree.
QString FirstHoursText(const std::array<int, 7> &hours);
