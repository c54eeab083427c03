// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calendardetails.h"
#include "columnplan.h"
#include "controls.h"
#include "datetime.h"
#include "form.h"
#include "holidayzone.h"
#include "officecalendar.h"
#include "officeweek.h"
#include "printjobdata.h"
#include "sheetunits.h"
#include "weeknumbering.h"

#include <QColor>
#include <QList>
#include <QPicture>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QTimer;
class TCalendarReader;

// The program's one window: the planning's inputs, the weekday letters and the two buttons.
// Its calendar operations live in calendar/, its print job in print/.
class TForm1 : public TForm {
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    TDateTimePicker *DateTimePicker1;
    TComboBox *ComboBox1;
    TLabel *Label1;
    TLabel *Label2;
    TButton *Button1;
    TButton *Button2;
    TLabel *Label3;
    TSpinEdit *SpinEdit1;
    TSpinEdit *SpinEdit2;
    TSpinEdit *SpinEdit3;
    TSpinEdit *SpinEdit4;
    TSpinEdit *SpinEdit5;
    TSpinEdit *SpinEdit6;
    TSpinEdit *SpinEdit7;
    TLabel *Label4;
    TLabel *Label5;
    TLabel *Label6;
    TLabel *Label7;
    TLabel *Label8;
    TLabel *Label9;
    TLabel *Label10;
    TLabel *Label11;

    // The seven hour boxes, the first day's first.
    std::array<TSpinEdit *, 7> HourBoxes() const
    {
        return { SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit5, SpinEdit6, SpinEdit7 };
    }

    void FormShow();
    void Button1Click();
    void Button2Click();
    void FormClose();
    void DateTimePicker1CloseUp();

    // Commands beyond the two buttons (app/form1commands.cpp), reached by shortcuts and by the
    // menu of a right click.
    void PreviewClick();
    void SavePdfClick();
    void AboutClick();
    void SettingsClick();
    // Tells the user about a job that printed all the same (a queue without two-sided
    // printing), once the job is over rather than inside its hand-over to the spooler.
    static void ShowPrinterNotice(const QString &message);

    // Presets from the command line: the first day shown instead of today, and the region whose
    // holidays are printed in red besides the national ones.
    std::optional<TDateTime> PresetDate;
    THolidayZone Zone = THolidayZone::None;
    // The office's choices for the sheet: each holiday's name under its day's header, and the
    // numbering of the week label.
    bool HolidayNames = false;
    // The zone whose school holidays are banded under the day headers; none: no band.
    std::optional<TSchoolZone> SchoolZone;
    // Where a print job's notices go (school holidays not known for a printed day): once the
    // job is over, one each. Unset: a box in the window.
    std::function<void(const QString &)> OnSheetNotice;
    // The office's calendars (files' paths, servers' addresses), read at the first print and
    // printed together; empty: none.
    QStringList Calendars;
    // Whether the calendar's events print with their titles or only as busy time.
    TCalendarDetails CalendarDetails = TCalendarDetails::Titles;
    TWeekNumbering WeekNumbers = TWeekNumbering::Tempadix;
    // The office's opening hours, breaks and closed days, Monday first; a weekday left at its
    // default prints as the plain sheet.
    TOfficeWeek OfficeWeek;
    // The office's first hour of each weekday, Monday first.
    std::array<int, 7> WeekdayHours { 8, 8, 8, 8, 8, 8, 8 };

    // Fills the hour boxes with the first hours of the weekdays they stand for at the date
    // shown: every box when `all`, otherwise only those that nobody has set by hand (typed,
    // stepped, or given on the command line) since the last time all were filled.
    void PresetHourBoxes(bool all);
    // A run about to print `weeks` weeks from the picker's date says so to the calendars before
    // the first job, so that a server is asked once (see TCalendarSource::Expect).
    void ExpectCalendarWeeks(int weeks);
    // How the print job opens the calendars it reads itself, in a run without a window: its
    // logins and the servers' copies.
    void SetCalendarSourceOptions(TCalendarSourceOptions options)
    {
        Job.SetCalendarSourceOptions(std::move(options));
    }

private:
    friend struct TForm1Access; // tests

