// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendardetails.h"
#include "datetime.h"
#include "holidayzone.h"
#include "officeweek.h"
#include "schoolzone.h"
#include "weeknumbering.h"

#include <QByteArray>
#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class TForm1;

// What the command line asks for. Without options: the window, exactly as always.
struct TCommandLine {
    enum class Action { Window, Pdf, Print, Help, Version, ImportSchoolHolidays };

    Action Run = Action::Window;
    // Set when the arguments are wrong: the French message, naming the option and its value.
    QString UsageError;

    QString PdfPath; // "-": standard output
    QByteArray PdfTarget; // the same name as the system gave it, byte for byte
    QString PrinterName; // empty: the settings' printer, else the default one
    // The system's default printer, whatever printer the settings name.
    bool DefaultPrinter = false;
    QPageSize::PageSizeId Paper = QPageSize::A4;
    // The school calendar file to import.
    QString ImportPath;
    int Weeks = 1;

    // The planning's inputs; those not given keep the window's own defaults.
    std::optional<TDateTime> FirstDay;
    std::optional<QString> Slot;
    std::optional<std::array<int, 7>> FirstHours;
    std::optional<THolidayZone> Zone;
    std::optional<bool> HolidayNames;
    // Given: the zone for this run, or none ("aucune") in place of the settings file's.
    std::optional<std::optional<TSchoolZone>> SchoolZone;
    // Given: the office's calendars for this run (files, addresses), in the order of the
    // --calendar options after the last --no-calendar; empty for --no-calendar.
    std::optional<QStringList> Calendars;
    std::optional<TCalendarDetails> CalendarDetails;
    std::optional<TWeekNumbering> WeekNumbers;
    std::optional<bool> Duplex;
    // The office's week for this run, each value in place of the settings file's.
    TOfficeWeekValues OfficeWeek;
    // The settings file is left unread.
    bool NoSettings = false;

    // The planning is written or printed without a window.
    bool Batch() const { return Run == Action::Pdf || Run == Action::Print; }
};

// Reads the program's arguments, without the program name. Never throws: wrong arguments come
// back in UsageError. "--" ends the options.
TCommandLine ParseCommandLine(const QStringList &arguments);
// The same from the bytes the system passed: a file name that is not valid UTF-8 is kept as
// it is in PdfTarget, and in Calendars as FileNameFromNative gives it.
TCommandLine ParseNativeCommandLine(const QList<QByteArray> &nativeArguments);

// The French usage text of --help, and the line of --version.
QString HelpText();
QString VersionText();
// What standard error gets for a usage error.
QString UsageErrorText(const QString &message);

// Gives the window the planning's inputs from the command line; the first day is shown when
// the window opens.
void ApplyPresets(TForm1 &form, const TCommandLine &commandLine);
