// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include "exceptions.h"
#include "printer.h"
#include "sysutils.h"

#include <QDate>
#include <utility>

namespace {

// Discards the open document, if any, without hiding the error that led here.
void abortDocument(TPrinter &printer) noexcept
{
    try {
        if (printer.Printing())
            printer.Abort();
    } catch (...) {
    }
}

// Puts the orientation back after a failed job; the job's own error is the one to report.
void restoreOrientation(TPrinter &printer, TPrinterOrientation saved) noexcept
{
    try {
        printer.SetOrientation(saved);
    } catch (...) {
    }
}

int slotLength(const QString &text)
{
    const int minutes = StrToInt(text);
    // A negative length would draw every hour above the previous one.
    if (minutes < 0)
        throw EConvertError(
            QStringLiteral("'%1' n'est pas une durée de rendez-vous correcte").arg(text));
    return minutes;
}

// Moves the picker on by one day. It can go no further than its last day: a column still to
// come would print that day again, so it is an error; after the last column it just stays.
void nextDay(TDateTimePicker *picker, bool columnFollows)
{
    const QDate last = picker->maximumDate();
    const TDateTime next = picker->DateTime() + 1;
    if (DateOf(next) > EncodeDate(last.year(), last.month(), last.day())) {
        if (columnFollows)
            throw EConvertError(QStringLiteral("Argument incorrect pour date encode"));
        return;
    }
    picker->SetDate(next);
}

} // namespace

void TForm1::Button1Click()
{
    TPrinter &printer = Printer();
    const TPrinterOrientation saved = printer.Orientation();
    // Fails while a document is open, which turns a second press during a job away here.
    printer.SetOrientation(TPrinterOrientation::Portrait);

    // The picker moves one day per column; a failed job puts it back on the first day.
    const TDateTime firstDay = DateTimePicker1->DateTime();
    {
        Word year, month, day;
        DecodeDate(firstDay, year, month, day);
        Job.SetCalendarDetails(CalendarDetails);
        Job.Begin(QDate(year, month, day), Calendars);
    }

    try {
        printer.BeginDoc();
        try {
            Sheet.SetPrintableArea(printer.PageWidth(), printer.PageHeight());

            TCanvas &canvas = printer.Canvas();
            canvas.Font.Name = QStringLiteral("Arial");
            canvas.Pen.Color = Qt::black;
            canvas.Brush.Color = Qt::white;

            Sheet.SetSlotLength(slotLength(ComboBox1->Text()));

            const std::array<TSpinEdit *, 7> firstHours = HourBoxes();
            int left = Sheet.ByWidth(125);
            for (int column = 0; column < TPrintJobData::FirstPageDays; ++column) {
                DrawDayColumn(left, Sheet.ByHeight(200), firstHours[size_t(column)]);
                left += Sheet.ByWidth(1150);
                nextDay(DateTimePicker1, true);
            }

            printer.NewPage();

            // The second page's header top is scaled by the width, as the planning has always
            // been laid out.
            int bottom = 0;
            left = Sheet.ByWidth(125);
            for (int column = TPrintJobData::FirstPageDays; column < 7; ++column) {
                bottom = DrawDayColumn(left, Sheet.ByWidth(200), firstHours[size_t(column)]);
                left += Sheet.ByWidth(1150);
                nextDay(DateTimePicker1, column < 6);
            }

            // Drawn with the text settings the last column leaves.
            canvas.Rectangle(Sheet.ByWidth(3600), Sheet.ByHeight(540), Sheet.ByWidth(4600), bottom);
            canvas.TextOut(Sheet.ByWidth(4000), Sheet.ByHeight(700), QStringLiteral("NOTES"));
            canvas.TextOut(Sheet.ByWidth(3920), Sheet.ByHeight(830),
                QStringLiteral("Semaine n° ")
                    + IntToStr(WeekNumbers == TWeekNumbering::Iso ? IsoWeekNumber(DateOf(firstDay))
                                                                  : WeekNumber(DateOf(firstDay))));

            printer.EndDoc();
        } catch (...) {
            abortDocument(printer);
            throw;
        }
    } catch (...) {
        // A failed job's notices go with its error.
        Job.End();
        DateTimePicker1->SetDate(firstDay);
        restoreOrientation(printer, saved);
        throw;
    }
    const QStringList notices = Job.End();
    printer.SetOrientation(saved);
    for (const QString &notice : notices) {
        if (OnSheetNotice)
            OnSheetNotice(notice);
        else
            ShowPrinterNotice(notice);
    }
}
