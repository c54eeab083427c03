// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "officesettings.h"

#include <QDialog>
#include <QSet>
#include <QStringList>
#include <functional>

class QCheckBox;
class TCalendarField;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;

// "Réglages — Tempadix": edits every office setting. The printer is chosen among the spooler's
// queues, listed once the dialog is shown, within the print job's bounded wait, while the
// window stays usable.
class TSettingsDialog : public QDialog {
    Q_OBJECT

public:
    // `locked`: the keys the office locks ("planning/slot"), shown and not editable.
    explicit TSettingsDialog(
        const TOfficeSettings &settings, QWidget *parent = nullptr, const QStringList &locked = {});

    // The values as the dialog shows them; nothing when one of them is not a value.
    std::optional<TOfficeSettings> Settings() const;

    // "Enregistrer": the settings as the dialog showed them when it opened and as the user
    // made them, so that only what the user changed is saved; gives a notice for the user
    // (empty: none), shown once the dialog has closed. An error it throws keeps the dialog
    // open.
    std::function<QString(const TOfficeSettings &shown, const TOfficeSettings &edited)> OnSave;
    // "Rétablir les réglages d'origine", once the user has confirmed; an error it throws keeps
    // the dialog open.
    std::function<void()> OnReset;
    // The settings file that Rétablir deletes, named in its question.
    QString SettingsFile;
    // What Rétablir shows: the office's values, the built-in ones where it sets none.
    TOfficeSettings Defaults;

    // How long the spooler may take to list its queues.
    int QueueTimeout = 10000;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showSettings(const TOfficeSettings &settings);
    // The values as the dialog shows them, or why one is refused and the field that holds it.
    std::optional<TOfficeSettings> read(QString &error, QWidget *&field) const;
    // Grows the window to what its wrapped texts need at its width.
    void makeRoom();
    // Sizes the window to its content, within the screen.
    void fitToContent();
    void showDuplexChoice();
    // A closed day's hours and breaks are greyed and not read; its breaks' hint follows its
    // hours.
    void showDay(int day);
    // A field the user changed after it was refused loses its message.
    void mended(QWidget *field);
    // Tab goes through the fields as they are shown, then on to the buttons.
    void chainTabs();
    void listQueues();
    void save();
    void reset();
    // Makes the fields of the keys the office locks read-only, each with a note under its row.
    void lock(QFormLayout *form, const QStringList &locked);
    bool isLocked(const QWidget *field) const { return m_locked.contains(field); }

    QComboBox *m_slot;
    // The week table, Monday first: first hour, opening, closing, breaks, closed.
    QSpinBox *m_hours[7];
    QLineEdit *m_opens[7];
    QLineEdit *m_closes[7];
    QLineEdit *m_breaks[7];
    QCheckBox *m_closed[7];
    QComboBox *m_zone;
    QComboBox *m_schoolZone;
    QCheckBox *m_holidayNames;
    TCalendarField *m_calendar;
    // Greyed while there is no calendar: it would change nothing.
    QComboBox *m_calendarDetails;
    QComboBox *m_weekNumbers;
    QComboBox *m_printer;
    QLabel *m_printerNote;
    QCheckBox *m_duplex;
    QLabel *m_error;
    QScrollArea *m_scroll;
    QWidget *m_buttons;
    bool m_listed = false;
    // What the fields said when the dialog opened.
    TOfficeSettings m_shown;
    QSet<const QWidget *> m_locked;
};
