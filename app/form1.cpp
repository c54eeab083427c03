// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"

#include "announcement.h"
#include "application.h"
#include "calendarreader.h"
#include "exceptions.h"
#include "helpdocument.h"
#include "helpwindow.h"
#include "officesettingsfile.h"
#include "printer.h"
#include "readablecolor.h"
#include "regional.h"
#include "sysutils.h"

#include <QFileInfo>
#include <QFont>
#include <QLineEdit>
#include <QPointer>

namespace {

QFont windowFont()
{
    QFont font(InstalledFamily(QStringLiteral("Microsoft Sans Serif")));
    font.setPointSizeF(8.25); // 11 pixels at 96 dpi
    // Its Linux stand-in is a little wider; narrowed, the captions keep the design's widths.
    font.setStretch(95);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont letterFont()
{
    QFont font(InstalledFamily(QStringLiteral("MS Sans Serif")));
    font.setPointSize(12); // 16 pixels at 96 dpi
    font.setBold(true);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

TForm1::TForm1(QWidget *parent) : TForm(parent)
{
    SetCaption(QStringLiteral("Tempadix (version 2.01)"));
    SetFormFont(windowFont());
    SetClientSize(351, 234);

    auto label = [this](int left, int top, int width, int height, const QString &caption) {
        auto *l = new TLabel(this);
        Place(l, left, top, width, height);
        l->SetCaption(caption);
        return l;
    };
    auto spin = [this](int left) {
        auto *s = new TSpinEdit(this);
        Place(s, left, 136, 41, 22);
        s->MinValue = 0;
        s->MaxValue = 12;
        s->SetValue(8);
        return s;
    };

    // Creation order is the design's; the tab order is set below. The letters after "&" (Alt+D,
    // Alt+U, Alt+H, Alt+I, Alt+A) reach the controls from the keyboard; R stays free.
    Label1 = label(8, 8, 126, 13, QStringLiteral("&Date de début du planning"));
    Label2 = label(232, 8, 113, 13, QStringLiteral("D&urée rendez-vous (mn)"));
    Label3 = label(152, 216, 188, 13, QStringLiteral("© 2026 L'équipe Tempadix"));
    Label4
        = label(8, 88, 221, 13, QStringLiteral("&Heure de début du planning pour chaque jour :"));
    // What the window is busy with, shown only while a print waits for the office's calendar.
    m_status = label(8, 216, 140, 13, QString());
    m_status->hide();
    const QFont letters = ScaledFont(letterFont());
    const int letterWidths[7] = { 11, 15, 15, 10, 13, 13, 14 };
    const char *initials = "LMMJVSD";
    TLabel **letterLabels[7] = { &Label5, &Label6, &Label7, &Label8, &Label9, &Label10, &Label11 };
    for (int i = 0; i < 7; ++i) {
        auto *l = new TLabel(this);
        l->setFont(letters);
        KeepReadableTextColor(l, Qt::red);
        Place(l, 24 + 48 * i, 112, letterWidths[i], 20);
        l->SetCaption(QString(QChar::fromLatin1(initials[i])));
        *letterLabels[i] = l;
    }

    DateTimePicker1 = new TDateTimePicker(this);
    Place(DateTimePicker1, 8, 32, 186, 21);
    DateTimePicker1->SetDate(EncodeDate(2003, 1, 2));

    ComboBox1 = new TComboBox(this);
    Place(ComboBox1, 296, 32, 41, 21);
    ComboBox1->addItems({ QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("30") });
    ComboBox1->SetText(QStringLiteral("20"));

    Button1 = new TButton(this);
    Place(Button1, 224, 176, 75, 25);
    Button1->setText(QStringLiteral("&Imprimer"));

    Button2 = new TButton(this);
    Place(Button2, 40, 176, 75, 25);
    Button2->setText(QStringLiteral("&Aide"));

    SpinEdit1 = spin(8);
    SpinEdit2 = spin(56);
    SpinEdit3 = spin(104);
    SpinEdit4 = spin(152);
    SpinEdit5 = spin(200);
    SpinEdit6 = spin(248);
    SpinEdit7 = spin(296);

    QWidget *tabOrder[] = { DateTimePicker1, ComboBox1, SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4,
        SpinEdit5, SpinEdit6, SpinEdit7, Button1, Button2 };
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // Labels take no focus; the buttons take it on a click, so that a spin edit being left
    // is clamped before the print job reads it.
    Button1->setFocusPolicy(Qt::StrongFocus);
    Button2->setFocusPolicy(Qt::StrongFocus);

    // The captions name their controls for the keyboard and for screen readers.
    Label1->SetFocusControl(DateTimePicker1);
    Label2->SetFocusControl(ComboBox1);
    Label4->SetFocusControl(SpinEdit1);
    DateTimePicker1->setAccessibleName(QStringLiteral("Date de début du planning"));
    ComboBox1->setAccessibleName(QStringLiteral("Durée rendez-vous (mn)"));
    // The focus is in its text field, which screen readers name on its own.
    ComboBox1->lineEdit()->setAccessibleName(ComboBox1->accessibleName());
    NameHourBoxes();

    OnShow = [this] { FormShow(); };
    OnClose = [this] { FormClose(); };
    // Alt+I presses the button without moving the focus; the print job needs it moved, as a
    // click moves it, so that a spin edit being left is clamped first.
    Button1->OnClick = [this] {
        Button1->setFocus(Qt::ShortcutFocusReason);
        PrintAndAnnounce();
    };
    Button2->OnClick = [this] { Button2Click(); };
    DateTimePicker1->OnCloseUp = [this] { DateTimePicker1CloseUp(); };
    // The calendar reds the days the sheet reds: Sundays, and the holidays of the zone in force.
    DateTimePicker1->IsRedDay = [this](const QDate &day) { return IsHolidayOfItsYear(day, Zone); };
    // Typed, stepped or wheeled, a new first day relabels the days at once: stale letters had
    // people set the hours of the wrong days.
    // A print job walks the picker through the week; relabelling at each of its days would only
    // flood screen readers with renamed controls, and drown what is said when the job is done.
    DateTimePicker1->OnChange = [this] {
        if (!Printer().Printing())
            UpdateDayLetters();
    };
    const std::array<TSpinEdit *, 7> hours = HourBoxes();
    for (size_t n = 0; n < 7; ++n)
        hours[n]->OnChange = [this, n] {
            if (!m_presettingHours)
                m_hourSetByHand[n] = true;
        };
    CreateCommands();
}

TForm1::~TForm1()
{
    // A job waiting for the calendar dies with the window; the reader lets its thread go.
    CancelCalendarWait(false);
    m_calendarReader.reset();
    // The boxes outlive this part of the window while it is taken down, and a box that loses
    // the focus then may still change its text.
    for (TSpinEdit *box : HourBoxes())
        box->OnChange = nullptr;
    DateTimePicker1->OnChange = nullptr;
}

void TForm1::FormShow()
{
    DateTimePicker1->SetDate(PresetDate ? *PresetDate : Date());
    UpdateDayLetters();
}

void TForm1::DateTimePicker1CloseUp()
{
    UpdateDayLetters();
}

void TForm1::FormClose()
{
    // The answer may come before the quit request is taken: no job starts on a closing window.
    CancelCalendarWait(false);
    Application()->Terminate();
}

void TForm1::Button2Click()
{
    // The desktop may take the request and then fail to start its program: the help shows
    // here all the same.
    QPointer<TForm1> self(this);
    if (!OpenHelpDocument(Application()->ExeName(), [self] {
            if (self)
                ShowHelpWindow(self);
        }))
        ShowHelpWindow(this);
}

void TForm1::UpdateDayLetters()
{
    // Day N of the planning gets the initial of its own weekday: the cycle Monday to Sunday
    // started at the first day's weekday.
    static const char initials[] = "DLMMJVS"; // by DayOfWeek - 1, Sunday first
    const int first = DayOfWeek(DateTimePicker1->DateTime()) - 1;
    TLabel *letters[7] = { Label5, Label6, Label7, Label8, Label9, Label10, Label11 };
    const TDateTime firstDay = DateTimePicker1->DateTime();
    for (int n = 0; n < 7; ++n) {
        letters[n]->SetCaption(QString(QChar::fromLatin1(initials[(first + n) % 7])));
        // A screen reader says the day a letter stands for, not the letter.
        letters[n]->setAccessibleName(FormatDateTime(QStringLiteral("dddd"), firstDay + n));
    }
    NameHourBoxes();
    PresetHourBoxes(false);
}

void TForm1::PresetHourBoxes(bool all)
{
    // A print job reads each box while it walks the picker through the week.
    if (Printer().Printing())
        return;
    const std::array<TSpinEdit *, 7> hours = HourBoxes();
    const TDateTime firstDay = DateTimePicker1->DateTime();
    m_presettingHours = true;
    for (size_t n = 0; n < 7; ++n) {
        if (all)
            m_hourSetByHand[n] = false;
        if (m_hourSetByHand[n])
            continue;
        // Monday first, as the settings count the weekdays.
        const size_t weekday = size_t((DayOfWeek(firstDay + int(n)) + 5) % 7);
        const auto &opening = OfficeWeek[weekday].opening;
        const int hour = opening ? opening->from / 60 : WeekdayHours[weekday];
        // Only a real change: an unchanged text keeps the user's cursor and selection.
        if (hours[n]->Text() != IntToStr(hour))
            hours[n]->SetValue(hour);
    }
    m_presettingHours = false;
}

void TForm1::NameHourBoxes()
{
    // Seven boxes alike: only their names tell a screen reader's user which day each one sets.
    const std::array<TSpinEdit *, 7> hours = HourBoxes();
    const TDateTime firstDay = DateTimePicker1->DateTime();
    for (size_t n = 0; n < 7; ++n)
        hours[n]->setAccessibleName(QStringLiteral("Heure de début, ")
            + FormatDateTime(QStringLiteral("dddd d mmmm"), firstDay + int(n)));
}

void TForm1::PrintAndAnnounce()
{
    AfterCalendarWeek(
        [this] {
            // The job moves the picker on a week: the week announced is the one that was
            // printed.
            const TDateTime firstDay = DateTimePicker1->DateTime();
            RunPrintJob();
            UpdateDayLetters();
            AnnounceAfterDialogs(this,
                QStringLiteral("Semaine du %1 envoyée à l'imprimante.")
                    .arg(FormatDateTime(QStringLiteral("dddd d mmmm yyyy"), firstDay)));
        },
        QStringLiteral("Impression annulée."));
}

void TForm1::RunPrintJob()
{
    try {
        Button1Click();
    } catch (const Exception &e) {
        // The job refuses a slot text it cannot read or lay out (not a number, negative, 0, 120
        // and more) before anything else it reads: such an error is the slot's. The message
        // stays the job's own; the focus goes back to the field once it is closed, so that a
        // keyboard or screen reader user is where the mend is made, and hears the field named.
        const bool slotRefused = !ParseSlot(ComboBox1->Text());
        if (!slotRefused
            || (!dynamic_cast<const EConvertError *>(&e) && !dynamic_cast<const EMathError *>(&e)))
            throw;
        Application()->ShowException(e);
        ComboBox1->setFocus(Qt::OtherFocusReason);
        ComboBox1->lineEdit()->selectAll();
        throw EAbort();
    }
}

void TForm1::AnnounceSaved(TDateTime firstDay, const QString &path)
{
    AnnounceAfterDialogs(this,
        QStringLiteral("Semaine du %1 enregistrée dans « %2 ».")
            .arg(FormatDateTime(QStringLiteral("dddd d mmmm yyyy"), firstDay),
                QFileInfo(path).fileName()));
}
