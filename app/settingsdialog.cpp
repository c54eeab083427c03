// SPDX-License-Identifier: GPL-3.0-or-later
#include "settingsdialog.h"

#include "application.h"
#include "spoolerprinter.h"
#include "exceptions.h"
#include "sysutils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

TSettingsDialog::TSettingsDialog(const TOfficeSettings &settings, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Réglages — Tempadix"));

    m_slot = new QComboBox(this);
    m_slot->setEditable(true);
    m_slot->addItems({ QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("30") });
    m_slot->setValidator(new QIntValidator(1, 119, m_slot));
    m_slot->setAccessibleName(QStringLiteral("Durée d'un rendez-vous, en minutes"));

    auto *hoursRow = new QHBoxLayout;
    for (int i = 0; i < 7; ++i) {
        m_hours[i] = new QSpinBox(this);
        m_hours[i]->setRange(0, 12);
        m_hours[i]->setAccessibleName(QStringLiteral("Heure de début du jour %1").arg(i + 1));
        m_hours[i]->setToolTip(QStringLiteral("Jour %1 du planning").arg(i + 1));
        hoursRow->addWidget(m_hours[i]);
    }

    m_zone = new QComboBox(this);
    m_zone->addItem(FrenchSpacing(QStringLiteral("Aucune : jours fériés nationaux seulement")),
        int(THolidayZone::None));
    for (THolidayZone zone : HolidayZones())
        m_zone->addItem(HolidayZoneTitle(zone), int(zone));

    m_holidayNames
        = new QCheckBox(QStringLiteral("&Noms des jours fériés sous l'en-tête des jours"), this);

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
    // Room for two lines: the dialog keeps its size when the listing's outcome comes.
    m_printerNote->setMinimumHeight(2 * m_printerNote->fontMetrics().lineSpacing());
    // Three states: a queue may default to two sides, so one side has to be asked for too.
    m_duplex = new QCheckBox(this);
    m_duplex->setTristate(true);
    connect(m_duplex, &QAbstractButton::clicked, this, [this] { showDuplexChoice(); });

    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->hide();

    auto *form = new QFormLayout;
    auto row = [&](const QString &text, QWidget *field, QLayout *layout = nullptr) {
        auto *label = new QLabel(FrenchSpacing(text), this);
        label->setBuddy(field);
        if (layout)
            form->addRow(label, layout);
        else
            form->addRow(label, field);
    };
    row(QStringLiteral("&Durée d'un rendez-vous (mn) :"), m_slot);
    row(QStringLiteral("&Heure de début, jours 1 à 7 :"), m_hours[0], hoursRow);
    row(QStringLiteral("&Zone des jours fériés :"), m_zone);
    form->addRow(QString(), m_holidayNames);
    row(QStringLiteral("Numéros de &semaine :"), m_weekNumbers);
    row(QStringLiteral("&Imprimante :"), m_printer);
    form->addRow(QString(), m_printerNote);
    form->addRow(QString(), m_duplex);

    auto *buttons = new QDialogButtonBox(this);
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

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addWidget(buttons);

    showSettings(settings);
}

void TSettingsDialog::showSettings(const TOfficeSettings &settings)
{
    m_slot->setCurrentText(settings.Slot);
    for (size_t i = 0; i < 7; ++i)
        m_hours[i]->setValue(settings.FirstHours[i]);
    m_zone->setCurrentIndex(m_zone->findData(int(settings.Zone)));
    m_holidayNames->setChecked(settings.HolidayNames);
    m_weekNumbers->setCurrentIndex(m_weekNumbers->findData(int(settings.WeekNumbers)));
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
}

void TSettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_listed) {
        m_listed = true;
        QTimer::singleShot(0, this, [this] { RunHandler([this] { listQueues(); }); });
    }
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
}

std::optional<TOfficeSettings> TSettingsDialog::Settings() const
{
    TOfficeSettings s;
    const auto slot = ParseSlot(m_slot->currentText());
    if (!slot)
        return std::nullopt;
    s.Slot = *slot;
    for (size_t i = 0; i < 7; ++i)
        s.FirstHours[i] = m_hours[i]->value();
    s.Zone = THolidayZone(m_zone->currentData().toInt());
    s.HolidayNames = m_holidayNames->isChecked();
    s.WeekNumbers = TWeekNumbering(m_weekNumbers->currentData().toInt());
    s.PrinterName = m_printer->currentData().toString();
    if (m_duplex->checkState() != Qt::PartiallyChecked)
        s.Duplex = m_duplex->checkState() == Qt::Checked;
    return s;
}

void TSettingsDialog::save()
{
    const auto settings = Settings();
    if (!settings) {
        m_error->setText(
            FrenchSpacing(QStringLiteral("« %1 » n'est pas une durée de rendez-vous correcte : "
                                         "un nombre entier de minutes, de 1 à 119."))
                .arg(m_slot->currentText()));
        m_error->show();
        m_slot->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (OnSave)
        OnSave(*settings);
    accept();
}

void TSettingsDialog::reset()
{
    if (OnReset)
        OnReset();
    showSettings(TOfficeSettings {});
    accept();
}
