// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include "columnplan.h"
#include "printabletext.h"
#include "printer.h"
#include "sysutils.h"

#include <QColor>
#include <QDate>
#include <algorithm>
#include <functional>
#include <queue>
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
// The width a bold hour with its minutes takes ("10:10"), in sheet units: its line starts after.
constexpr int TimeLabelRoom = 235;
// The height of an hour's label, and of a block's title, in sheet units.
constexpr int LabelHeight = 100;
constexpr int TitleHeight = 60;
// Overlapping events share a column in at most this many lanes; the last one counts the rest.
constexpr int MaxLanes = 3;

// A block's height on the page, from its top down to before its bottom.
struct TSpan {
    int top = 0;
    int bottom = 0;
};

// A block's place among those it overlaps: its lane, and how many lanes they take together.
struct TLane {
    int lane = 0;
    int lanes = 1;
};

// A line of the names under the header drawn from nameTop stays above the first hour row.
bool lineFits(int nameTop)
{
    return nameTop + NameLine <= BodyTop;
}

// Where `minute` falls on a column whose row i spans from lines[i] down to the next row's, the
// last row down to `bottom`: in the row that holds it, at its fraction of that row; before the
// first row at the first line, after the last row at the bottom.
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

// The stretches' indexes, top to bottom; those at one height in the order given.
std::vector<size_t> topDown(const std::vector<TSpan> &spans)
{
    std::vector<size_t> order(spans.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
        [&](size_t a, size_t b) { return spans[a].top < spans[b].top; });
    return order;
}

// Where overlapping stretches go side by side: each one's lane, 0 first, and how many lanes the
// group of stretches that overlap it, one through another, takes. Taken top to bottom (`order`),
// each takes the first lane free at its top: as few lanes as the most stretches at one height,
// in n log n for any number of them.
std::vector<TLane> layOutLanes(const std::vector<TSpan> &spans, const std::vector<size_t> &order)
{
    std::vector<TLane> lanes(spans.size());
    using Busy = std::pair<int, int>; // a stretch's bottom, its lane
    std::priority_queue<Busy, std::vector<Busy>, std::greater<>> busy;
    std::priority_queue<int, std::vector<int>, std::greater<>> vacant;
    int opened = 0;
    size_t groupFirst = 0;
    auto closeGroup = [&](size_t end) {
        for (size_t k = groupFirst; k < end; ++k)
            lanes[order[k]].lanes = opened;
        groupFirst = end;
        opened = 0;
        vacant = {};
    };
    for (size_t k = 0; k < order.size(); ++k) {
        const TSpan &span = spans[order[k]];
        while (!busy.empty() && busy.top().first <= span.top) {
            vacant.push(busy.top().second);
            busy.pop();
        }
        if (busy.empty())
            closeGroup(k);
        int lane = opened;
        if (vacant.empty()) {
            ++opened;
        } else {
            lane = vacant.top();
            vacant.pop();
        }
        lanes[order[k]].lane = lane;
        busy.push({ span.bottom, lane });
    }
    closeGroup(order.size());
    return lanes;
}

