// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsdialog.h"

#include "announcement.h"
#include "application.h"
#include "calendarfield.h"
#include "controls.h"
#include "exceptions.h"
#include "spoolerprinter.h"
#include "sysutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Asks for its whole content: the dialog is as large as its fields need, until the screen bounds
// it and the fields scroll.
class FittingScrollArea : public QScrollArea {
public:
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        if (!widget())
            return QSize(frame, frame);
        // The form's hint leaves out the height its wrapped rows take. Asked at the width left
        // beside a scroll bar: once shown, a bar that the narrower rows would keep needed stays.
        QSize hint = widget()->sizeHint();
        if (widget()->hasHeightForWidth()) {
            const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
            hint.setHeight(std::max(hint.height(), widget()->heightForWidth(hint.width() - bar)));
        }
        return hint + QSize(frame, frame);
    }
};

// Said of every field the office's system file locks: the user knows whom to ask.
const QString kLockedNote = QStringLiteral("Réglé par le cabinet");

} // namespace

TSettingsDialog::TSettingsDialog(
    const TOfficeSettings &settings, QWidget *parent, const QStringList &locked)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Réglages — Tempadix"));

    m_slot = new QComboBox(this);
    m_slot->setEditable(true);
    m_slot->addItems({ QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("30") });
    m_slot->setValidator(new QIntValidator(MinSlotLength, MaxSlotLength, m_slot));
    m_slot->setAccessibleName(QStringLiteral("Durée d'un rendez-vous, en minutes"));

    // The office's week, a row per weekday. Its fields are created row by row, so that Tab
    // goes along a day before the next.
    auto *week = new QGridLayout;
    const QString headings[] = { QStringLiteral("Début"), QStringLiteral("Ouverture"),
        QStringLiteral("Fermeture"), QStringLiteral("Pauses"), QString() };
    for (int c = 0; c < 5; ++c)
        week->addWidget(new QLabel(headings[c], this), 0, c + 1);
    for (int i = 0; i < 7; ++i) {
        const QString day = WeekdayFrenchName(i);
        const QString title = day.left(1).toUpper() + day.mid(1);
        auto *label = new QLabel(title, this);
        m_hours[i] = new QSpinBox(this);
        m_hours[i]->setRange(0, 12);
        m_hours[i]->setAccessibleName(QStringLiteral("Heure de début du %1").arg(day));
        m_hours[i]->setToolTip(
            QStringLiteral("Première heure de la colonne du %1, sans heures d'ouverture").arg(day));
        auto time = [&](const QString &name, const QString &tip) {
            auto *edit = new QLineEdit(this);
            edit->setAccessibleName(name.arg(day));
            edit->setToolTip(tip);
            edit->setPlaceholderText(QStringLiteral("—"));
            edit->setMaxLength(8);
            return edit;
        };
        m_opens[i] = time(QStringLiteral("Ouverture du %1"),
            QStringLiteral("8:00 ou 8:30 ; vide : douze heures à partir de l'heure de début"));
        m_closes[i] = time(QStringLiteral("Fermeture du %1"), QStringLiteral("19:00 ou 18:30"));
        m_breaks[i] = new QLineEdit(this);
        m_breaks[i]->setAccessibleName(QStringLiteral("Pauses du %1").arg(day));
        m_closed[i] = new QCheckBox(QStringLiteral("Fermé"), this);
        m_closed[i]->setAccessibleName(QStringLiteral("Fermé le %1").arg(day));
        NameAfterLabel(label, m_hours[i]);
        week->addWidget(label, i + 1, 0);
        week->addWidget(m_hours[i], i + 1, 1);
        week->addWidget(m_opens[i], i + 1, 2);
        week->addWidget(m_closes[i], i + 1, 3);
        week->addWidget(m_breaks[i], i + 1, 4);
        week->addWidget(m_closed[i], i + 1, 5);
    }
    // A time needs five characters, the breaks the room of two ranges: the widths follow the
    // font, so that a large desktop font keeps them readable.
    const QFontMetrics metrics(font());
    const int margins = 4 * metrics.averageCharWidth();
    for (int i = 0; i < 7; ++i) {
        for (QLineEdit *time : { m_opens[i], m_closes[i] })
            time->setMaximumWidth(metrics.horizontalAdvance(QStringLiteral("00:00")) + margins);
        m_breaks[i]->setMinimumWidth(
            metrics.horizontalAdvance(QStringLiteral("12:00-13:00+16:00-16:30")) + margins);
    }
    week->setColumnStretch(4, 1);
    for (int i = 0; i < 7; ++i) {
        connect(m_closed[i], &QCheckBox::toggled, this, [this, i] { showDay(i); });
        for (QLineEdit *time : { m_opens[i], m_closes[i] })
            connect(time, &QLineEdit::textChanged, this, [this, i] { showDay(i); });
        connect(m_hours[i], &QSpinBox::valueChanged, this, [this, i] { showDay(i); });
    }

    m_zone = new QComboBox(this);
    m_zone->addItem(FrenchSpacing(QStringLiteral("Aucune : jours fériés nationaux seulement")),
        int(THolidayZone::None));
    for (THolidayZone zone : HolidayZones())
        m_zone->addItem(HolidayZoneTitle(zone), int(zone));

    // The zones' keys as data; -1 for none.
    m_schoolZone = new QComboBox(this);
    m_schoolZone->addItem(QStringLiteral("Aucune"), -1);
    for (TSchoolZone zone : SchoolZones())
        m_schoolZone->addItem(SchoolZoneTitle(zone), int(zone));

    m_holidayNames
        = new QCheckBox(QStringLiteral("&Noms des jours fériés sous l'en-tête des jours"), this);

    m_calendar = new TCalendarField(this);
    m_calendarDetails = new QComboBox(this);
    m_calendarDetails->addItem(
        QStringLiteral("Titres des rendez-vous"), int(TCalendarDetails::Titles));
    m_calendarDetails->addItem(
        FrenchSpacing(QStringLiteral("« Occupé » seulement, sans les titres")),
        int(TCalendarDetails::BusyOnly));
    connect(m_calendar, &TCalendarField::CalendarsChanged, this, [this] {
        m_calendarDetails->setEnabled(
            !isLocked(m_calendarDetails) && !m_calendar->Calendars().isEmpty());
    });

    m_weekNumbers = new QComboBox(this);
    m_weekNumbers->addItem(FrenchSpacing(QStringLiteral(
                               "Tempadix (par défaut) : la semaine 1 est celle du 2 janvier")),
        int(TWeekNumbering::Tempadix));
    m_weekNumbers->addItem(FrenchSpacing(QStringLiteral(
                               "ISO 8601 : la semaine 1 est celle du premier jeudi de l'année")),
        int(TWeekNumbering::Iso));

    m_printer = new QComboBox(this);
    m_printerNote = new QLabel(this);
    m_printerNote->setObjectName(QStringLiteral("printerNote"));
    m_printerNote->setWordWrap(true);
    m_printerNote->setTextFormat(Qt::PlainText);
    m_printerNote->setAlignment(Qt::AlignLeft | Qt::AlignTop); // just under the printer's box
    // Room for two lines: the dialog keeps its size when a short outcome of the listing comes.
    m_printerNote->setMinimumHeight(2 * m_printerNote->fontMetrics().lineSpacing());
    // Three states: a queue may default to two sides, so one side has to be asked for too.
    m_duplex = new QCheckBox(this);
    m_duplex->setTristate(true);
    connect(m_duplex, &QAbstractButton::clicked, this, [this] { showDuplexChoice(); });

    // Under the fields but outside their scrolling: a refusal is in sight whatever is scrolled.
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("refusal"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->hide();

    auto *form = new QFormLayout;
    auto row = [&](const QString &text, QWidget *field, QLayout *layout = nullptr) {
        auto *label = new QLabel(FrenchSpacing(text), this);
        NameAfterLabel(label, field);
        if (layout)
            form->addRow(label, layout);
        else
            form->addRow(label, field);
    };
    row(QStringLiteral("&Durée d'un rendez-vous (mn) :"), m_slot);
    row(QStringLiteral("Semaine du &cabinet :"), m_hours[0], week);
    row(QStringLiteral("&Zone des jours fériés :"), m_zone);
    form->addRow(QString(), m_holidayNames);
    row(QStringLiteral("Zone des v&acances scolaires :"), m_schoolZone);
    {
        auto *label = new QLabel(FrenchSpacing(QStringLiteral("Ca&lendriers du cabinet :")), this);
        NameAfterLabel(label, m_calendar->List());
        form->addRow(label, m_calendar);
    }
    row(QStringLiteral("Dé&tail du calendrier :"), m_calendarDetails);
    row(QStringLiteral("Numéros de &semaine :"), m_weekNumbers);
    row(QStringLiteral("&Imprimante :"), m_printer);
    form->addRow(QString(), m_printerNote);
    form->addRow(QString(), m_duplex);

    // In the window from the start: Enregistrer becomes its default button (Enter), whatever
    // button comes first in the chain.
    auto *buttons = new QDialogButtonBox(this);
    m_buttons = buttons;
    QPushButton *save
        = buttons->addButton(QStringLiteral("&Enregistrer"), QDialogButtonBox::AcceptRole);
    save->setDefault(true);
    buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    QPushButton *reset = buttons->addButton(
        QStringLiteral("&Rétablir les réglages d'origine"), QDialogButtonBox::ResetRole);
    connect(buttons, &QDialogButtonBox::accepted, this,
        [this] { RunHandler([this] { this->save(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, [this] { RunHandler([this] { this->reset(); }); });

    // With a large font the rows would run off the screen: long ones put their field under
    // their caption, and what is still too big scrolls while the buttons stay in view.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    for (QComboBox *list : { m_zone, m_calendarDetails, m_weekNumbers, m_printer }) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(24);
    }
    // Turning the wheel to scroll the window must not change a list or an hour it passes over.
    for (QWidget *field : std::initializer_list<QWidget *> {
             m_slot, m_zone, m_schoolZone, m_calendarDetails, m_weekNumbers, m_printer })
        WheelOnlyWhenFocused(field);
    for (QSpinBox *hour : m_hours)
        WheelOnlyWhenFocused(hour);
    connect(m_slot, &QComboBox::currentTextChanged, this, [this] { mended(m_slot); });
    for (int i = 0; i < 7; ++i) {
        connect(m_hours[i], &QSpinBox::valueChanged, this, [this, i] { mended(m_hours[i]); });
        for (QLineEdit *edit : { m_opens[i], m_closes[i], m_breaks[i] })
            connect(edit, &QLineEdit::textChanged, this, [this, edit] { mended(edit); });
        connect(m_closed[i], &QCheckBox::toggled, this, [this, i] { mended(m_closed[i]); });
    }
    // Screen readers do not speak the changes of a list that cannot be typed in: a change made
    // there is told as it happens. Before Qt 6.5 they do not find its choice either (Qt gives
    // them no selection to read): there the choice is its description, which they read with
    // its name as the list gets the focus; later, it would be said twice.
    const auto lists = { m_zone, m_schoolZone, m_calendarDetails, m_weekNumbers, m_printer };
    const auto describe = [this](QComboBox *list) {
        if (QT_VERSION < QT_VERSION_CHECK(6, 5, 0))
            list->setAccessibleDescription(isLocked(list)
                    ? FrenchSpacing(kLockedNote + QStringLiteral(" : ") + list->currentText())
                    : list->currentText());
    };
    for (QComboBox *list : lists) {
        const auto tell = [this, list, describe] {
            describe(list);
            if (list->hasFocus() && isVisible())
                Announce(this, list->currentText());
        };
        connect(list, &QComboBox::currentIndexChanged, this, tell);
    }
    lock(form, locked);
    auto *fields = new QWidget;
    auto *fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->addLayout(form);
    fieldsLayout->addStretch();
    auto *scroll = new FittingScrollArea;
    m_scroll = scroll;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidget(fields);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(m_error);
    layout->addWidget(buttons);

    showSettings(settings);
    // A choice left at the list's first entry changed no index.
    for (QComboBox *list : lists)
        describe(list);
    m_shown = Settings().value_or(settings);
}

void TSettingsDialog::showSettings(const TOfficeSettings &settings)
{
    m_slot->setCurrentText(settings.Slot);
    for (size_t i = 0; i < 7; ++i) {
        const TWeekdayHours &day = settings.Week[i];
        m_hours[i]->setValue(settings.FirstHours[i]);
        m_opens[i]->setText(day.opening ? FormatTime(day.opening->from) : QString());
        m_closes[i]->setText(day.opening ? FormatTime(day.opening->to) : QString());
        QStringList breaks;
        for (const TTimeRange &pause : day.breaks.value_or(QList<TTimeRange> {}))
            breaks << FormatTime(pause.from) + u'-' + FormatTime(pause.to);
        m_breaks[i]->setText(!day.breaks ? QString()
                : breaks.isEmpty()       ? QStringLiteral("aucune")
                                         : breaks.join(u'+'));
        m_closed[i]->setChecked(day.closed);
        showDay(int(i));
    }
    m_zone->setCurrentIndex(m_zone->findData(int(settings.Zone)));
    m_holidayNames->setChecked(settings.HolidayNames);
    m_schoolZone->setCurrentIndex(
        m_schoolZone->findData(settings.SchoolZone ? int(*settings.SchoolZone) : -1));
    m_weekNumbers->setCurrentIndex(m_weekNumbers->findData(int(settings.WeekNumbers)));
    m_calendar->SetCalendars(settings.Calendars);
    m_calendarDetails->setCurrentIndex(m_calendarDetails->findData(int(settings.CalendarDetails)));
    m_calendarDetails->setEnabled(!isLocked(m_calendarDetails) && !settings.Calendars.isEmpty());
    if (m_printer->count() == 0)
        m_printer->addItem(QStringLiteral("Imprimante par défaut du système"), QString());
    // A saved queue is offered before the spooler has answered, and even when it no longer
    // lists it: the user sees what is saved.
    if (!settings.PrinterName.isEmpty() && m_printer->findData(settings.PrinterName) < 0)
        m_printer->addItem(settings.PrinterName, settings.PrinterName);
    m_printer->setCurrentIndex(m_printer->findData(settings.PrinterName));
    m_duplex->setCheckState(!settings.Duplex ? Qt::PartiallyChecked
            : *settings.Duplex               ? Qt::Checked
                                             : Qt::Unchecked);
    showDuplexChoice();
}

void TSettingsDialog::showDuplexChoice()
{
    // The box's text says what each of its states asks of the printer.
    switch (m_duplex->checkState()) {
    case Qt::Checked:
        m_duplex->setText(QStringLiteral("Recto &verso (bord long), si l'imprimante le permet"));
        break;
    case Qt::Unchecked:
        m_duplex->setText(FrenchSpacing(QStringLiteral("Recto &verso : non, recto seul")));
        break;
    case Qt::PartiallyChecked:
        m_duplex->setText(
            FrenchSpacing(QStringLiteral("Recto &verso : comme l'imprimante le fait par défaut")));
        break;
    }
    // Screen readers name the third state "checked" or "half checked": the name says the
    // choice in words, and the description what the printer is asked.
    static const QString described[] = { QStringLiteral("recto seul"),
        QStringLiteral("comme l'imprimante"), QStringLiteral("recto verso") };
    const QString words = described[int(m_duplex->checkState())];
    m_duplex->setAccessibleName(FrenchSpacing(QStringLiteral("Recto verso : %1").arg(words)));
    QString description = m_duplex->checkState() == Qt::PartiallyChecked
        ? QStringLiteral("Le planning est imprimé comme l'imprimante le fait par défaut")
        : QString();
    if (isLocked(m_duplex))
        description = description.isEmpty() ? kLockedNote
                                            : kLockedNote + QStringLiteral(". ") + description;
    m_duplex->setAccessibleDescription(description);
}

void TSettingsDialog::showDay(int day)
{
    const bool open = !m_closed[day]->isChecked();
    for (QWidget *field :
        std::initializer_list<QWidget *> { m_opens[day], m_closes[day], m_breaks[day] })
        field->setEnabled(open);
    // An empty breaks field shades the rows of 12 h and 13 h that the day has: the hint names
    // those rows only, so that a morning's day is not shown a lunch it does not have.
    int from = m_hours[day]->value() * 60;
    int to = from + 12 * 60;
    const QString opens = m_opens[day]->text().trimmed();
    const QString closes = m_closes[day]->text().trimmed();
    if (!opens.isEmpty() && !closes.isEmpty()) {
        const auto opening = ParseOpening(WeekdayAbbreviation(day) + u'=' + opens + u'-' + closes);
        if (opening.error.isEmpty() && opening.days[size_t(day)]) {
            from = opening.days[size_t(day)]->from;
            to = opening.days[size_t(day)]->to;
        }
    }
    const auto has = [from, to](int hour) { return from < (hour + 1) * 60 && to > hour * 60; };
    QString hint = QStringLiteral("aucune");
    QString meaning = QStringLiteral("pas de pause");
    if (has(12) && has(13)) {
        hint = QStringLiteral("12 h et 13 h");
        meaning = QStringLiteral("les créneaux de 12 h et de 13 h");
    } else if (has(12) || has(13)) {
        const QString hour = has(12) ? QStringLiteral("12 h") : QStringLiteral("13 h");
        hint = hour;
        meaning = QStringLiteral("le créneau de ") + hour;
    }
    m_breaks[day]->setPlaceholderText(hint);
    if (isLocked(m_breaks[day]))
        return;
    m_breaks[day]->setToolTip(
        FrenchSpacing(QStringLiteral("Par exemple 12:30-14:00 ou 12:00-13:00+16:00-16:30 ; "
                                     "« aucune » : pas de pause ; vide : %1")
                          .arg(meaning)));
}

void TSettingsDialog::mended(QWidget *field)
{
    if (!field->property("tpx_refused").toBool())
        return;
    // At once, not at the next save: a screen reader would read the old refusal with every
    // change of the field.
    field->setProperty("tpx_refused", false);
    field->setAccessibleDescription(QString());
    m_error->hide();
    m_error->clear();
}

void TSettingsDialog::chainTabs()
{
    // Within a scroll area the chain Qt makes follows the order in which the widgets joined
    // the window, and the button box reorders its own part: Enregistrer and Annuler were out
    // of Tab's reach. The chain is made again, fields first, then the buttons from left to
    // right.
    // The fields joined their scroll area in the form's order, row by row.
    QList<QWidget *> chain;
    const auto inner = [](const QWidget *w) {
        for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            if (qobject_cast<const QComboBox *>(p) || qobject_cast<const QAbstractSpinBox *>(p))
                return true;
        }
        return false;
    };
    for (QWidget *w : m_scroll->widget()->findChildren<QWidget *>()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !inner(w))
            chain << w;
    }
    // The box sets its buttons' order as it lays them out: once shown, that is their place.
    m_buttons->layout()->activate();
    QList<QPushButton *> buttons = m_buttons->findChildren<QPushButton *>();
    std::stable_sort(buttons.begin(), buttons.end(),
        [](const QPushButton *a, const QPushButton *b) { return a->x() < b->x(); });
    for (QPushButton *w : buttons)
        chain << w;
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TSettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_listed) {
        m_listed = true;
        chainTabs();
        // The window opens at its first field, whatever the chain now starts with; the first
        // the user may change when the office locks it.
        QWidget *first = m_slot;
        for (int i = 0; i < 100 && first && !first->isEnabled(); ++i)
            first = first->nextInFocusChain();
        (first && first->isEnabled() ? first : m_slot)->setFocus(Qt::OtherFocusReason);
        fitToContent();
        QTimer::singleShot(0, this, [this] { RunHandler([this] { listQueues(); }); });
    }
}