    // Calendar rules (calendar/).
    TDateTime EasterSunday(Word year);
    bool IsHoliday(TDateTime date, THolidayZone zone);
    QString HolidayName(TDateTime date, THolidayZone zone);
    bool IsHolidayOfItsYear(const QDate &day, THolidayZone zone);
    int DaysInMonth(int month, int year);
    int WeekNumber(TDateTime date);
    int IsoWeekNumber(TDateTime date);

    // The weekday letters above the spin edits, from the date picker's weekday.
    void UpdateDayLetters();
    // Names each hour box after its day, for screen readers.
    void NameHourBoxes();
    // Prints the week as Imprimer does, then tells screen readers it went to the printer.
    void PrintAndAnnounce();
    // Tells screen readers that the week went into a file.
    void AnnounceSaved(TDateTime firstDay, const QString &path);

    // Shortcuts, tooltips and the right-click menu.
    void CreateCommands();
    // The window's menu, under the control that has the focus.
    void OpenCommandMenu();
    // The print job of Imprimer on whatever printer is current, a refused slot text named in
    // its message and given the focus back.
    void RunPrintJob();
    // Turns a command away while a job runs, or waits for its calendar's week.
    void RefuseDuringJob() const;

    // The office's calendar, read off the window's thread (app/form1calendar.cpp). A command
    // that prints runs `job` once the week from the picker's date is read and handed to the job
    // (at once without a calendar); meanwhile the window answers, and Échap drops the command,
    // saying `cancelled`.
    void AfterCalendarWeek(std::function<void()> job, const QString &cancelled);
    // Drops the command waiting for its week; from Échap (`byUser`), puts the focus back where
    // the command found it and says so.
    void CancelCalendarWait(bool byUser);
    void askCalendarWeek();
    void showCalendarWait();
    void endCalendarWait();
    std::unique_ptr<TCalendarReader> m_calendarReader; // made at the first print with a calendar
    std::function<void()> m_afterCalendar; // set while waiting
    QString m_cancelledText;
    QPointer<QWidget> m_focusBeforeWait;
    // A short wait shows nothing: the busy pointer and the status line come after this timer.
    QTimer *m_waitDelay = nullptr;
    bool m_waitShown = false;
    TLabel *m_status = nullptr;
    QAction *m_cancelWait = nullptr;
    // The pages Imprimer would print now, drawn without a printer; moves nothing.
    QList<QPicture> DrawPreview();
    QMenu *m_commandMenu = nullptr;
    // Hour boxes set by hand, which a new date leaves as they are.
    std::array<bool, 7> m_hourSetByHand {};
    bool m_presettingHours = false;

    // Print job (print/): draws the column of the picker's date, returns its bottom.
    int DrawDayColumn(int left, int headerTop, TSpinEdit *startHour);
    // The column of a weekday with opening hours, breaks or closed; same height, same return.
    int drawOfficeColumn(int left, int headerTop, TSpinEdit *startHour, const TWeekdayHours &office,
        const QColor &colour, const TCalendarDay *calendar);
    TSheetUnits Sheet; // the job-wide units of the print job in progress
    TPrintJobData Job; // what else the print job in progress knows: its week, calendar, notices

    // Draws the school-holiday band of `day` at nameTop under the header; records the notice of
    // a day the calendar does not know.
    // Returns the next line's top.
    int drawSchoolBand(int left, int headerTop, int nameTop, const QDate &day);
    // Writes the day's all-day events under its header from nameTop; returns the next line's.
    int drawCalendarNotes(int left, int headerTop, int nameTop, const QList<TCalendarNote> &notes);
    // Shades the day's timed events over the rows they cover: row i, standing for its minutes,
    // spans from lines[i] down to the next row's, the last row down to `bottom`. Events that
    // overlap share the width in lanes; a title goes titleDrop under its block's top.
    void drawCalendarBlocks(int left, const QList<TColumnRow> &rows, const QList<int> &lines,
        int bottom, int titleDrop, const QList<TCalendarBlock> &blocks);
};
