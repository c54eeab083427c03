// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the password that a printer's queue wants, for one job: the user is named, the
// password is masked and never kept once given.
class TPasswordDialog : public QDialog {
    Q_OBJECT
public:
    TPasswordDialog(
        const QString &printer, const QString &user, bool retry, QWidget *parent = nullptr);

    // Shows the dialog; the password typed, or nullopt after "Annuler".
    static std::optional<QString> Ask(
        const QString &printer, const QString &user, bool retry, QWidget *parent = nullptr);

    QLabel *Message;
    QLineEdit *Password;
    QPushButton *OkButton;
    QPushButton *CancelButton;
};

// Makes queues that ask for a password ask through this dialog, over the main window.
void InstallPasswordDialog();
