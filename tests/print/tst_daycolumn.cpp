// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1access.h"
#include "recordingprinter.h"
#include "testsupport.h"

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Call = RecordingPrinter::Call;

namespace {

const QColor Red(255, 0, 0);
const QColor Black(0, 0, 0);
const QColor Silver(192, 192, 192);
const QColor SchoolBand(220, 220, 220);
const QColor CalendarBlock(235, 235, 235);

// A small school calendar: zone B up to the summer of 2027, zone A not at all.
const QByteArray SchoolCalendar = "B,Vacances de la Toussaint,2026-10-17,2026-11-02\n"
                                  "B,Vacances de Noël,2026-12-19,2027-01-04\n"
                                  "B,Vacances d'été,2027-07-03,\n";

TDateTime encoded(const QDate &date)
{
    return EncodeDate(Word(date.year()), Word(date.month()), Word(date.day()));
}

// What a call puts on the page: its kind, place and text, with the setting that draws it.
QString drawn(const Call &c)
{
    QString what = QStringLiteral("%1 %2,%3 %4,%5 %6")
                       .arg(int(c.op))
                       .arg(c.x1)
                       .arg(c.y1)
                       .arg(c.x2)
                       .arg(c.y2)
                       .arg(c.text);
    if (c.op == RecordingPrinter::TextOutOp)
        what += QStringLiteral(" font %1 %2 %3 on %4")
                    .arg(c.font.Size)
                    .arg(c.font.Bold)
                    .arg(c.font.Color.name(), c.brush.Color.name());
    else if (c.op == RecordingPrinter::LineOp)
        what += QStringLiteral(" pen %1 %2").arg(c.pen.Width).arg(c.pen.Color.name());
    else
        what += QStringLiteral(" brush %1").arg(c.brush.Color.name());
    return what;
}

QStringList drawnCalls(const QList<Call> &calls)
{
    QStringList list;
    for (const Call &c : calls)
        list << drawn(c);
    return list;
}

// Minutes from midnight of "9:20".
int minutesOf(const QString &time)
{
    return time.section(u':', 0, 0).toInt() * 60 + time.section(u':', 1, 1).toInt();
}

// A timed event of the calendar from "9:20-10:00".
TCalendarBlock eventOf(const QString &span)
{
    return TCalendarBlock { minutesOf(span.section(u'-', 0, 0)), minutesOf(span.section(u'-', 1)),
        QString() };
}

// The rows of a drawn column as a reader finds them: each label's time ("9:10", or the hour in
// bold and the minutes after it), the top of its label and the line beside it.
struct DrawnRows {
    QMap<int, qsizetype> index; // a row's time, its index
    QList<int> times;
    QList<int> tops;
    QList<int> lines;
    QList<int> labelHeights; // a label's font size at 600 dpi
};

DrawnRows readRows(const QList<Call> &labels, const QList<Call> &lines)
{
    DrawnRows rows;
    int hour = 0;
    for (const Call &label : labels) {
        int time = 0;
        if (label.text.contains(u':')) {
            time = minutesOf(label.text);
            hour = time / 60;
        } else if (label.font.Bold) {
            hour = label.text.toInt();
            time = hour * 60;
        } else {
            time = hour * 60 + label.text.toInt();
        }
        rows.index.insert(time, rows.times.size());
        rows.lines << (rows.times.size() < lines.size() ? lines[rows.times.size()].y1 : -1);
        rows.times << time;
        rows.tops << label.y1;
        rows.labelHeights << label.font.Size * 600 / 72;
    }
    return rows;
}

// Where "9:20" is on a column whose row i begins at ys[i] and whose last row ends at `bottom`:
// "end" is the bottom; "+a/b", that far into the row; "+20px", that much lower.
int placeOf(const DrawnRows &rows, const QList<int> &ys, int bottom, const QString &where)
{
    static const QRegularExpression place(
        QStringLiteral("^(end|\\d+:\\d\\d)(?:\\+(\\d+)/(\\d+))?(?:([+-]\\d+)px)?$"));
    const QRegularExpressionMatch m = place.match(where);
    if (!m.hasMatch())
        qFatal("bad place %s", qPrintable(where));
    if (m.captured(1) == QLatin1String("end"))
        return bottom + m.captured(4).toInt();
    const qsizetype i = rows.index.value(minutesOf(m.captured(1)), -1);
    if (i < 0)
        qFatal("no row at %s", qPrintable(where));
    const int next = i + 1 < ys.size() ? ys[i + 1] : bottom;
    int y = ys[i];
    if (!m.captured(2).isEmpty())
        y += (next - y) * m.captured(2).toInt() / m.captured(3).toInt();
    return y + m.captured(4).toInt();
}

TOfficeWeek officeWeek(const QString &opening, const QString &breaks, const QString &closed)
{
    TOfficeWeek week;
    for (size_t day = 0; day < 7; ++day) {
        week[day].opening = ParseOpening(opening).days[day];
        week[day].breaks = ParseBreaks(breaks).days[day];
        week[day].closed = ParseClosed(closed).days[day].value_or(false);
    }
    return week;
}

} // namespace

// One column drawn on an open document of a recording printer.
class TestDayColumn : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstExampleToThePixel();
    void roundedExampleToThePixel_data();
    void roundedExampleToThePixel();
    void rowsAndLabels_data();
    void rowsAndLabels();
    void shadedHours_data();
    void shadedHours();
    void noShadingWithOneRowPerHour();
    void colour_data();
    void colour();
    void sundayRedUnderOtherDayNames();
    void firstHourNearIntegerLimit();
    void officeWeekLeavesOtherDaysPlain();
    void openingOfThePlainHoursDrawsThePlainSheet_data();
    void openingOfThePlainHoursDrawsThePlainSheet();
    void fewerHoursGetTallerRows_data();
    void fewerHoursGetTallerRows();
    void breaksToTheMinute_data();
    void breaksToTheMinute();
    void closedDay_data();
    void closedDay();
    void schoolHolidayBand_data();
    void schoolHolidayBand();
    void unknownSchoolDaysGiveOneNotice();
    void linesUnderTheHeaderStopAboveTheFirstRow_data();
    void linesUnderTheHeaderStopAboveTheFirstRow();
    void calendarBlocksCoverTheirRows_data();
    void calendarBlocksCoverTheirRows();
    void blocksStayInSightInShadedHours_data();
    void blocksStayInSightInShadedHours();
    void overlappingEventsShareTheColumn_data();
    void overlappingEventsShareTheColumn();
    void titlesClearOfTimeLabels_data();
    void titlesClearOfTimeLabels();
    void hundredsOfEventsStayInTheColumn_data();
    void hundredsOfEventsStayInTheColumn();
    void officeCalendar_data();
    void officeCalendar();

private:
    // Opens a document on a printer of the given printable size and sets the job's units.
    void open(int width, int height, int slotLength);
    int draw(int left, int headerTop);
    QList<Call> texts() const { return m_printer->CallsOf(RecordingPrinter::TextOutOp); }
    QList<Call> lines() const { return m_printer->CallsOf(RecordingPrinter::LineOp); }
    QList<Call> bands() const { return m_printer->CallsOf(RecordingPrinter::FillRectOp); }

    TestEnvironment env;
    std::unique_ptr<TForm1> m_form;
    RecordingPrinter *m_printer = nullptr;
};

void TestDayColumn::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->DateTimePicker1->SetDate(EncodeDate(2004, 1, 5)); // an ordinary Monday
}

void TestDayColumn::cleanup()
{
    SetPrinter(nullptr);
    m_printer = nullptr;
    m_form.reset();
}

void TestDayColumn::open(int width, int height, int slotLength)
{
    auto printer = std::make_unique<RecordingPrinter>(width, height);
    m_printer = printer.get();
    SetPrinter(std::move(printer));
    m_printer->BeginDoc();
    m_printer->Canvas().Font.Name = QStringLiteral("Arial");
    m_form->ComboBox1->SetText(QString::number(slotLength));
    TSheetUnits &sheet = TForm1Access::Sheet(*m_form);
    sheet.SetPrintableArea(width, height);
    sheet.SetSlotLength(slotLength);
}

