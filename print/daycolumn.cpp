// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include "printer.h"
#include "sysutils.h"

#include <QColor>

namespace {
const QColor Red(255, 0, 0);
const QColor Silver(192, 192, 192);
} // namespace

int TForm1::DrawDayColumn(int left, int headerTop, TSpinEdit *startHour)
{
    TCanvas &canvas = Printer().Canvas();
    const TDateTime day = DateOf(DateTimePicker1->DateTime());

    // Sundays by weekday number, so that they stay red whatever the day names are.
    const QString holiday = HolidayName(day, Zone);
    const bool sunday = DayOfWeek(day) == 1;
    const bool red = !holiday.isNull() || sunday;
    canvas.Font.Color = red ? Red : QColor(Qt::black);
    canvas.Font.Bold = true;
    canvas.Font.Size = 14;
    canvas.TextOut(
        left + Sheet.ByWidth(100), headerTop, FormatDateTime(QStringLiteral("dddd d mmm"), day));
    // On a black-and-white printer red comes out as dark grey: the name tells a weekday holiday
    // from a working day. A Sunday needs none. Drawn between the header and the first hour row;
    // the hour rows set every text setting again, so nothing else changes.
    // Two holidays on one day get a line each, the second still above the first hour row.
    if (HolidayNames && !holiday.isEmpty() && !sunday) {
        canvas.Font.Bold = false;
        canvas.Font.Size = 7;
        int nameTop = 160;
        for (const QString &name : holiday.split(u'\n')) {
            canvas.TextOut(left + Sheet.ByWidth(100), headerTop + Sheet.ByHeight(nameTop), name);
            nameTop += 70;
        }
    }

    const int lineLeft = left + Sheet.ByWidth(100);
    const int lineRight = left + Sheet.ByWidth(1100);
    const int lineDrop = Sheet.ByHeight(40);
    const int bandDrop = Sheet.ByHeight(130);

    int y = headerTop + Sheet.ByHeight(300);
    // 64 bits: the spin edit's text is free, and its value may come close to the int limit.
    for (qint64 hour = startHour->Value(); hour < qint64(startHour->Value()) + 12; ++hour) {
        canvas.Font.Bold = true;
        canvas.Font.Size = 10;
        canvas.Pen.Width = Sheet.ByWidth(5);
        canvas.TextOut(left, y, IntToStr(hour));
        canvas.Line(lineLeft, y + lineDrop, lineRight, y + lineDrop);

        canvas.Font.Bold = false;
        canvas.Pen.Width = Sheet.ByWidth(1);
        for (int k = 1; k < Sheet.RowsPerHour; ++k) {
            canvas.Font.Size = 6;
            canvas.Brush.Color = Silver;
            if (hour == 12 || hour == 13)
                canvas.FillRect(lineLeft, y + bandDrop, lineRight, y + Sheet.SlotHeight + bandDrop);
            canvas.Brush.Color = Qt::white;
            y += Sheet.SlotHeight;
            // The slot text is read for every label, so a change made while the first page is
            // handed over shows on the second.
            canvas.TextOut(left, y, IntToStr(qint64(StrToInt(ComboBox1->Text())) * k));
            canvas.Line(lineLeft, y + lineDrop, lineRight, y + lineDrop);
        }
        y += Sheet.SlotHeight;
    }
    return y;
}
