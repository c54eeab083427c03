// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "officesettings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// "Réglages — Tempadix": edits every office setting. The printer is chosen among the spooler's
// queues, listed once the dialog is shown, within the print job's bounded wait, while the
// window stays usable.
class TSettingsDialog : public QDialog {
public:
    explicit TSettingsDialog(const TOfficeSettings &settings, QWidget *parent = nullptr);

    // The values as the dialog shows them; nothing when the slot length is not one.
    std::optional<TOfficeSettings> Settings() const;

    // "Enregistrer": the new settings; an error it throws keeps the dialog open.
    std::function<void(const TOfficeSettings &)> OnSave;
    // "Rétablir les réglages d'origine"; an error it throws keeps the dialog open.
    std::function<void()> OnReset;

    // How long the spooler may take to list its queues.
    int QueueTimeout = 10000;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showSettings(const TOfficeSettings &settings);
    void showDuplexChoice();
    void listQueues();
    void save();
    void reset();

    QComboBox *m_slot;
    QSpinBox *m_hours[7];
    QComboBox *m_zone;
    QCheckBox *m_holidayNames;
    QComboBox *m_weekNumbers;
    QComboBox *m_printer;
    QLabel *m_printerNote;
    QCheckBox *m_duplex;
    QLabel *m_error;
    bool m_listed = false;
};