int TestDayColumn::draw(int left, int headerTop)
{
    return TForm1Access::DrawDayColumn(*m_form, left, headerTop, m_form->SpinEdit1);
}

void TestDayColumn::firstExampleToThePixel()
{
    open(4961, 7016, 20);
    QCOMPARE(TForm1Access::Sheet(*m_form).RowsPerHour, 3);
    QCOMPARE(TForm1Access::Sheet(*m_form).SlotHeight, 167);
    QCOMPARE(draw(125, 200), 6512);

    const QList<Call> t = texts();
    QCOMPARE(t.size(), 1 + 36);
    QCOMPARE(t[0].text, QStringLiteral("lundi 5 janv."));
    QCOMPARE(QPoint(t[0].x1, t[0].y1), QPoint(225, 200));
    QVERIFY(t[0].font.Bold);
    QCOMPARE(t[0].font.Size, 14);

    // Hour rows at 500, 1001 ... 6011, labelled 8 to 19.
    for (int i = 0; i < 12; ++i) {
        const Call &hour = t[1 + 3 * i];
        QCOMPARE(hour.text, QString::number(8 + i));
        QCOMPARE(QPoint(hour.x1, hour.y1), QPoint(125, 500 + 501 * i));
        QVERIFY(hour.font.Bold);
        QCOMPARE(hour.font.Size, 10);
    }

    // The first hour: its label, both slot labels and the three lines.
    QCOMPARE(t[2].text, QStringLiteral("20"));
    QCOMPARE(QPoint(t[2].x1, t[2].y1), QPoint(125, 667));
    QCOMPARE(t[3].text, QStringLiteral("40"));
    QCOMPARE(QPoint(t[3].x1, t[3].y1), QPoint(125, 834));
    for (int k = 2; k <= 3; ++k) {
        QVERIFY(!t[k].font.Bold);
        QCOMPARE(t[k].font.Size, 6);
    }
    const QList<Call> l = lines();
    QCOMPARE(l.size(), 36);
    const int lineYs[] = { 540, 707, 874 };
    const int lineWidths[] = { 5, 1, 1 };
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(QRect(QPoint(l[i].x1, l[i].y1), QPoint(l[i].x2, l[i].y2)),
            QRect(QPoint(225, lineYs[i]), QPoint(1225, lineYs[i])));
        QCOMPARE(l[i].pen.Width, lineWidths[i]);
        QCOMPARE(l[i].pen.Color, Black);
    }

    // Hours 12 and 13, the fifth and sixth rows.
    QCOMPARE(t[1 + 3 * 4].text, QStringLiteral("12"));
    QCOMPARE(t[1 + 3 * 4].y1, 2504);
    QCOMPARE(t[2 + 3 * 4].y1, 2671);
    QCOMPARE(t[3 + 3 * 4].y1, 2838);
    QCOMPARE(t[1 + 3 * 5].y1, 3005);
    const QList<Call> b = bands();
    const QList<QRect> expected = { QRect(QPoint(225, 2634), QPoint(1225, 2801)),
        QRect(QPoint(225, 2801), QPoint(1225, 2968)), QRect(QPoint(225, 3135), QPoint(1225, 3302)),
        QRect(QPoint(225, 3302), QPoint(1225, 3469)) };
    QCOMPARE(b.size(), expected.size());
    for (int i = 0; i < b.size(); ++i) {
        QCOMPARE(QRect(QPoint(b[i].x1, b[i].y1), QPoint(b[i].x2, b[i].y2)), expected[i]);
        QCOMPARE(b[i].brush.Color, Silver);
    }
    // Labels go on white over the bands.
    for (const Call &c : t)
        QCOMPARE(c.brush.Color, QColor(Qt::white));
}

void TestDayColumn::roundedExampleToThePixel_data()
{
    QTest::addColumn<int>("headerTop");
    QTest::addColumn<int>("bottom");
    QTest::newRow("first page, ByHeight(200)") << 194 << 6245;
    QTest::newRow("second page, ByWidth(200)") << 192 << 6243;
}

void TestDayColumn::roundedExampleToThePixel()
{
    QFETCH(int, headerTop);
    QFETCH(int, bottom);

    open(4760, 6814, 20);
    QCOMPARE(TForm1Access::Sheet(*m_form).SlotHeight, 160);
    QCOMPARE(draw(120, headerTop), bottom);

    // Header at 120 + 96; first row 291 below it, its line 39 lower from 216 to 1175.
    const QList<Call> t = texts();
    QCOMPARE(QPoint(t[0].x1, t[0].y1), QPoint(216, headerTop));
    const int firstRow = headerTop + 291;
    QCOMPARE(QPoint(t[1].x1, t[1].y1), QPoint(120, firstRow));
    QCOMPARE(t[2].y1, firstRow + 160);
    const QList<Call> l = lines();
    QCOMPARE(QRect(QPoint(l[0].x1, l[0].y1), QPoint(l[0].x2, l[0].y2)),
        QRect(QPoint(216, firstRow + 39), QPoint(1175, firstRow + 39)));
    QCOMPARE(l[0].pen.Width, 5);
    QCOMPARE(l[1].pen.Width, 1);
    // The first band of hour 12 (fifth row) starts 126 below the row's top.
    const int noon = firstRow + 4 * 3 * 160;
    QCOMPARE(t[1 + 3 * 4].text, QStringLiteral("12"));
    QCOMPARE(t[1 + 3 * 4].y1, noon);
    const Call band = bands().first();
    QCOMPARE(QRect(QPoint(band.x1, band.y1), QPoint(band.x2, band.y2)),
        QRect(QPoint(216, noon + 126), QPoint(1175, noon + 160 + 126)));
}

void TestDayColumn::rowsAndLabels_data()
{
    QTest::addColumn<int>("slotLength");
    QTest::addColumn<int>("slotHeight");
    QTest::addColumn<QStringList>("slotLabels"); // the labels after each hour's own
    QTest::addColumn<int>("sizeLeft");

    QTest::newRow("15") << 15 << 125 << QStringList { "15", "30", "45" } << 6;
    QTest::newRow("20") << 20 << 167 << QStringList { "20", "40" } << 6;
    QTest::newRow("30") << 30 << 250 << QStringList { "30" } << 6;
    QTest::newRow("40 (1.5 rows)") << 40 << 250 << QStringList { "40" } << 6;
    QTest::newRow("24 (2.5 rows)") << 24 << 250 << QStringList { "24" } << 6;
    QTest::newRow("7") << 7 << 56 << QStringList { "7", "14", "21", "28", "35", "42", "49", "56" }
                       << 6;
    QTest::newRow("61") << 61 << 500 << QStringList {} << 10;
    QTest::newRow("119") << 119 << 500 << QStringList {} << 10;
}

void TestDayColumn::rowsAndLabels()
{
    QFETCH(int, slotLength);
    QFETCH(int, slotHeight);
    QFETCH(QStringList, slotLabels);
    QFETCH(int, sizeLeft);

    open(4961, 7016, slotLength);
    const int rows = 1 + slotLabels.size();
    QCOMPARE(draw(125, 200), 500 + 12 * rows * slotHeight);

    QStringList expected;
    for (int hour = 8; hour < 20; ++hour)
        expected << QString::number(hour) << slotLabels;
    const QList<Call> t = texts().mid(1);
    QStringList labels;
    for (const Call &c : t)
        labels << c.text;
    QCOMPARE(labels, expected);

    // Rows one slot apart, each with its line 40 below: thick under an hour, thin under a slot.
    const QList<Call> l = lines();
    QCOMPARE(l.size(), t.size());
    for (int i = 0; i < t.size(); ++i) {
        QCOMPARE(t[i].y1, 500 + i * slotHeight);
        QCOMPARE(l[i].y1, t[i].y1 + 40);
        QCOMPARE(l[i].pen.Width, i % rows == 0 ? 5 : 1);
    }
    if (rows == 1)
        QVERIFY(bands().isEmpty());

    // What the column leaves for the texts drawn after it.
    const TCanvas &canvas = m_printer->Canvas();
    QCOMPARE(canvas.Font.Name, QStringLiteral("Arial"));
    QVERIFY(!canvas.Font.Bold);
    QCOMPARE(canvas.Font.Size, sizeLeft);
    QCOMPARE(canvas.Pen.Width, 1);
    QCOMPARE(canvas.Brush.Color, QColor(Qt::white));
}

