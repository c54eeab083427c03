// SPDX-License-Identifier: GPL-3.0-or-later
#include "officesettings.h"

#include "application.h"
#include "commandline.h"
#include "form1.h"
#include "spoolerprinter.h"

#include <QTimer>

TSettingsRead ReadStartSettings(const TCommandLine &commandLine)
{
    return commandLine.NoSettings ? TSettingsRead {} : ReadSettings(SettingsFilePath());
}

void StartWindow(TForm1 &form, const TCommandLine &commandLine, const TSettingsRead &saved)
{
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
    form.PresetHourBoxes(true);
    form.Zone = settings.Zone;
    form.DateTimePicker1->RefreshRedDays();
    form.HolidayNames = settings.HolidayNames;
    form.SchoolZone = settings.SchoolZone;
    form.CalendarPath = settings.Calendar;
    form.CalendarDetails = settings.CalendarDetails;
    form.WeekNumbers = settings.WeekNumbers;
}

std::unique_ptr<TPrinter> SettingsPrinter(const QString &printerName, std::optional<bool> duplex,
    std::function<void(const QString &)> notice)
{
    return CreateSpoolerPrinter({ printerName, duplex, std::move(notice) });
}
