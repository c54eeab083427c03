// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The Réglages window's office calendars, printed together: a list of files (shown by their
// names, the whole path in a tooltip and to screen readers) and servers' addresses (as typed,
// without a user name), "Ajouter un fichier…", "Ajouter une adresse…" and "Retirer" (or the
// Delete key in the list).
class TCalendarField : public QWidget {
    Q_OBJECT

public:
    explicit TCalendarField(QWidget *parent = nullptr);

    // The calendars, as the settings file's calendar= lists them; empty: none.
    const QStringList &Calendars() const { return m_calendars; }
    void SetCalendars(const QStringList &calendars);
    // The list, which the row's caption gives the focus to.
    QListWidget *List() const { return m_list; }
    // Locked by the office: the list stays readable and in Tab's reach, nothing changes it, and
    // screen readers say `note` with it.
    void SetLocked(const QString &note);

signals:
    // A calendar was added or taken away, by the user or by SetCalendars.
    void CalendarsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void add(const QString &calendar);
    void addFile();
    void addAddress();
    void remove();
    void showList();
    void showButtons();

    QStringList m_calendars;
    QString m_lockedNote; // empty while the user may change the list
    QListWidget *m_list;
    QPushButton *m_addFile;
    QPushButton *m_addAddress;
    QPushButton *m_remove;
};

// An entry of the list as the field shows it: a file by its name, an address as typed without
// its "user:password@".
QString CalendarShownName(const QString &calendar);

// Why the typed text cannot be a calendar's address, in French; empty when it can: https://,
// webcal:// or http:// with a server's name, and no password in it.
QString CalendarAddressProblem(const QString &text);

// Asks for a calendar's address; the problem with what is typed is said inside it, and it
// closes only on a good address or Annuler.
class TCalendarAddressDialog : public QDialog {
    Q_OBJECT

public:
    explicit TCalendarAddressDialog(QWidget *parent = nullptr);
    // The address typed, trimmed.
    QString Address() const;
    void accept() override;

private:
    QLineEdit *m_address;
    QLabel *m_problem;
};

// Asks for an iCalendar file, starting from `current`; empty when the person cancels.
QString AskCalendarFile(QWidget *parent, const QString &current);

// Replaces the file chooser (tests): receives the calendar last chosen, gives the chosen file or
// empty; nullptr restores the chooser.
using CalendarFileDialogHook = std::function<QString(const QString &current)>;
void SetCalendarFileDialogForTesting(CalendarFileDialogHook hook);