void TestDayColumn::shadedHours_data()
{
    QTest::addColumn<int>("firstHour");
    QTest::addColumn<QList<int>>("bandTops"); // slot length 20, factor 1, header at 200

    QTest::newRow("0: none") << 0 << QList<int> {};
    QTest::newRow("1: only 12, the last row") << 1 << QList<int> { 6141, 6308 };
    QTest::newRow("2: 12 and 13, the last rows") << 2 << QList<int> { 5640, 5807, 6141, 6308 };
    QTest::newRow("8: 12 and 13") << 8 << QList<int> { 2634, 2801, 3135, 3302 };
    QTest::newRow("12: the first two rows") << 12 << QList<int> { 630, 797, 1131, 1298 };
}

void TestDayColumn::shadedHours()
{
    QFETCH(int, firstHour);
    QFETCH(QList<int>, bandTops);

    open(4961, 7016, 20);
    m_form->SpinEdit1->SetValue(firstHour);
    draw(125, 200);

    QList<int> tops;
    for (const Call &b : bands()) {
        tops << b.y1;
        QCOMPARE(b.y2, b.y1 + 167);
    }
    QCOMPARE(tops, bandTops);
}

void TestDayColumn::noShadingWithOneRowPerHour()
{
    open(4961, 7016, 61);
    m_form->SpinEdit1->SetValue(12);
    draw(125, 200);
    QVERIFY(bands().isEmpty());
}

void TestDayColumn::colour_data()
{
    QTest::addColumn<TDateTime>("day");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("public holiday on a weekday")
        << EncodeDate(2004, 7, 14) << "mercredi 14 juil." << Red;
    QTest::newRow("Easter Monday") << EncodeDate(2004, 4, 12) << "lundi 12 avr." << Red;
    QTest::newRow("public holiday on a Sunday")
        << EncodeDate(2009, 11, 1) << "dimanche 1 nov." << Red;
    QTest::newRow("ordinary Sunday") << EncodeDate(2004, 1, 11) << "dimanche 11 janv." << Red;
    QTest::newRow("ordinary Monday") << EncodeDate(2004, 1, 5) << "lundi 5 janv." << Black;
    QTest::newRow("ordinary Saturday") << EncodeDate(2004, 1, 10) << "samedi 10 janv." << Black;
}

void TestDayColumn::colour()
{
    QFETCH(TDateTime, day);
    QFETCH(QString, header);
    QFETCH(QColor, colour);

    open(4961, 7016, 20);
    m_form->DateTimePicker1->SetDate(day);
    draw(125, 200);

    const QList<Call> t = texts();
    QCOMPARE(t.first().text, header);
    // Every text of the column, labels included, in its colour; lines and bands stay as they are.
    for (const Call &c : t)
        QCOMPARE(c.font.Color, colour);
    for (const Call &c : lines())
        QCOMPARE(c.pen.Color, Black);
    for (const Call &c : bands())
        QCOMPARE(c.brush.Color, Silver);
}

void TestDayColumn::sundayRedUnderOtherDayNames()
{
    ScopedFormatSettings german(SettingsFor(QStringLiteral("de_DE")));
    open(4961, 7016, 20);
    m_form->DateTimePicker1->SetDate(EncodeDate(2004, 1, 11));
    draw(125, 200);

    const Call header = texts().first();
    QVERIFY(header.text.startsWith(QStringLiteral("Sonntag 11 ")));
    QCOMPARE(header.font.Color, Red);
}

void TestDayColumn::firstHourNearIntegerLimit()
{
    // The spin edit's text is free until it loses the focus; counting its twelve hours must not
    // overflow.
    open(4961, 7016, 61);
    m_form->SpinEdit1->SetText(QStringLiteral("2147483647"));
    QCOMPARE(draw(125, 200), 500 + 12 * 500);
    const QList<Call> t = texts();
    QCOMPARE(t.size(), 13);
    QCOMPARE(t[1].text, QStringLiteral("2147483647"));
    QCOMPARE(t[12].text, QStringLiteral("2147483658"));
}

// Settings for other weekdays change nothing on a weekday without them, down to the last call.
void TestDayColumn::officeWeekLeavesOtherDaysPlain()
{
    open(4961, 7016, 20);
    draw(125, 200);
    const QStringList plain = drawnCalls(m_printer->Calls());

    m_form->OfficeWeek = officeWeek(
        QStringLiteral("mar-sam=9-12"), QStringLiteral("mar-ven=10-11"), QStringLiteral("dim"));
    open(4961, 7016, 20);
    draw(125, 200);
    QCOMPARE(drawnCalls(m_printer->Calls()), plain);
}

void TestDayColumn::openingOfThePlainHoursDrawsThePlainSheet_data()
{
    QTest::addColumn<QSize>("printable");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("firstHour");

    QTest::newRow("factor 1, 20 minutes, 8 h") << QSize(4961, 7016) << 20 << 8;
    QTest::newRow("rounded factors, 20 minutes, 8 h") << QSize(4760, 6814) << 20 << 8;
    QTest::newRow("factor 1, 15 minutes, 12 h") << QSize(4961, 7016) << 15 << 12;
    QTest::newRow("factor 1, one row an hour, 7 h") << QSize(4961, 7016) << 60 << 7;
}

// The office's drawing, given the plain sheet's twelve hours, puts every text and line where
// the plain sheet does: one geometry, whichever path draws it. Its lunch hours are a break as
// any other, from 12:00 to 14:00 to the minute: from where the 12 h row begins to where the
// 14 h row does.
void TestDayColumn::openingOfThePlainHoursDrawsThePlainSheet()
{
    QFETCH(QSize, printable);
    QFETCH(int, slot);
    QFETCH(int, firstHour);

    auto split = [this](QList<QRect> &shaded) {
        QStringList rest;
        for (const Call &c : m_printer->Calls()) {
            if (c.op == RecordingPrinter::FillRectOp && c.brush.Color == Silver)
                shaded << QRect(QPoint(c.x1, c.y1), QPoint(c.x2, c.y2));
            else
                rest << drawn(c);
        }
        return rest;
    };
    open(printable.width(), printable.height(), slot);
    m_form->SpinEdit1->SetValue(firstHour);
    const int plainBottom = draw(125, 200);
    QList<QRect> plainShading;
    const QStringList plain = split(plainShading);
    QMap<QString, int> hourTop;
    for (const Call &c : texts()) {
        if (c.font.Bold)
            hourTop.insert(c.text, c.y1);
    }

    m_form->OfficeWeek[0].opening = TTimeRange { firstHour * 60, (firstHour + 12) * 60 };
    open(printable.width(), printable.height(), slot);
    m_form->SpinEdit1->SetValue(0); // the opening hours, not the box, decide
    QCOMPARE(draw(125, 200), plainBottom);
    QList<QRect> shading;
    QCOMPARE(split(shading), plain);
    const Call line = lines().first();
    QCOMPARE(shading,
        QList<QRect> { QRect(QPoint(line.x1, hourTop.value(QStringLiteral("12"))),
            QPoint(line.x2, hourTop.value(QStringLiteral("14")))) });
}

void TestDayColumn::fewerHoursGetTallerRows_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<QString>("breaks");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("shaded");

    QTest::newRow("a morning, the lunch hours outside it") << "lun=8-12"
                                                           << "" << 12 << 0;
    QTest::newRow("half a day from the half hour, a short last row") << "lun=13:30-19"
                                                                     << "" << 17 << 1;
    QTest::newRow("a long day with its lunch") << "lun=7-21"
                                               << "lun=12:30-14:00" << 42 << 1;
    QTest::newRow("a break at the closing") << "lun=8-10"
                                            << "lun=9:40-10" << 6 << 1;
}