void TSettingsDialog::fitToContent()
{
    const QScreen *s = screen();
    if (!s)
        return;
    // All the room the fields ask for, up to the screen's free area less the frame that the
    // window manager adds; never smaller than the user made it. The scroll area does not pass
    // on its fields' new needs by itself.
    m_scroll->widget()->layout()->activate();
    m_scroll->updateGeometry();
    layout()->activate();
    const QSize frame = (frameGeometry().size() - geometry().size()).expandedTo(QSize(0, 0));
    const QSize room = s->availableSize() - frame;
    QSize wanted = sizeHint().expandedTo(size());
    if (wanted.height() > room.height())
        wanted.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    resize(wanted.boundedTo(room));
}

void TSettingsDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    makeRoom(); // narrower, the notes take more lines
}

void TSettingsDialog::makeRoom()
{
    // A window's minimum follows its layout's, which leaves out the height that wrapped texts
    // take at a given width: a note longer than its room would be drawn over the printer and
    // duplex boxes. Each note asks for the height of its lines at its width.
    layout()->activate();
    const int noteFloor = 2 * m_printerNote->fontMetrics().lineSpacing();
    m_printerNote->setMinimumHeight(
        std::max(noteFloor, m_printerNote->heightForWidth(m_printerNote->width())));
    if (m_error->isVisible())
        m_error->setMinimumHeight(m_error->heightForWidth(m_error->width()));
}

