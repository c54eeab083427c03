// SPDX-License-Identifier: GPL-3.0-or-later
#include "officesettings.h"

#include "application.h"
#include "commandline.h"
#include "form1.h"
#include "spoolerprinter.h"
#include "sysutils.h"

#include <QTimer>
#include <cstdio>

// Turns the office's file, the user's file and the command line into a configured main window and
// printer. ReadStartSettings gives the settings together with the office's locks, and StartWindow
// uses those locks to strip the command line before anything is applied. The saved settings then
// go onto the form first and the remaining options after them, so an option wins over a file
// unless the office locked it.
TSettingsRead ReadStartSettings(const TCommandLine &commandLine)
{
    // --no-settings sets aside the user's own choices, not the office's decisions.
    return ReadSettings(commandLine.NoSettings ? QString() : SettingsFilePath(),
        ReadSystemSettings(SystemSettingsFilePath()));
}

// Changes commandLine in place; the lines returned follow the order of the calls below, not the
// order the user typed.
QStringList DropLockedOptions(TCommandLine &commandLine, const TOfficeDefaults &office)
{
    QStringList dropped;
    const auto drop = [&](auto &option, const char *key, const char *name) {
        // An option that was not given is passed over even when its key is locked, so only options
        // really used are reported.
        if (!option || !office.IsLocked(key))
            return;
        option.reset();
        dropped << FrenchSpacing(
            QStringLiteral("L'option « --%1 » est ignorée : ce réglage est fixé par le cabinet.")
                .arg(QLatin1String(name)));
    };
    drop(commandLine.Slot, SettingsKeySlot, "slot");
    drop(commandLine.FirstHours, SettingsKeyHours, "hours");
    drop(commandLine.OfficeWeek.Opening, SettingsKeyOpening, "opening");
    drop(commandLine.OfficeWeek.Breaks, SettingsKeyBreaks, "breaks");
    drop(commandLine.OfficeWeek.Closed, SettingsKeyClosed, "closed");
    drop(commandLine.Zone, SettingsKeyZone, "zone");
    drop(commandLine.SchoolZone, SettingsKeySchoolZone, "school-zone");
    // An empty list that is set stands for --no-calendar. The name is picked while the arguments
    // are evaluated, before drop resets the option.
    drop(commandLine.Calendars, SettingsKeyCalendar,
        commandLine.Calendars && commandLine.Calendars->isEmpty() ? "no-calendar" : "calendar");
    drop(commandLine.CalendarDetails, SettingsKeyCalendarDetails, "calendar-details");
    // An unset optional never equals false, so it yields "holiday-names" here, but drop returns
    // before using that name.
    drop(commandLine.HolidayNames, SettingsKeyHolidayNames,
        commandLine.HolidayNames == false ? "no-holiday-names" : "holiday-names");
    drop(commandLine.WeekNumbers, SettingsKeyWeekNumbers, "week-numbers");
    drop(commandLine.Duplex, SettingsKeyDuplex,
        commandLine.Duplex == false ? "no-duplex" : "duplex");
    // The printer is a destination rather than a value: one lock covers both options.
    if (office.IsLocked(SettingsKeyPrinter)) {
        // PrinterName and DefaultPrinter are not optionals, so a temporary one carries each
        // through drop. Its reset reaches only the temporary, hence the explicit clearing after
        // each call. With both options given, two lines are reported.
        std::optional<bool> printer;
        if (!commandLine.PrinterName.isEmpty())
            printer = true;
        drop(printer, SettingsKeyPrinter, "printer");
        commandLine.PrinterName.clear();
        std::optional<bool> defaultPrinter;
        if (commandLine.DefaultPrinter)
            defaultPrinter = true;
        drop(defaultPrinter, SettingsKeyPrinter, "default-printer");
        commandLine.DefaultPrinter = false;
    }
    return dropped;
}

void StartWindow(TForm1 &form, const TCommandLine &given, const TSettingsRead &saved)
{
    // A copy, since dropping locked options changes it and the caller's stays const.
    TCommandLine commandLine = given;
    for (const QString &dropped : DropLockedOptions(commandLine, saved.Office))
        std::fputs(
            FrenchSpacing(QStringLiteral("tempadix : %1\n").arg(dropped)).toLocal8Bit().constData(),
            stderr);
    ApplySettings(form, saved.Settings);
    ApplyPresets(form, commandLine);
    // Without a chosen printer the default one is found at first use, as always; whichever it
    // is, what it tells of a job taken (a paused queue) reaches the window.
    const std::optional<bool> duplex
        = commandLine.Duplex ? commandLine.Duplex : saved.Settings.Duplex;
    SetPrinter(SettingsPrinter(saved.Settings.PrinterName, duplex, TForm1::ShowPrinterNotice));
    if (const QString warning = saved.Warning(); !warning.isEmpty())
        QTimer::singleShot(0, &form, [warning] {
            if (TApplication *app = Application())
                app->ShowNotice(warning, true);
        });
}

void ApplySettings(TForm1 &form, const TOfficeSettings &settings)
{
    form.ComboBox1->SetText(settings.Slot);
    // The hours are the weekdays'; the boxes, the columns of the week shown.
    form.WeekdayHours = settings.FirstHours;
    form.OfficeWeek = settings.Week;
    // Comes after both assignments above, so that the boxes are preset with the new hours and week
    // in place.
    form.PresetHourBoxes(true);
    form.Zone = settings.Zone;
    form.DateTimePicker1->RefreshRedDays();
    form.HolidayNames = settings.HolidayNames;
    form.SchoolZone = settings.SchoolZone;
    form.Calendars = settings.Calendars;
    form.CalendarDetails = settings.CalendarDetails;
    form.WeekNumbers = settings.WeekNumbers;
}

std::unique_ptr<TPrinter> SettingsPrinter(const QString &printerName, std::optional<bool> duplex,
    std::function<void(const QString &)> notice)
{
    return CreateSpoolerPrinter({ printerName, duplex, std::move(notice) });
}