// However many rows the opening hours make, they share the plain column's height in proportion
// to their minutes, and every band stays inside the column.
void TestDayColumn::fewerHoursGetTallerRows()
{
    QFETCH(QString, opening);
    QFETCH(QString, breaks);
    QFETCH(int, rows);
    QFETCH(int, shaded);

    m_form->OfficeWeek = officeWeek(opening, breaks, QString());
    open(4961, 7016, 20);
    QCOMPARE(draw(125, 200), 6512);

    const QList<Call> l = lines();
    QCOMPARE(l.size(), rows);
    const QList<Call> t = texts();
    QCOMPARE(t.size(), 1 + rows);
    const DrawnRows drawnRows = readRows(t.mid(1), l);
    const TTimeRange hours = *ParseOpening(opening).days[0];
    const int height = 6512 - 500;
    const int span = hours.to - hours.from;
    for (int i = 0; i < rows; ++i) {
        QCOMPARE(drawnRows.times[i], hours.from + 20 * i);
        QCOMPARE(
            l[i].y1, 500 + ((drawnRows.times[i] - hours.from) * height + span / 2) / span + 40);
        // A label with its minutes ("13:20") is not crossed by its row's line.
        QCOMPARE(l[i].x1, t[1 + i].text.contains(u':') ? 125 + 235 : 225);
    }
    QVERIFY(t[1].font.Bold);
    QCOMPARE(bands().size(), shaded);
    for (const Call &b : bands()) {
        QVERIFY2(b.y1 >= 500 && b.y2 <= 6512 && b.y1 < b.y2, qPrintable(drawn(b)));
        QCOMPARE(QPair(b.x1, b.x2), QPair(225, 1225));
    }
    // What the print job's last texts are written with, as after a plain column.
    const TCanvas &canvas = m_printer->Canvas();
    QCOMPARE(canvas.Font.Size, 6);
    QVERIFY(!canvas.Font.Bold);
    QCOMPARE(canvas.Pen.Width, 1);
    QCOMPARE(canvas.Brush.Color, QColor(Qt::white));
}

void TestDayColumn::breaksToTheMinute_data()
{
    QTest::addColumn<QString>("office"); // the office's Monday, "opening/breaks"
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("pause"); // the break drawn
    QTest::addColumn<QString>("placement"); // as in calendarBlocksCoverTheirRows

    QTest::newRow("12:00 to 14:00: up to where the 14:00 row begins")
        << "lun=8-19/lun=12-14" << 20 << "12:00-14:00"
        << "from 12:00 to 14:00";
    QTest::newRow("from 12:30, 20 min from 8:00: at its minute, in the 12:20 row")
        << "lun=8-19/lun=12:30-14:00" << 20 << "12:30-14:00"
        << "from 12:20+1/2 to 14:00";
    QTest::newRow("from 12:30, 20 min from 8:30: on the rows it covers")
        << "lun=8:30-18:30/lun=12:30-14:00" << 20 << "12:30-14:00"
        << "from 12:30 to 13:50+1/2";
    QTest::newRow("45 min from 8:30: through the rows")
        << "lun=8:30-18:30/lun=12:30-14:00" << 45 << "12:30-14:00"
        << "from 12:15+1/3 to 13:45+1/3";
    QTest::newRow("the lunch hours when no break is given")
        << "lun=8:30-18:30" << 20 << "12:00-14:00"
        << "from 11:50+1/2 to 13:50+1/2";
    QTest::newRow("breaks without opening hours: on the twelve plain hours")
        << "/lun=12:30-14:00" << 20 << "12:30-14:00"
        << "from 12:20+1/2 to 14:00";
    QTest::newRow("a break at the closing: down to the column's bottom")
        << "lun=8:30-18:30/lun=18-18:30" << 45 << "18:00-18:30"
        << "from 17:30+2/3 to end";
}

// A break is shaded from its start to its end on the column's scale, never over a label or a
// line of a row outside it.
void TestDayColumn::breaksToTheMinute()
{
    QFETCH(QString, office);
    QFETCH(int, slot);
    QFETCH(QString, pause);
    QFETCH(QString, placement);

    m_form->OfficeWeek
        = officeWeek(office.section(u'/', 0, 0), office.section(u'/', 1, 1), QString());
    open(4961, 7016, slot);
    const int columnBottom = draw(125, 200);

    const DrawnRows rows = readRows(texts().mid(1), lines());
    const QList<Call> shading = bands();
    QCOMPARE(shading.size(), 1);
    const Call &band = shading.first();
    QCOMPARE(band.brush.Color, Silver);
    QCOMPARE(QRect(QPoint(band.x1, band.y1), QPoint(band.x2, band.y2)),
        QRect(QPoint(225, placeOf(rows, rows.tops, columnBottom, placement.section(u' ', 1, 1))),
            QPoint(1225, placeOf(rows, rows.tops, columnBottom, placement.section(u' ', 3, 3)))));

    const int from = minutesOf(pause.section(u'-', 0, 0));
    const int to = minutesOf(pause.section(u'-', 1, 1));
    for (qsizetype i = 0; i < rows.times.size(); ++i) {
        const int end = i + 1 < rows.times.size() ? rows.times[i + 1] : 24 * 60;
        if (end > from && rows.times[i] < to)
            continue;
        // The line's pen is 5 wide at most, about its y.
        const QString row = FormatTime(rows.times[i]);
        QVERIFY2(rows.tops[i] + rows.labelHeights[i] <= band.y1 || rows.tops[i] >= band.y2,
            qPrintable(row));
        QVERIFY2(rows.lines[i] + 2 < band.y1 || rows.lines[i] - 2 >= band.y2, qPrintable(row));
    }
}

void TestDayColumn::closedDay_data()
{
    QTest::addColumn<QString>("opening"); // the office's Monday
    QTest::addColumn<bool>("closedInTheWeek");
    QTest::addColumn<QStringList>("notes"); // the calendar's day events; "*": it closes the day
    QTest::addColumn<bool>("closed");

    QTest::newRow("closed in the office's week") << "" << true << QStringList {} << true;
    QTest::newRow("closed by the calendar")
        << "" << false << QStringList { "*Congés annuels" } << true;
    QTest::newRow("closed by the calendar over opening hours")
        << "lun=9-12" << false << QStringList { "Anniversaire", "*Fermeture" } << true;
    QTest::newRow("closed in both, the closure still named")
        << "" << true << QStringList { "*Inventaire" } << true;
    QTest::newRow("a free day event leaves the plain day open")
        << "" << false << QStringList { "Anniversaire" } << false;
    QTest::newRow("a free day event leaves the opening hours")
        << "lun=9-12" << false << QStringList { "Anniversaire" } << false;
}

// A closed day keeps its header and its height; its body is hatched, never ruled, and says so
// in words that a black-and-white printer keeps. A closure in the calendar closes the day as
// the office's week does, call for call, its name still written under the header.
void TestDayColumn::closedDay()
{
    QFETCH(QString, opening);
    QFETCH(bool, closedInTheWeek);
    QFETCH(QStringList, notes);
    QFETCH(bool, closed);

    const QString lun = QStringLiteral("lun");
    m_form->OfficeWeek = officeWeek(opening, QString(), closed ? lun : QString());
    open(4961, 7016, 20);
    draw(125, 200);
    const QStringList expected = drawnCalls(m_printer->Calls());

    m_form->OfficeWeek = officeWeek(opening, QString(), closedInTheWeek ? lun : QString());
    TCalendarWeek week;
    for (const QString &note : notes)
        week[0].notes << TCalendarNote { note.startsWith(u'*') ? note.mid(1) : note,
            note.startsWith(u'*') };
    TForm1Access::SetCalendarWeek(*m_form, QDate(2004, 1, 5), week);
    open(4961, 7016, 20);
    QCOMPARE(draw(125, 200), 6512);

    // The notes under the header, one a line, then exactly the expected column.
    QStringList calls = drawnCalls(m_printer->Calls());
    const QList<Call> t = texts();
    for (qsizetype i = 0; i < notes.size(); ++i) {
        const Call &note = t[1 + i];
        QCOMPARE(note.text, week[0].notes[i].summary);
        QCOMPARE(QPoint(note.x1, note.y1), QPoint(225, int(200 + 160 + 70 * i)));
        QVERIFY(calls.removeOne(drawn(note)));
    }
    QCOMPARE(calls, expected);
    if (!closed)
        return;

    QCOMPARE(t.size(), 2 + notes.size());
    QCOMPARE(t[0].text, QStringLiteral("lundi 5 janv."));
    QCOMPARE(t.last().text, QStringLiteral("Fermé"));
    QCOMPARE(QPoint(t.last().x1, t.last().y1), QPoint(225, 500));
    QVERIFY(t.last().font.Bold);
    QCOMPARE(t.last().brush.Color, QColor(Qt::white));
    QVERIFY(bands().isEmpty());
    const QList<Call> hatch = lines();
    QVERIFY(hatch.size() > 20);
    for (const Call &c : hatch) {
        QVERIFY2(c.x1 >= 225 && c.x2 <= 1225 && c.y1 <= 6512 && c.y2 >= 500, qPrintable(drawn(c)));
        QCOMPARE(c.x2 - c.x1, c.y1 - c.y2); // diagonal
        QVERIFY(c.pen.Color != Black && qGray(c.pen.Color.rgb()) < 200);
    }
    QCOMPARE(m_printer->Canvas().Pen.Color, Black);
}

