// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The Réglages window's office calendar: the file's name, "Choisir…" to pick an iCalendar
// file, "Aucun" to go without. The whole path is the name's tooltip and what screen readers
// read with the buttons.
class TCalendarField : public QWidget {
    Q_OBJECT

public:
    explicit TCalendarField(QWidget *parent = nullptr);

    // The calendar, as the settings file's calendar= holds it; empty: none.
    QString Path() const { return m_path; }
    void SetPath(const QString &path);
    // The button that the row's caption gives the focus to.
    QPushButton *ChooseButton() const { return m_choose; }

signals:
    // The calendar was chosen or taken away, by the user or by SetPath.
    void PathChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void choose();
    void showName();

    QString m_path;
    QLabel *m_name;
    QPushButton *m_choose;
    QPushButton *m_none;
};

// Asks for an iCalendar file, starting from `current`; empty when the person cancels.
QString AskCalendarFile(QWidget *parent, const QString &current);

// Replaces the file chooser (tests): receives the calendar in force, gives the chosen file or
// empty; nullptr restores the chooser.
using CalendarFileDialogHook = std::function<QString(const QString &current)>;
void SetCalendarFileDialogForTesting(CalendarFileDialogHook hook);
