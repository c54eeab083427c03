// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include "columnplan.h"
#include "printer.h"
#include "sysutils.h"

#include <QColor>
#include <QDate>
#include <algorithm>
#include <utility>
#include <vector>

namespace {
const QColor Red(255, 0, 0);
const QColor Silver(192, 192, 192);
// Light enough to write over, dark enough to survive a black-and-white printer.
const QColor Hatch(150, 150, 150);
// The school-holiday band: a pale grey that a black-and-white printer still shows as a tint,
// with black writing over it.
const QColor SchoolBand(220, 220, 220);
// The office's own timed events: lighter than the lunch hours, under the slot lines.
const QColor CalendarBlock(235, 235, 235);
// The height of a line of the names under the header, in sheet units.
constexpr int NameLine = 70;
// The first hour row's top under the header, in sheet units: the names above stop there.
constexpr int BodyTop = 300;
// More characters than a column's width holds at the calendar's sizes, even of the narrowest.
constexpr int MaxShownText = 120;

// A line of the names under the header drawn from nameTop stays above the first hour row.
bool lineFits(int nameTop)
{
    return nameTop + NameLine <= BodyTop;
}

// Where `minute` falls on a column whose row i is drawn from lines[i] down to the next row's
// line, the last row down to `bottom`: in the row that holds it, at its fraction of that row;
// before the first row at the first line, after the last row at the bottom.
int placeMinute(const QList<TColumnRow> &rows, const QList<int> &lines, int bottom, int minute)
{
    if (minute <= rows.first().start)
        return lines.first();
    if (minute >= rows.last().end)
        return bottom;
    const auto row = std::upper_bound(
        rows.begin(), rows.end(), minute, [](int m, const TColumnRow &r) { return m < r.end; });
    const qsizetype i = row - rows.begin();
    const int top = lines[i];
    const int end = i + 1 < lines.size() ? lines[i + 1] : bottom;
    if (minute <= row->start || row->end <= row->start)
        return top;
    return int(top + qint64(minute - row->start) * (end - top) / (row->end - row->start));
}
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
    // Under the header, one line each, top to bottom: the public holiday's names, the school
    // band, the calendar's day notes. They never reach the first hour row: when the room runs
    // out, the lines that come later are left out, the calendar's notes first, then the school
    // band (two holidays on one day leave room for nothing else; the red header still marks
    // the day, and a closure still closes the column).
    int nameTop = 160;
    if (HolidayNames && !holiday.isEmpty() && !sunday) {
        canvas.Font.Bold = false;
        canvas.Font.Size = 7;
        for (const QString &name : holiday.split(u'\n')) {
            if (!lineFits(nameTop))
                break;
            canvas.TextOut(left + Sheet.ByWidth(100), headerTop + Sheet.ByHeight(nameTop), name);
            nameTop += NameLine;
        }
    }
    Word year, month, dayOfMonth;
    DecodeDate(day, year, month, dayOfMonth);
    const QDate date(year, month, dayOfMonth);
    if (SchoolZone)
        nameTop = drawSchoolBand(left, headerTop, nameTop, date);
    const TCalendarDay *calendar = Job.CalendarDay(date);
    if (calendar)
        drawCalendarNotes(left, headerTop, nameTop, calendar->notes);

    // The office's own week for this weekday, Monday first; a weekday without it is drawn as
    // the plain sheet always was. A day the calendar closes whole prints as a closed weekday.
    TWeekdayHours office = OfficeWeek[size_t((DayOfWeek(day) + 5) % 7)];
    if (calendar && calendar->Closed())
        office.closed = true;
    if (office != TWeekdayHours {})
        return drawOfficeColumn(left, headerTop, startHour, office, canvas.Font.Color, calendar);

    const int lineLeft = left + Sheet.ByWidth(100);
    const int lineRight = left + Sheet.ByWidth(1100);
    const int lineDrop = Sheet.ByHeight(40);
    const int bandDrop = Sheet.ByHeight(130);