void TestDayColumn::schoolHolidayBand_data()
{
    QTest::addColumn<QString>("zone"); // empty: none chosen
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("weekFirstDay"); // invalid: a column drawn alone
    QTest::addColumn<bool>("holidayNames");
    QTest::addColumn<QString>("expected"); // "top name", "top" for a band alone, "" for none

    const QDate monday(2026, 10, 19);
    QTest::newRow("the holiday's first day") << "B" << QDate(2026, 10, 17) << QDate(2026, 10, 12)
                                             << false << "160 Vacances de la Toussaint";
    QTest::newRow("the week's first column")
        << "B" << monday << monday << false << "160 Vacances de la Toussaint";
    QTest::newRow("a later column") << "B" << monday.addDays(1) << monday << false << "160";
    // Each page is read on its own: the second one's first column names the holiday again.
    QTest::newRow("the second page's first column")
        << "B" << monday.addDays(4) << monday << false << "160 Vacances de la Toussaint";
    QTest::newRow("the second page's next column")
        << "B" << monday.addDays(5) << monday << false << "160";
    QTest::newRow("a column drawn alone")
        << "B" << monday.addDays(2) << QDate() << false << "160 Vacances de la Toussaint";
    QTest::newRow("under a public holiday's name")
        << "B" << QDate(2026, 12, 25) << QDate(2026, 12, 22) << true << "230";
    QTest::newRow("a public holiday without its name")
        << "B" << QDate(2026, 12, 25) << QDate(2026, 12, 22) << false << "160";
    QTest::newRow("a public holiday first on its page, under its name")
        << "B" << QDate(2026, 12, 25) << QDate(2026, 12, 21) << true << "230 Vacances de Noël";
    QTest::newRow("the summer without end, its first day")
        << "B" << QDate(2027, 7, 3) << QDate(2027, 6, 28) << false << "160 Vacances d'été";
    // Drawn as without a zone, call for call.
    QTest::newRow("no zone chosen") << "" << monday << monday << true << "";
    QTest::newRow("an ordinary day") << "B" << QDate(2026, 11, 3) << QDate() << true << "";
    QTest::newRow("the day classes resume") << "B" << QDate(2026, 11, 2) << QDate() << true << "";
    QTest::newRow("a day past the calendar") << "B" << QDate(2027, 7, 4) << QDate() << true << "";
    QTest::newRow("a zone the calendar does not have") << "A" << monday << QDate() << true << "";
}

// A school-holiday day gets a pale band under its header, under the public holiday's name if
// any, and the holiday's name on the first column it has in the week; nothing else moves.
void TestDayColumn::schoolHolidayBand()
{
    QFETCH(QString, zone);
    QFETCH(QDate, date);
    QFETCH(QDate, weekFirstDay);
    QFETCH(bool, holidayNames);
    QFETCH(QString, expected);

    m_form->HolidayNames = holidayNames;
    m_form->DateTimePicker1->SetDate(encoded(date));
    open(4961, 7016, 20);
    draw(125, 200);
    const QStringList plain = drawnCalls(m_printer->Calls());

    if (!zone.isEmpty()) {
        m_form->SchoolZone = SchoolZoneFromName(zone);
        TForm1Access::SetSchoolHolidays(*m_form, SchoolCalendar);
    }
    TForm1Access::SetWeekFirstDay(*m_form, weekFirstDay);
    open(4961, 7016, 20);
    draw(125, 200);
    // The calendar is read only for a zone.
    QCOMPARE(TForm1Access::SchoolHolidaysRead(*m_form), !zone.isEmpty());
    QStringList added = drawnCalls(m_printer->Calls());
    for (const QString &call : plain)
        QVERIFY2(added.removeOne(call), qPrintable(call));

    if (expected.isEmpty()) {
        QCOMPARE(added, QStringList());
        return;
    }
    const QList<Call> fills = bands();
    const QString top = expected.section(u' ', 0, 0);
    const QString name = expected.section(u' ', 1);
    QCOMPARE(fills.size(), 4 + 1); // the lunch hours' and the school band
    const Call &band = fills.at(0);
    QCOMPARE(QRect(QPoint(band.x1, band.y1), QPoint(band.x2, band.y2)),
        QRect(QPoint(225, 200 + top.toInt()), QPoint(1225, 200 + top.toInt() + 60)));
    QCOMPARE(band.brush.Color, SchoolBand);
    QCOMPARE(added.size(), name.isEmpty() ? 1 : 2);
    if (!name.isEmpty()) {
        const Call text = texts().at(holidayNames ? 2 : 1);
        QCOMPARE(text.text, name);
        QCOMPARE(QPoint(text.x1, text.y1), QPoint(245, 200 + top.toInt()));
        // Black on the band's grey, whatever colour the header has.
        QCOMPARE(text.font.Color, Black);
        QCOMPARE(text.brush.Color, SchoolBand);
    }
    // The hour rows after it are drawn as before: on white, the header's colour kept.
    QCOMPARE(m_printer->Canvas().Brush.Color, QColor(Qt::white));
}

// Days past what the calendar knows print without bands, and the job says so once, however
// many of its days are unknown.
void TestDayColumn::unknownSchoolDaysGiveOneNotice()
{
    m_form->SchoolZone = TSchoolZone::B;
    TForm1Access::SetSchoolHolidays(*m_form, SchoolCalendar);
    m_form->DateTimePicker1->SetDate(EncodeDate(2027, 7, 1));
    auto printer = std::make_unique<RecordingPrinter>(4961, 7016);
    m_printer = printer.get();
    SetPrinter(std::move(printer));
    QStringList notices;
    m_form->OnSheetNotice = [&notices](const QString &notice) { notices << notice; };
    m_form->Button1Click();

    QList<Call> school;
    for (const Call &c : bands()) {
        if (c.brush.Color == SchoolBand)
            school << c;
    }
    QCOMPARE(school.size(), 1); // 3 July only, of 1 to 7 July
    QCOMPARE(notices,
        QStringList { QStringLiteral("Les vacances scolaires de la zone B ne sont connues que "
                                     "jusqu'au 3 juillet 2027\u00a0: ces jours sont imprimés sans "
                                     "vacances scolaires. Un calendrier plus complet, téléchargé "
                                     "depuis le jeu de données «\u00a0Calendrier scolaire\u00a0» "
                                     "du ministère de l'Éducation nationale, s'ajoute avec "
                                     "«\u00a0tempadix --import-school-holidays FICHIER\u00a0».") });
    // The next job says it again.
    m_form->DateTimePicker1->SetDate(EncodeDate(2027, 7, 1));
    m_form->Button1Click();
    QCOMPARE(notices.size(), 2);
}

void TestDayColumn::linesUnderTheHeaderStopAboveTheFirstRow_data()
{
    QTest::addColumn<QDate>("weekFirstDay");
    QTest::addColumn<int>("column");
    // What is under the column's header, top to bottom: "160 text", or "230 [bande]" for the
    // school band, followed by its text when it has one.
    QTest::addColumn<QStringList>("lines");

    // Zone B on holiday from 26 April to 12 May 2008; 1 May 2008 is also Ascension.
    const QDate thursday(2008, 5, 1);
    const QDate monday(2008, 5, 5);
    QTest::newRow("two holiday names: no room for the band nor the notes")
        << thursday << 0 << QStringList { "160 Fête du Travail", "230 Ascension" };
    QTest::newRow("the day after: the band with the holiday's name")
        << thursday << 1 << QStringList { "160 [bande] Vacances de printemps" };
    QTest::newRow("one holiday name and the band: no room for the note")
        << monday << 3 << QStringList { "160 Victoire 1945", "230 [bande]" };
    QTest::newRow("the band and three notes: the first says how many more")
        << monday << 0 << QStringList { "160 [bande] Vacances de printemps", "230 Achats (+2)" };
    QTest::newRow("three notes: the second says how many more")
        << QDate(2008, 5, 12) << 1 << QStringList { "160 Achats", "230 Bilan (+1)" };
}