// A calendar title as the canvas's font can print it, no longer than a column holds.
QString printable(const TCanvas &canvas, const QString &title)
{
    QFont font(canvas.Font.Name);
    font.setBold(canvas.Font.Bold);
    return PrintableText(title.left(MaxShownText), font);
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
        // The blocks are placed between the lines of the rows that the loop below draws, one
        // slot apart; a first hour outside the day (the box's text is free) is taken as the
        // nearest end of it, so that the rows' minutes stay in range.
        const QList<TColumnRow> rows = PlanColumn(
            TWeekdayHours {}, std::clamp(startHour->Value(), 0, 24), Sheet.RowsPerHour, 0)
                                           .rows;
        QList<int> lines;
        for (qsizetype i = 0; i < rows.size(); ++i)
            lines << int(top + lineDrop + i * Sheet.SlotHeight);
        drawCalendarBlocks(left, rows, lines, int(top + rows.size() * Sheet.SlotHeight),
            Sheet.ByHeight(45), calendar->blocks);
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
        // Twelve hours from the box's first hour when the day has no opening hours; a first
        // hour outside the day (the box's text is free) is taken as the nearest end of it.
        const TColumnPlan plan = PlanColumn(
            office, std::clamp(startHour->Value(), 0, 24), Sheet.RowsPerHour, Sheet.SlotLength);
        const QList<TColumnRow> &rows = plan.rows;
        const qint64 count = rows.size();
        // The column's one scale: every row begins at its time's height, the rows sharing the
        // column in proportion to their minutes; breaks and the calendar's blocks are placed
        // on it, a row's label and line at its top. The twelve plain hours have rows of equal
        // length, some of a fraction of a minute: those are spaced by their rank.
        QList<int> tops;
        tops.reserve(count);
        const qint64 from = count > 0 ? rows.first().start : 0;
        const qint64 span = count > 0 ? std::max<qint64>(rows.last().end - from, 1) : 1;
        for (qint64 i = 0; i < count; ++i)
            tops << int(top
                + (office.opening ? ((rows[i].start - from) * height + span / 2) / span
                                  : (i * height + count / 2) / count));
        auto at = [&](int minute) { return placeMinute(rows, tops, bottom, minute); };

        // Breaks first, from their start to their end: a row after a break begins where it
        // ends, its label and line clear of the grey. Then the calendar's blocks over them (an
        // event in a break stays in sight), then every row's label and line over both.
        for (const TTimeRange &pause : plan.breaks) {
            const int y1 = at(pause.from);
            const int y2 = at(pause.to);
            if (y1 >= y2)
                continue;
            canvas.Brush.Color = Silver;
            canvas.FillRect(lineLeft, y1, lineRight, y2);
            canvas.Brush.Color = Qt::white;
        }
        if (calendar && !calendar->blocks.isEmpty() && count > 0) {
            // A block's title goes under the line of the row it starts on.
            drawCalendarBlocks(
                left, rows, tops, bottom, lineDrop + Sheet.ByHeight(10), calendar->blocks);
        }
        for (qint64 i = 0; i < count; ++i) {
            const TColumnRow &row = rows[i];
            canvas.Font.Bold = row.opensHour;
            canvas.Font.Size = row.opensHour ? 10 : 6;
            canvas.Pen.Width = Sheet.ByWidth(row.opensHour ? 5 : 1);
            const int y = tops[i];
            canvas.TextOut(left, y, row.label);
            // An hour with its minutes ("10:10") is more than twice as wide as the hours the gap
            // before the line was made for: its line starts after it rather than under it.
            const int from
                = row.label.contains(u':') ? left + Sheet.ByWidth(TimeLabelRoom) : lineLeft;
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
    // The name on the holiday's first day, or on the first column of each page for one that
    // began before it (a page is read on its own), or on the day after one whose band found no
    // room.
    if (day == school.first || Job.OpensPage(day) || Job.SchoolBandLeftOut == day.addDays(-1)) {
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
            left + Sheet.ByWidth(1100), printable(canvas, notes[i].summary),
            last ? QStringLiteral(" (+%1)").arg(notes.size() - i - 1) : QString());
        nameTop += NameLine;
    }
    canvas.Font.Color = textColour;
    return nameTop;
}