void TSettingsDialog::listQueues()
{
    m_printerNote->setText(QStringLiteral("Recherche des imprimantes…"));
    QStringList queues;
    QString failure;
    const QPointer<TSettingsDialog> alive(this);
    try {
        queues = ListSpoolerQueues(QueueTimeout);
    } catch (const EAbort &) {
        return; // the program is ending
    } catch (const Exception &e) {
        failure = e.Message();
    }
    // The window's events ran meanwhile: the dialog may be gone.
    if (!alive)
        return;
    for (const QString &queue : queues) {
        if (m_printer->findData(queue) < 0)
            m_printer->addItem(queue, queue);
    }
    if (!failure.isEmpty())
        m_printerNote->setText(
            FrenchSpacing(QStringLiteral("Les imprimantes n'ont pas pu être listées : %1."))
                .arg(failure));
    else if (queues.isEmpty())
        m_printerNote->setText(QStringLiteral("Aucune imprimante n'est installée."));
    else
        m_printerNote->clear();
    makeRoom();
    fitToContent(); // a note of several lines takes room the window did not have
}

std::optional<TOfficeSettings> TSettingsDialog::Settings() const
{
    QString error;
    QWidget *field = nullptr;
    return read(error, field);
}

std::optional<TOfficeSettings> TSettingsDialog::read(QString &error, QWidget *&field) const
{
    TOfficeSettings s;
    const auto slot = ParseSlot(m_slot->currentText());
    if (!slot) {
        error = QStringLiteral("« %1 » n'est pas une durée de rendez-vous correcte : %2.")
                    .arg(m_slot->currentText(), SlotLengthRule());
        field = m_slot;
        return std::nullopt;
    }
    s.Slot = *slot;
    // Each day's fields read through the notation of the settings file, so that the dialog,
    // the file and the options accept and refuse the same values.
    for (size_t i = 0; i < 7; ++i) {
        const int day = int(i);
        const QString name = WeekdayAbbreviation(day);
        const QString when = QStringLiteral("du ") + WeekdayFrenchName(day);
        s.FirstHours[i] = m_hours[i]->value();
        s.Week[i].closed = m_closed[i]->isChecked();
        // A closed day's hours and breaks are greyed out: kept for when it opens again, not
        // read.
        if (s.Week[i].closed)
            continue;
        const QString opens = m_opens[i]->text().trimmed();
        const QString closes = m_closes[i]->text().trimmed();
        if (opens.isEmpty() != closes.isEmpty()) {
            error = QStringLiteral("Il manque l'heure %1 %2.")
                        .arg(opens.isEmpty() ? QStringLiteral("d'ouverture")
                                             : QStringLiteral("de fermeture"),
                            when);
            field = opens.isEmpty() ? m_opens[i] : m_closes[i];
            return std::nullopt;
        }
        if (!opens.isEmpty()) {
            const auto opening = ParseOpening(name + u'=' + opens + u'-' + closes);
            if (!opening.error.isEmpty()) {
                error = QStringLiteral("Heures d'ouverture %1 : %2.").arg(when, opening.error);
                field = m_opens[i];
                return std::nullopt;
            }
            s.Week[i].opening = opening.days[i];
        }
        const QString breaks = m_breaks[i]->text().trimmed();
        if (breaks.compare(QStringLiteral("aucune"), Qt::CaseInsensitive) == 0) {
            s.Week[i].breaks = QList<TTimeRange> {};
        } else if (!breaks.isEmpty()) {
            const auto pauses = ParseBreaks(name + u'=' + breaks);
            if (!pauses.error.isEmpty()) {
                error = QStringLiteral("Pauses %1 : %2.").arg(when, pauses.error);
                field = m_breaks[i];
                return std::nullopt;
            }
            s.Week[i].breaks = pauses.days[i];
        }
    }
    if (const auto fault = FindWeekFault(s.Week)) {
        error = fault->Reason.left(1).toUpper() + fault->Reason.mid(1) + u'.';
        field = s.Week[size_t(fault->Day)].closed ? static_cast<QWidget *>(m_closed[fault->Day])
                                                  : static_cast<QWidget *>(m_breaks[fault->Day]);
        return std::nullopt;
    }
    s.Zone = THolidayZone(m_zone->currentData().toInt());
    s.HolidayNames = m_holidayNames->isChecked();
    if (const int zone = m_schoolZone->currentData().toInt(); zone >= 0)
        s.SchoolZone = TSchoolZone(zone);
    s.WeekNumbers = TWeekNumbering(m_weekNumbers->currentData().toInt());
    s.Calendars = m_calendar->Calendars();
    s.CalendarDetails = TCalendarDetails(m_calendarDetails->currentData().toInt());
    s.PrinterName = m_printer->currentData().toString();
    if (m_duplex->checkState() != Qt::PartiallyChecked)
        s.Duplex = m_duplex->checkState() == Qt::Checked;
    return s;
}