// The public holiday's names, the school band and the calendar's day notes stack under the
// header without reaching the first hour row: what does not fit is left out, the latest first.
void TestDayColumn::linesUnderTheHeaderStopAboveTheFirstRow()
{
    QFETCH(QDate, weekFirstDay);
    QFETCH(int, column);
    QFETCH(QStringList, lines);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cabinet.ics"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//FR\r\n");
    // Free day events, which leave their day open: on 1, 5, 8 and 13 May 2008.
    const QList<QPair<QByteArray, QByteArray>> events
        = { { "20080501", "Pont" }, { "20080505", "Achats" }, { "20080505", "Bilan" },
              { "20080505", "Comptes" }, { "20080508", "Anniversaire" }, { "20080513", "Achats" },
              { "20080513", "Bilan" }, { "20080513", "Comptes" } };
    for (qsizetype i = 0; i < events.size(); ++i)
        file.write("BEGIN:VEVENT\r\nUID:" + QByteArray::number(i)
            + "@t\r\nDTSTAMP:20080101T000000Z\r\nDTSTART;VALUE=DATE:" + events[i].first
            + "\r\nSUMMARY:" + events[i].second + "\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n");
    file.write("END:VCALENDAR\r\n");
    file.close();

    m_form->HolidayNames = true;
    m_form->SchoolZone = TSchoolZone::B;
    TForm1Access::SetSchoolHolidays(*m_form,
        "B,Vacances de printemps,2008-04-26,2008-05-13\n"
        "B,Vacances d'été,2008-07-05,\n");
    m_form->Calendars = QStringList { path };
    m_form->DateTimePicker1->SetDate(encoded(weekFirstDay));
    auto printer = std::make_unique<RecordingPrinter>(4961, 7016);
    m_printer = printer.get();
    SetPrinter(std::move(printer));
    m_form->OnSheetNotice = [](const QString &notice) { QFAIL(qPrintable(notice)); };
    m_form->Button1Click();

    // What the column writes and shades right of its hour labels, from under its header down
    // to its first hour line; the first hour row's label is at 300 under the header.
    const int page = column < 4 ? 1 : 2;
    const int left = 125 + 1150 * (column % 4);
    const int headerTop = 200;
    QStringList under;
    for (const Call &c : m_printer->Calls()) {
        if (c.page != page || c.op == RecordingPrinter::LineOp || c.x1 <= left
            || c.x1 >= left + 1150 || c.y1 <= headerTop || c.y1 > headerTop + 340)
            continue;
        if (c.op == RecordingPrinter::FillRectOp) {
            QCOMPARE(c.brush.Color, SchoolBand);
            QVERIFY2(c.y2 <= headerTop + 300 - 10, qPrintable(drawn(c)));
            under << QStringLiteral("%1 [bande]").arg(c.y1 - headerTop);
        } else if (c.op == RecordingPrinter::TextOutOp) {
            // A line of 7 points is 70 high: it ends above the first row.
            QVERIFY2(c.font.Size == 7 && c.y1 + 70 <= headerTop + 300, qPrintable(drawn(c)));
            const QString top = QString::number(c.y1 - headerTop) + u' ';
            if (!under.isEmpty() && under.last() == top + QStringLiteral("[bande]"))
                under.last() += u' ' + c.text;
            else
                under << top + c.text;
        } else {
            QFAIL(qPrintable(drawn(c)));
        }
    }
    QCOMPARE(under, lines);
}

void TestDayColumn::calendarBlocksCoverTheirRows_data()
{
    // The office's Monday, "opening/breaks"; empty: the plain hours from 8.
    QTest::addColumn<QString>("office");
    QTest::addColumn<int>("slot");
    // "EVENT from TOP to BOTTOM": where the block's top and bottom are, at the row labelled with
    // a time, or "end", the column's bottom; "+a/b": that far into the row; "+20px": that much
    // lower.
    QTest::addColumn<QString>("placement");

    QTest::newRow("plain, 20 min: on the rows 9:20 and 9:40")
        << "" << 20 << "9:20-10:00 from 9:20 to 10:00";
    QTest::newRow("plain, 15 min: the first row") << "" << 15 << "8:00-8:15 from 8:00 to 8:15";
    QTest::newRow("plain, 30 min: the last row, down to the column's bottom")
        << "" << 30 << "19:30-20:00 from 19:30 to end";
    QTest::newRow("plain, 20 min: from half a row to half a row")
        << "" << 20 << "10:10-10:30 from 10:00+1/2 to 10:20+1/2";
    QTest::newRow("plain, across the first hour: from the first row")
        << "" << 20 << "7:00-8:40 from 8:00 to 8:40";
    QTest::newRow("plain, before the first hour: thin at the top")
        << "" << 20 << "6:00-7:00 from 8:00 to 8:00+20px";
    QTest::newRow("plain, after the last hour: thin at the bottom")
        << "" << 20 << "21:00-22:00 from end-20px to end";
    QTest::newRow("plain with breaks: the plain rows")
        << "/lun=12:30-14:00" << 20 << "12:40-14:00 from 12:40 to 14:00";
    QTest::newRow("opening 8:30, 20 min: from the first row to half-way into the second")
        << "lun=8:30-12:00" << 20 << "8:30-9:00 from 8:30 to 8:50+1/2";
    QTest::newRow("opening 8:30, 20 min: on the rows 9:10 and 9:30")
        << "lun=8:30-12:00" << 20 << "9:10-9:50 from 9:10 to 9:50";
    QTest::newRow("opening 8:30, 45 min: into the short last row")
        << "lun=8:30-12:30" << 45 << "12:00-12:20 from 11:30+2/3 to 12:15+1/3";
    QTest::newRow("opening 8:30, 30 min: to the closing")
        << "lun=8:30-12:30" << 30 << "12:00-12:30 from 12:00 to end";
    QTest::newRow("a long day with its lunch, 15 min: in the break")
        << "lun=8-19/lun=12:30-14:00" << 15 << "13:00-14:00 from 13:00 to 14:00";
    QTest::newRow("opening 9, 15 min: an event before it, thin at the top")
        << "lun=9-12" << 15 << "7:00-8:00 from 9:00 to 9:00+20px";
    QTest::newRow("closing 12, 15 min: an event past it, down to the bottom")
        << "lun=9-12" << 15 << "11:50-13:00 from 11:45+1/3 to end";
    QTest::newRow("opening 14, 20 min: an event across the opening")
        << "lun=14-18" << 20 << "13:00-14:40 from 14:00 to 14:40";
    QTest::newRow("an event without length: thin on its row")
        << "lun=9-12" << 15 << "10:00-10:00 from 10:00 to 10:00+20px";
    QTest::newRow("evening to midnight, 30 min")
        << "lun=20-24" << 30 << "23:30-24:00 from 23:30 to end";
}

// A timed event of the calendar is shaded over exactly the rows it covers, as their labels
// read: from the row holding its start, at its fraction of that row, to the row holding its
// end; an event outside the rows is a thin block at the column's edge.
void TestDayColumn::calendarBlocksCoverTheirRows()
{
    QFETCH(QString, office);
    QFETCH(int, slot);
    QFETCH(QString, placement);

    const QStringList words = placement.split(u' ');
    QCOMPARE(words.size(), 5);
    const QString top = words[2];
    const QString bottom = words[4];
    m_form->OfficeWeek
        = officeWeek(office.section(u'/', 0, 0), office.section(u'/', 1, 1), QString());
    TCalendarWeek week;
    week[0].blocks << eventOf(words[0]);
    TForm1Access::SetCalendarWeek(*m_form, QDate(2004, 1, 5), week);
    open(4961, 7016, slot);
    const int columnBottom = draw(125, 200);

    // The plain sheet's blocks sit between its rows' lines; the office's on the column's scale,
    // where its rows begin.
    const DrawnRows rows = readRows(texts().mid(1), lines());
    QCOMPARE(rows.times.size(), lines().size());
    const QList<int> &ys = office.isEmpty() ? rows.lines : rows.tops;
    QList<Call> blocks;
    for (const Call &c : bands()) {
        if (c.brush.Color == CalendarBlock)
            blocks << c;
    }
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(QRect(QPoint(blocks[0].x1, blocks[0].y1), QPoint(blocks[0].x2, blocks[0].y2)),
        QRect(QPoint(225, placeOf(rows, ys, columnBottom, top)),
            QPoint(1225, placeOf(rows, ys, columnBottom, bottom))));
}