    // Drawn in three layers: the lunch hours' bands, the calendar's blocks over them (an event
    // in the lunch hours stays in sight), then every row's label and line over both.
    const int top = headerTop + Sheet.ByHeight(BodyTop);
    for (const qint64 hour : { 12, 13 }) {
        const qint64 index = hour - startHour->Value();
        if (index < 0 || index >= 12)
            continue;
        for (int k = 1; k < Sheet.RowsPerHour; ++k) {
            const int y = int(top + (index * Sheet.RowsPerHour + k - 1) * Sheet.SlotHeight);
            canvas.Brush.Color = Silver;
            canvas.FillRect(lineLeft, y + bandDrop, lineRight, y + Sheet.SlotHeight + bandDrop);
            canvas.Brush.Color = Qt::white;
        }
    }
    if (calendar && !calendar->blocks.isEmpty()) {
        // The blocks are placed on the rows that the loop below draws, one slot apart; a
        // first hour outside the day (the box's text is free) is taken as the nearest end of
        // it, so that the rows' minutes stay in range.
        const QList<TColumnRow> rows = PlanColumn(
            TWeekdayHours {}, std::clamp(startHour->Value(), 0, 24), Sheet.RowsPerHour, 0);
        QList<int> lines;
        for (qsizetype i = 0; i < rows.size(); ++i)
            lines << int(top + lineDrop + i * Sheet.SlotHeight);
        drawCalendarBlocks(
            left, rows, lines, int(top + rows.size() * Sheet.SlotHeight), calendar->blocks);
    }
    int y = top;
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

int TForm1::drawOfficeColumn(int left, int headerTop, TSpinEdit *startHour,
    const TWeekdayHours &office, const QColor &colour, const TCalendarDay *calendar)
{
    TCanvas &canvas = Printer().Canvas();
    const int lineLeft = left + Sheet.ByWidth(100);
    const int lineRight = left + Sheet.ByWidth(1100);
    const int lineDrop = Sheet.ByHeight(40);
    const int bandDrop = Sheet.ByHeight(130);
    const int top = headerTop + Sheet.ByHeight(BodyTop);
    // Every column keeps the plain sheet's height: fewer hours get taller rows.
    const qint64 height = qint64(12) * Sheet.RowsPerHour * Sheet.SlotHeight;
    const int bottom = int(top + height);

    if (office.closed) {
        canvas.Pen.Color = Hatch;
        canvas.Pen.Width = Sheet.ByWidth(3);
        const int step = std::max(Sheet.ByWidth(150), 1);
        // Lines x + y = c, clipped to the column's body.
        for (qint64 c = qint64(lineLeft) + top + step; c < qint64(lineRight) + bottom; c += step) {
            const qint64 x1 = std::max<qint64>(lineLeft, c - bottom);
            const qint64 x2 = std::min<qint64>(lineRight, c - top);
            if (x1 < x2)
                canvas.Line(int(x1), int(c - x1), int(x2), int(c - x2));
        }
        canvas.Pen.Color = Qt::black;
        canvas.Font.Bold = true;
        canvas.Font.Size = 14;
        canvas.TextOut(lineLeft, top, QStringLiteral("Fermé"));
    } else {
        const QList<TColumnRow> rows = PlanColumn(
            office, startHour->Value(), Sheet.RowsPerHour, StrToInt(ComboBox1->Text()));
        const qint64 count = rows.size();
        auto rowTop = [&](qint64 i) { return int(top + (i * height + count / 2) / count); };
        // A row's band covers its writing space, down to just under the next row's label,
        // which is written over it on white. Bands first, then the calendar's blocks over them
        // (an event in a break stays in sight), then every row's label and line over both.
        auto band = [&](qint64 i, int end) {
            const int from = rowTop(i) + bandDrop;
            if (from >= end)
                return;
            canvas.Brush.Color = Silver;
            canvas.FillRect(lineLeft, from, lineRight, end);
            canvas.Brush.Color = Qt::white;
        };
        for (qint64 i = 0; i < count; ++i) {
            if (rows[i].shaded)
                band(i, i + 1 < count ? rowTop(i + 1) + bandDrop : bottom);
        }
        if (calendar && !calendar->blocks.isEmpty() && count > 0) {
            QList<int> lines;
            for (qint64 i = 0; i < count; ++i)
                lines << rowTop(i) + lineDrop;
            // Without opening hours the rows are the plain sheet's, whose first hour may be out
            // of the day's range: placed as the plain column places them.
            drawCalendarBlocks(left,
                office.opening ? rows
                               : PlanColumn(office, std::clamp(startHour->Value(), 0, 24),
                                   Sheet.RowsPerHour, 0),
                lines, bottom, calendar->blocks);
        }
        for (qint64 i = 0; i < count; ++i) {
            const TColumnRow &row = rows[i];
            canvas.Font.Bold = row.opensHour;
            canvas.Font.Size = row.opensHour ? 10 : 6;
            canvas.Pen.Width = Sheet.ByWidth(row.opensHour ? 5 : 1);
            const int y = rowTop(i);
            canvas.TextOut(left, y, row.label);
            // An hour with its minutes ("8:20") is about twice as wide as the hours the gap
            // before the line was made for: its line starts after it rather than under it.
            const int from = row.label.contains(u':') ? left + Sheet.ByWidth(210) : lineLeft;
            canvas.Line(from, y + lineDrop, lineRight, y + lineDrop);
        }
    }
    // What the print job's last texts are drawn with, as after a plain column.
    canvas.Font.Bold = false;
    canvas.Font.Size = Sheet.RowsPerHour >= 2 ? 6 : 10;
    canvas.Font.Color = colour;
    canvas.Pen.Width = Sheet.ByWidth(1);
    canvas.Brush.Color = Qt::white;
    return bottom;
}

int TForm1::drawSchoolBand(int left, int headerTop, int nameTop, const QDate &day)
{
    const TSchoolDay school = Job.SchoolHolidays().Day(day, *SchoolZone);
    if (school.kind == TSchoolDay::Unknown) {
        // Printed without a band, and said once per job: the first unknown day names the gap.
        Job.Notice(Job.SchoolHolidays().UnknownNotice(*SchoolZone, day), true);
        return nameTop;
    }
    if (school.kind != TSchoolDay::Holiday)
        return nameTop;
    if (!lineFits(nameTop)) {
        Job.SchoolBandLeftOut = day;
        return nameTop;
    }
    TCanvas &canvas = Printer().Canvas();
    // Under the public holiday's name when it has one, so that both stay readable.
    const int top = headerTop + Sheet.ByHeight(nameTop);
    const int bottom = headerTop + Sheet.ByHeight(nameTop + NameLine - 10);
    const QColor textColour = canvas.Font.Color;
    canvas.Brush.Color = SchoolBand;
    canvas.FillRect(left + Sheet.ByWidth(100), top, left + Sheet.ByWidth(1100), bottom);
    // The name on the holiday's first day, or on the week's first column for one that began
    // before it, or on the day after one whose band found no room.
    if (day == school.first || Job.FirstColumn(day) || Job.SchoolBandLeftOut == day.addDays(-1)) {
        canvas.Font.Bold = false;
        canvas.Font.Size = 7;
        canvas.Font.Color = Qt::black;
        canvas.TextOut(left + Sheet.ByWidth(120), top, school.name);
        canvas.Font.Color = textColour;
    }
    canvas.Brush.Color = Qt::white;
    return nameTop + NameLine;
}

int TForm1::drawCalendarNotes(
    int left, int headerTop, int nameTop, const QList<TCalendarNote> &notes)
{
    TCanvas &canvas = Printer().Canvas();
    const QColor textColour = canvas.Font.Color;
    canvas.Font.Bold = false;
    canvas.Font.Size = 7;
    canvas.Font.Color = Qt::black;
    // As many lines as fit above the first hour; the last one says what did not fit. Each
    // stays in its column, shortened when too long, over what is already drawn there.
    for (qsizetype i = 0; i < notes.size() && lineFits(nameTop); ++i) {
        const bool last = !lineFits(nameTop + NameLine) && i + 1 < notes.size();
        canvas.TextOutWithin(left + Sheet.ByWidth(100), headerTop + Sheet.ByHeight(nameTop),
            left + Sheet.ByWidth(1100), notes[i].summary.left(MaxShownText),
            last ? QStringLiteral(" (+%1)").arg(notes.size() - i - 1) : QString());
        nameTop += NameLine;
    }
    canvas.Font.Color = textColour;
    return nameTop;
}

void TForm1::drawCalendarBlocks(int left, const QList<TColumnRow> &rows, const QList<int> &lines,
    int bottom, const QList<TCalendarBlock> &blocks)
{
    if (rows.isEmpty() || lines.size() != rows.size())
        return;
    TCanvas &canvas = Printer().Canvas();
    const QColor textColour = canvas.Font.Color;
    const int lineLeft = left + Sheet.ByWidth(100);
    const int lineRight = left + Sheet.ByWidth(1100);
    const int top = lines.first();
    // An event outside the column's rows is drawn at its edge, thin, rather than lost.
    const int edge = std::max(Sheet.ByHeight(20), 1);
    std::vector<std::pair<int, int>> spans;
    spans.reserve(size_t(blocks.size()));
    for (const TCalendarBlock &block : blocks) {
        int y1 = placeMinute(rows, lines, bottom, block.start);
        int y2 = std::max(placeMinute(rows, lines, bottom, block.end), y1 + edge);
        if (y2 > bottom) {
            y2 = bottom;
            y1 = std::max(top, std::min(y1, bottom - edge));
        }
        spans.emplace_back(y1, y2);
    }
    // A block drawn later over the whole of a summary hides it: that one is not written.
    const auto hidden = [&](size_t i, int textTop) {
        const int textBottom = textTop + Sheet.ByHeight(70);
        return std::any_of(
            spans.begin() + qsizetype(i) + 1, spans.end(), [&](const std::pair<int, int> &s) {
                return s.first <= textTop && s.second >= textBottom;
            });
    };
    for (size_t i = 0; i < spans.size(); ++i) {
        const TCalendarBlock &block = blocks[qsizetype(i)];
        const auto [y1, y2] = spans[i];
        const int textTop = y1 + Sheet.ByHeight(45);
        canvas.Brush.Color = CalendarBlock;
        canvas.FillRect(lineLeft, y1, lineRight, y2);
        if (!block.summary.isEmpty() && y2 - y1 >= Sheet.ByHeight(60) && !hidden(i, textTop)) {
            canvas.Font.Bold = false;
            canvas.Font.Size = 6;
            canvas.Font.Color = Qt::black;
            // Written over the block, within it; no more of the text is laid out than a column
            // can show.
            canvas.TextOutWithin(
                lineLeft + Sheet.ByWidth(20), textTop, lineRight, block.summary.left(MaxShownText));
        }
    }
    canvas.Brush.Color = Qt::white;
    canvas.Font.Color = textColour;
}