void TForm1::drawCalendarBlocks(int left, const QList<TColumnRow> &rows, const QList<int> &lines,
    int bottom, int titleDrop, const QList<TCalendarBlock> &blocks)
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
    std::vector<TSpan> spans;
    spans.reserve(size_t(blocks.size()));
    for (const TCalendarBlock &block : blocks) {
        int y1 = placeMinute(rows, lines, bottom, block.start);
        int y2 = std::max(placeMinute(rows, lines, bottom, block.end), y1 + edge);
        if (y2 > bottom) {
            y2 = bottom;
            y1 = std::max(top, std::min(y1, bottom - edge));
        }
        spans.push_back({ y1, y2 });
    }
    const std::vector<size_t> order = topDown(spans);
    const std::vector<TLane> lanes = layOutLanes(spans, order);
    auto laneLeft = [&](const TLane &lane, int index) {
        return lineLeft + (lineRight - lineLeft) * index / std::min(lane.lanes, MaxLanes);
    };
    // The lane an event is drawn in: past the last, the last, which then counts them.
    auto shownLane = [](const TLane &lane) {
        return lane.lanes > MaxLanes ? std::min(lane.lane, MaxLanes - 1) : lane.lane;
    };
    canvas.Brush.Color = CalendarBlock;
    for (size_t i = 0; i < spans.size(); ++i) {
        const int lane = shownLane(lanes[i]);
        canvas.FillRect(
            laneLeft(lanes[i], lane), spans[i].top, laneLeft(lanes[i], lane + 1), spans[i].bottom);
    }
    canvas.Brush.Color = Qt::white;

    // The titles after every block, so that none is drawn over one. A title needs its block to
    // reach a little under its top.
    canvas.Font.Bold = false;
    canvas.Font.Size = 6;
    canvas.Font.Color = Qt::black;
    const int titleRoom = titleDrop + Sheet.ByHeight(15);
    // A row's label with its minutes ("10:10") reaches into the blocks, on white: a title
    // beside it starts after it.
    const int titleHeight = Sheet.ByHeight(TitleHeight);
    auto clearOfLabels = [&](int x, int titleTop) {
        auto row = std::lower_bound(lines.begin(), lines.end(), titleTop + titleHeight);
        while (row != lines.begin()) {
            --row;
            const qsizetype i = row - lines.begin();
            if (*row + Sheet.ByHeight(LabelHeight) <= titleTop)
                break;
            if (rows[i].label.contains(u':'))
                x = std::max(x, left + Sheet.ByWidth(TimeLabelRoom + 20));
        }
        return x;
    };
    auto write = [&](const TLane &lane, int y1, int y2, const QString &text, const QString &mark) {
        const int index = shownLane(lane);
        if (y2 - y1 < titleRoom)
            return;
        const int titleTop = y1 + titleDrop;
        canvas.TextOutWithin(clearOfLabels(laneLeft(lane, index) + Sheet.ByWidth(20), titleTop),
            titleTop, laneLeft(lane, index + 1), printable(canvas, text), mark);
    };
    // Events drawn together in the last lane, taken top to bottom: one alone there keeps its
    // title; several that overlap are one mark, "+N", at their top.
    size_t runFirst = 0;
    qsizetype runCount = 0;
    int runBottom = 0;
    auto endRun = [&]() {
        if (runCount == 1 && !blocks[qsizetype(runFirst)].summary.isEmpty()) {
            write(lanes[runFirst], spans[runFirst].top, spans[runFirst].bottom,
                blocks[qsizetype(runFirst)].summary, QString());
        } else if (runCount > 1) {
            write(lanes[runFirst], spans[runFirst].top, runBottom, QString(),
                QStringLiteral("+%1").arg(runCount));
        }
        runCount = 0;
    };
    for (const size_t i : order) {
        const TLane &lane = lanes[i];
        if (lane.lanes <= MaxLanes || lane.lane < MaxLanes - 1) {
            if (!blocks[qsizetype(i)].summary.isEmpty())
                write(lane, spans[i].top, spans[i].bottom, blocks[qsizetype(i)].summary, QString());
            continue;
        }
        if (runCount > 0 && spans[i].top >= runBottom)
            endRun();
        if (runCount == 0) {
            runFirst = i;
            runBottom = spans[i].bottom;
        }
        runBottom = std::max(runBottom, spans[i].bottom);
        ++runCount;
    }
    endRun();
    canvas.Font.Color = textColour;
}