void TestDayColumn::blocksStayInSightInShadedHours_data()
{
    QTest::addColumn<QString>("office"); // as in calendarBlocksCoverTheirRows
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("event");

    QTest::newRow("plain lunch hours") << "" << 20 << "12:20-13:40";
    QTest::newRow("a break of the office's week")
        << "lun=8-19/lun=12:30-14:00" << 15 << "13:00-13:45";
    QTest::newRow("across the break's start") << "lun=8-19/lun=12:30-14:00" << 15 << "12:00-13:00";
}

// An event in a break or the lunch hours is drawn over their shading, and the lines of the rows
// it covers over it, as everywhere else in the column.
void TestDayColumn::blocksStayInSightInShadedHours()
{
    QFETCH(QString, office);
    QFETCH(int, slot);
    QFETCH(QString, event);

    m_form->OfficeWeek
        = officeWeek(office.section(u'/', 0, 0), office.section(u'/', 1, 1), QString());
    TCalendarWeek week;
    week[0].blocks << eventOf(event);
    TForm1Access::SetCalendarWeek(*m_form, QDate(2004, 1, 5), week);
    open(4961, 7016, slot);
    draw(125, 200);

    const QList<Call> &calls = m_printer->Calls();
    qsizetype block = -1;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        if (calls[i].op == RecordingPrinter::FillRectOp && calls[i].brush.Color == CalendarBlock)
            block = i;
    }
    QVERIFY(block >= 0);
    const QRect area(
        QPoint(calls[block].x1, calls[block].y1), QPoint(calls[block].x2 - 1, calls[block].y2 - 1));
    int shadingUnder = 0;
    int linesOver = 0;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const Call &c = calls[i];
        if (c.op == RecordingPrinter::FillRectOp && c.brush.Color == Silver
            && QRect(QPoint(c.x1, c.y1), QPoint(c.x2 - 1, c.y2 - 1)).intersects(area)) {
            QVERIFY2(i < block, qPrintable(drawn(c)));
            ++shadingUnder;
        }
        if (c.op == RecordingPrinter::LineOp && c.y1 >= area.top() && c.y1 <= area.bottom()) {
            QVERIFY2(i > block, qPrintable(drawn(c)));
            ++linesOver;
        }
    }
    QVERIFY(shadingUnder > 0);
    QVERIFY(linesOver > 1);
}

void TestDayColumn::overlappingEventsShareTheColumn_data()
{
    QTest::addColumn<QStringList>("events"); // "H:MM-H:MM Summary", in the calendar's order
    // What is written over the blocks, "lane/lanes text", in any order.
    QTest::addColumn<QStringList>("written");

    QTest::newRow("apart: the whole width each") << QStringList { "9:00-10:00 Dupont",
        "11:00-12:00 Martin" } << QStringList { "1/1 Dupont", "1/1 Martin" };
    QTest::newRow("two at 10:00: both titled, side by side") << QStringList { "10:00-10:20 Dupont",
        "10:00-10:20 Martin" } << QStringList { "1/2 Dupont", "2/2 Martin" };
    QTest::newRow("a short one within a long one") << QStringList { "9:00-10:00 Long",
        "9:20-9:40 Court" } << QStringList { "1/2 Long", "2/2 Court" };
    QTest::newRow("three at once: three lanes")
        << QStringList { "9:00-10:00 Alpha", "9:00-10:00 Bravo", "9:20-9:40 Charlie" }
        << QStringList { "1/3 Alpha", "2/3 Bravo", "3/3 Charlie" };
    QTest::newRow("four at once: two lanes and a count") << QStringList {
        "9:00-10:00 Alpha", "9:00-10:00 Bravo", "9:00-10:00 Charlie", "9:00-10:00 Delta"
    } << QStringList { "1/3 Alpha", "2/3 Bravo", "3/3 +2" };
    QTest::newRow("alone in the last lane, an event keeps its title")
        << QStringList { "9:00-12:00 Alpha", "9:00-12:00 Bravo", "9:00-9:20 Charlie",
               "9:00-9:20 Delta", "11:00-11:20 Echo" }
        << QStringList { "1/3 Alpha", "2/3 Bravo", "3/3 +2", "3/3 Echo" };
    QTest::newRow("a lane left is taken again")
        << QStringList { "9:00-9:20 Alpha", "9:00-10:00 Bravo", "9:20-9:40 Charlie" }
        << QStringList { "1/2 Alpha", "2/2 Bravo", "1/2 Charlie" };
    QTest::newRow("lanes end with the events that overlap")
        << QStringList { "9:00-10:00 Alpha", "9:00-10:00 Bravo", "11:00-11:20 Charlie" }
        << QStringList { "1/2 Alpha", "2/2 Bravo", "1/1 Charlie" };
    QTest::newRow("one too short for its title")
        << QStringList { "9:00-10:00 Long", "9:00-9:01 Rappel" } << QStringList { "1/2 Long" };
}

// Events that overlap share the column's width in lanes, each titled in its own; more than
// three at once leave the third lane to a count of those it holds. Every event keeps its block.
void TestDayColumn::overlappingEventsShareTheColumn()
{
    QFETCH(QStringList, events);
    QFETCH(QStringList, written);

    TCalendarWeek week;
    for (const QString &event : events) {
        TCalendarBlock block = eventOf(event.section(u' ', 0, 0));
        block.summary = event.section(u' ', 1);
        week[0].blocks << block;
    }
    TForm1Access::SetCalendarWeek(*m_form, QDate(2004, 1, 5), week);
    open(4961, 7016, 20);
    draw(125, 200);

    // A lane of n spans a nth of the 1000 pixels from 225; its text starts 20 in.
    QStringList titles;
    for (const Call &c : texts()) {
        if (!c.within)
            continue;
        const int width = c.x2 - (c.x1 - 20);
        titles << QStringLiteral("%1/%2 %3")
                      .arg((c.x1 - 20 - 225 + width / 2) / width + 1)
                      .arg((1000 + width / 2) / width)
                      .arg(c.text);
    }
    titles.sort();
    written.sort();
    QCOMPARE(titles, written);
    qsizetype blocks = 0;
    for (const Call &c : bands()) {
        if (c.brush.Color != CalendarBlock)
            continue;
        ++blocks;
        QVERIFY2(c.x1 >= 225 && c.x2 <= 1225 && c.x2 - c.x1 >= 332, qPrintable(drawn(c)));
    }
    QCOMPARE(blocks, events.size());
}

void TestDayColumn::titlesClearOfTimeLabels_data()
{
    QTest::addColumn<QString>("event"); // on an office's Monday from 8:30, 20-minute rows
    QTest::addColumn<int>("titleLeft");

    // A label with its minutes ends 235 right of the column's left edge, 125.
    QTest::newRow("on the 8:30 row: after its label") << "8:30-8:50" << 125 + 235 + 20;
    QTest::newRow("on a row of minutes: at the block's start") << "8:50-9:10" << 225 + 20;
    QTest::newRow("above the 9:10 row, its title beside that label") << "9:00-9:20" << 380;
    QTest::newRow("well inside a row") << "9:30-9:50" << 245;
}