void TSettingsDialog::save()
{
    QString error;
    QWidget *field = nullptr;
    const auto settings = read(error, field);
    // A field refused before and mended since no longer carries its message.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (w->property("tpx_refused").toBool()) {
            w->setAccessibleDescription(QString());
            w->setProperty("tpx_refused", false);
        }
    }
    if (!settings) {
        m_error->setText(FrenchSpacing(error));
        m_error->show();
        makeRoom();
        layout()->activate(); // the fields' room is smaller by the message's
        m_scroll->ensureWidgetVisible(field);
        // The message is the field's description, which a screen reader reads with its name as
        // the focus comes to it, now and on every return. Said once: told as it appears only
        // when the focus is there already and so does not move.
        const bool there = field->hasFocus();
        field->setAccessibleDescription(m_error->text());
        field->setProperty("tpx_refused", true);
        if (there)
            Announce(this, m_error->text());
        else
            field->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString notice = OnSave ? OnSave(m_shown, *settings) : QString();
    accept();
    // Once the dialog is gone: the save is done, and the box says what it replaced.
    if (TApplication *app = Application(); app && !notice.isEmpty())
        app->ShowNotice(notice, false);
}

void TSettingsDialog::reset()
{
    // The saved settings go for good: the user confirms first, and Enter alone does not.
    const QString which = Defaults == TOfficeSettings {}
        ? QStringLiteral("Rétablir les réglages d'origine ?")
        : QStringLiteral("Rétablir les réglages du cabinet ?");
    QMessageBox question(QMessageBox::Question, windowTitle(),
        FrenchSpacing(which + QStringLiteral(" Le fichier « %1 » sera supprimé."))
            .arg(QDir::toNativeSeparators(SettingsFile)),
        QMessageBox::NoButton, this);
    question.setTextFormat(Qt::PlainText);
    QPushButton *confirm
        = question.addButton(QStringLiteral("&Rétablir"), QMessageBox::DestructiveRole);
    QPushButton *cancel = question.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
    question.setDefaultButton(cancel);
    question.setEscapeButton(cancel);
    question.exec();
    if (question.clickedButton() != confirm)
        return;
    if (OnReset)
        OnReset();
    showSettings(Defaults);
    accept();
}

