// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "form1.h"

// Reaches TForm1's private operations from tests.
struct TForm1Access {
    static TDateTime EasterSunday(TForm1 &f, Word year) { return f.EasterSunday(year); }
    static bool IsHoliday(TForm1 &f, TDateTime date, THolidayZone zone = THolidayZone::None)
    {
        return f.IsHoliday(date, zone);
    }
    static QString HolidayName(TForm1 &f, TDateTime date, THolidayZone zone)
    {
        return f.HolidayName(date, zone);
    }
    static int IsoWeekNumber(TForm1 &f, TDateTime date) { return f.IsoWeekNumber(date); }
    static int DaysInMonth(TForm1 &f, int month, int year) { return f.DaysInMonth(month, year); }
    static int WeekNumber(TForm1 &f, TDateTime date) { return f.WeekNumber(date); }
    static void UpdateDayLetters(TForm1 &f) { f.UpdateDayLetters(); }
    static int DrawDayColumn(TForm1 &f, int left, int headerTop, TSpinEdit *startHour)
    {
        return f.DrawDayColumn(left, headerTop, startHour);
    }
    static TSheetUnits &Sheet(TForm1 &f) { return f.Sheet; }
    // The school holidays the form prints from, instead of the shipped ones read at first print.
    static void SetSchoolHolidays(TForm1 &f, const QByteArray &csv)
    {
        f.Job.SetSchoolHolidays(
            TSchoolHolidays::Parse("zone,nom,debut,reprise\n" + csv, nullptr).value());
    }
    static void SetWeekFirstDay(TForm1 &f, const QDate &day) { f.Job.SetWeekFirstDay(day); }
    static bool SchoolHolidaysRead(const TForm1 &f) { return f.Job.SchoolHolidaysRead(); }
    // The office's calendar's week from `first`, as if read from a file, for columns drawn
    // alone; a print job reads its own.
    static void SetCalendarWeek(TForm1 &f, const QDate &first, const TCalendarWeek &week)
    {
        f.Job.SetCalendarWeek(first, week);
    }
    // The line that tells what the window is busy with.
    static TLabel *Status(TForm1 &f) { return f.m_status; }
};