// A row's label with its minutes is written on white over what it reaches: a block's title next
// to it starts after it rather than under it.
void TestDayColumn::titlesClearOfTimeLabels()
{
    QFETCH(QString, event);
    QFETCH(int, titleLeft);

    m_form->OfficeWeek = officeWeek(QStringLiteral("lun=8:30-18:30"), QString(), QString());
    TCalendarWeek week;
    TCalendarBlock block = eventOf(event);
    block.summary = QStringLiteral("Premier patient");
    week[0].blocks << block;
    TForm1Access::SetCalendarWeek(*m_form, QDate(2004, 1, 5), week);
    open(4961, 7016, 20);
    draw(125, 200);

    QList<Call> titles;
    for (const Call &c : texts()) {
        if (c.within)
            titles << c;
    }
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles[0].x1, titleLeft);
    QCOMPARE(titles[0].x2, 1225);
}

void TestDayColumn::hundredsOfEventsStayInTheColumn_data()
{
    QTest::addColumn<QString>("opening");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("events");
    QTest::addColumn<bool>("oneHour"); // all from 9:00 to 10:00, else spread over the day
    QTest::addColumn<QString>("count"); // the last lane's count, if one is expected

    QTest::newRow("plain, 20 min") << "" << 20 << 500 << false << "";
    QTest::newRow("opening 8:30-12:30, 15 min") << "lun=8:30-12:30" << 15 << 500 << false << "";
    QTest::newRow("opening 13:30-19, 20 min") << "lun=13:30-19" << 20 << 500 << false << "";
    QTest::newRow("one row an hour, 7-9") << "lun=7-9" << 60 << 500 << false << "";
    QTest::newRow("10,000 in one hour, plain") << "" << 20 << 10000 << true << "+9998";
    QTest::newRow("10,000 in one hour, from 8:30")
        << "lun=8:30-18:30" << 20 << 10000 << true << "+9998";
}

// However many events a day has, and wherever they fall in it, every one is drawn, and every
// one inside the column's body; those past the lanes are counted.
void TestDayColumn::hundredsOfEventsStayInTheColumn()
{
    QFETCH(QString, opening);
    QFETCH(int, slot);
    QFETCH(int, events);
    QFETCH(bool, oneHour);
    QFETCH(QString, count);

    m_form->OfficeWeek = officeWeek(opening, QString(), QString());
    TCalendarWeek week;
    // Spread over the whole day, from zero length to several hours, with the day's ends.
    for (int i = 0; i < events; ++i) {
        const int start = oneHour ? 9 * 60 : (i * 397) % 1441;
        const int end = oneHour ? 10 * 60 : std::min(1440, start + (i * 53) % 400);
        week[0].blocks << TCalendarBlock { start, end, QStringLiteral("Rendez-vous %1").arg(i) };
    }
    TForm1Access::SetCalendarWeek(*m_form, QDate(2004, 1, 5), week);
    open(4961, 7016, slot);
    const int columnBottom = draw(125, 200);
    int columnTop = columnBottom;
    for (const Call &c : texts().mid(1)) {
        if (!c.within)
            columnTop = std::min(columnTop, c.y1);
    }

    int drawn = 0;
    for (const Call &c : bands()) {
        if (c.brush.Color != CalendarBlock)
            continue;
        ++drawn;
        QVERIFY2(
            c.x1 >= 225 && c.x2 <= 1225 && c.y1 >= columnTop && c.y2 <= columnBottom && c.y1 < c.y2,
            qPrintable(::drawn(c)));
    }
    QCOMPARE(drawn, events);
    QStringList counts;
    for (const Call &c : texts()) {
        if (!c.within)
            continue;
        QVERIFY2(c.x1 >= 225 && c.x2 <= 1225 && c.y1 >= columnTop && c.y1 < columnBottom,
            qPrintable(::drawn(c)));
        if (c.text.startsWith(u'+'))
            counts << c.text;
    }
    if (!count.isEmpty())
        QCOMPARE(counts, QStringList { count });
}

void TestDayColumn::officeCalendar_data()
{
    QTest::addColumn<QByteArray>("events"); // VEVENT lines; null: no file at all
    QTest::addColumn<QStringList>("texts"); // written beyond the plain sheet's
    QTest::addColumn<QList<QRect>>("blocks");
    QTest::addColumn<int>("notices");

    const QByteArray meeting = "BEGIN:VEVENT\r\nUID:1@t\r\nDTSTAMP:20260101T000000Z\r\n"
                               "DTSTART:20261015T100000\r\nDTEND:20261015T113000\r\n"
                               "RRULE:FREQ=WEEKLY;BYDAY=TH\r\nSUMMARY:Réunion d'équipe\r\n"
                               "END:VEVENT\r\n";
    const QByteArray training = "BEGIN:VEVENT\r\nUID:2@t\r\nDTSTAMP:20260101T000000Z\r\n"
                                "DTSTART;VALUE=DATE:20261020\r\nDTEND;VALUE=DATE:20261021\r\n"
                                "SUMMARY:Formation\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n";
    const QByteArray leave = "BEGIN:VEVENT\r\nUID:4@t\r\nDTSTAMP:20260101T000000Z\r\n"
                             "DTSTART;VALUE=DATE:20261019\r\nDTEND;VALUE=DATE:20261020\r\n"
                             "SUMMARY:Congés annuels\r\nEND:VEVENT\r\n";
    const QByteArray early = "BEGIN:VEVENT\r\nUID:3@t\r\nDTSTAMP:20260101T000000Z\r\n"
                             "DTSTART:20261019T060000\r\nDTEND:20261019T070000\r\n"
                             "SUMMARY:Livraison\r\nEND:VEVENT\r\n";
    // Thursday is the fourth column, from 125 + 3 x 1150; 10:00 to 11:30 of a column from 8:00
    // whose lines start 40 under the rows, 167 a slot.
    QTest::newRow("a weekly meeting")
        << meeting << QStringList { "Réunion d'équipe" }
        << QList<QRect> { QRect(QPoint(3675, 1542), QPoint(4675, 2293)) } << 0;
    QTest::newRow("a day's event under its header")
        << training << QStringList { "Formation" } << QList<QRect> {} << 0;
    // Before the column's first hour: a thin block at its top, its name not written.
    QTest::newRow("an event before the first hour")
        << early << QStringList {} << QList<QRect> { QRect(QPoint(225, 540), QPoint(1225, 560)) }
        << 0;
    // Busy by default: the day's column is closed, its timed events with it.
    QTest::newRow("a closure closes its day")
        << leave + early << QStringList { "Congés annuels", "Fermé" } << QList<QRect> {} << 0;
    QTest::newRow("a missing file") << QByteArray() << QStringList {} << QList<QRect> {} << 1;
}

// The office's calendar adds its events to the week; a file that cannot be read adds nothing
// but a notice.
void TestDayColumn::officeCalendar()
{
    QFETCH(QByteArray, events);
    QFETCH(QStringList, texts);
    QFETCH(QList<QRect>, blocks);
    QFETCH(int, notices);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cabinet.ics"));
    if (!events.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//FR\r\n" + events
            + "END:VCALENDAR\r\n");
    }
    auto print = [this](const QString &calendar) {
        m_form->Calendars = calendar.isEmpty() ? QStringList() : QStringList { calendar };
        m_form->DateTimePicker1->SetDate(EncodeDate(2026, 10, 19));
        auto printer = std::make_unique<RecordingPrinter>(4961, 7016);
        m_printer = printer.get();
        SetPrinter(std::move(printer));
        m_form->Button1Click();
        return m_printer->Calls();
    };
    QStringList said;
    m_form->OnSheetNotice = [&said](const QString &notice) { said << notice; };
    QStringList plainTexts;
    for (const Call &c : print(QString())) {
        if (c.op == RecordingPrinter::TextOutOp)
            plainTexts << c.text;
    }
    QStringList added;
    QList<QRect> shaded;
    for (const Call &c : print(path)) {
        if (c.op == RecordingPrinter::TextOutOp && !plainTexts.removeOne(c.text))
            added << c.text;
        if (c.op == RecordingPrinter::FillRectOp && c.brush.Color == QColor(235, 235, 235))
            shaded << QRect(QPoint(c.x1, c.y1), QPoint(c.x2, c.y2));
    }
    QCOMPARE(added, texts);
    QCOMPARE(shaded, blocks);
    QCOMPARE(said.size(), notices);
}

QTEST_MAIN(TestDayColumn)
#include "tst_daycolumn.moc"