void TSettingsDialog::lock(QFormLayout *form, const QStringList &locked)
{
    // Each setting with its fields and the row its note goes under: the week's values share
    // one row, where the note names the columns.
    struct Setting {
        const char *key;
        QList<QWidget *> fields;
        QString column;
    };
    const auto days = [](const auto &fields, const auto &more) {
        QList<QWidget *> all;
        for (int i = 0; i < 7; ++i) {
            all << fields[i];
            if (static_cast<const void *>(&more) != static_cast<const void *>(&fields))
                all << more[i];
        }
        return all;
    };
    const Setting settings[] = {
        { SettingsKeySlot, { m_slot }, {} },
        { SettingsKeyHours, days(m_hours, m_hours), QStringLiteral("début") },
        { SettingsKeyOpening, days(m_opens, m_closes), QStringLiteral("ouverture et fermeture") },
        { SettingsKeyBreaks, days(m_breaks, m_breaks), QStringLiteral("pauses") },
        { SettingsKeyClosed, days(m_closed, m_closed), QStringLiteral("jours fermés") },
        { SettingsKeyZone, { m_zone }, {} },
        { SettingsKeyHolidayNames, { m_holidayNames }, {} },
        { SettingsKeySchoolZone, { m_schoolZone }, {} },
        { SettingsKeyCalendar, { m_calendar }, {} },
        { SettingsKeyCalendarDetails, { m_calendarDetails }, {} },
        { SettingsKeyWeekNumbers, { m_weekNumbers }, {} },
        { SettingsKeyPrinter, { m_printer }, {} },
        { SettingsKeyDuplex, { m_duplex }, {} },
    };
    // The note's row after each field's row, from the last so that the rows found stay put.
    QList<std::pair<int, QString>> notes;
    QStringList weekColumns;
    for (const Setting &setting : settings) {
        if (!locked.contains(QLatin1String(setting.key)))
            continue;
        for (QWidget *field : setting.fields) {
            m_locked.insert(field);
            // Typed fields stay in Tab's reach and readable; lists and boxes have no such
            // state and are greyed, which screen readers still read with their description.
            if (auto *edit = qobject_cast<QLineEdit *>(field))
                edit->setReadOnly(true);
            else if (auto *calendars = qobject_cast<TCalendarField *>(field))
                calendars->SetLocked(kLockedNote);
            else if (auto *spin = qobject_cast<QSpinBox *>(field))
                spin->setReadOnly(true);
            else
                field->setEnabled(false);
            field->setToolTip(kLockedNote);
            field->setAccessibleDescription(kLockedNote);
        }
        if (!setting.column.isEmpty()) {
            weekColumns << setting.column;
            continue;
        }
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(setting.fields.first(), &row, &role);
        notes.append({ row, kLockedNote });
    }
    if (!weekColumns.isEmpty()) {
        int row = -1;
        for (int r = 0; r < form->rowCount() && row < 0; ++r) {
            if (QLayoutItem *item = form->itemAt(r, QFormLayout::FieldRole);
                item && item->layout() && item->layout()->indexOf(m_hours[0]) >= 0)
                row = r;
        }
        notes.append({ row,
            FrenchSpacing(
                kLockedNote + QStringLiteral(" : ") + weekColumns.join(QStringLiteral(", "))) });
    }
    std::sort(
        notes.begin(), notes.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[row, text] : notes) {
        if (row < 0)
            continue;
        auto *note = new QLabel(text, this);
        note->setObjectName(QStringLiteral("lockedNote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        form->insertRow(row + 1, QString(), note);
    }
}
