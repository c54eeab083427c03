// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the dialog asks about.
struct TServerPasswordRequest {
    QString server; // scheme://host, as the user knows it
    QString realm; // as the server names it; may be empty
    QString user; // proposed
    bool retry = false; // the last password given was refused
    bool keyringAnswers = true; // false: « Retenir » greyed, with why
};

// What the user gave.
struct TServerPasswordAnswer {
    QString user;
    QString password;
    bool remember = false; // to keep in the desktop's keyring once the server took it
};

// Asks for the user name and password that the office's calendar server wants. The password is
// masked, never kept by the dialog once given.
class TServerPasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit TServerPasswordDialog(
        const TServerPasswordRequest &request, QWidget *parent = nullptr);

    // Shows the dialog; what was typed, or nullopt after "Annuler".
    static std::optional<TServerPasswordAnswer> Ask(
        const TServerPasswordRequest &request, QWidget *parent = nullptr);

    QLabel *Message;
    QLineEdit *User;
    QLineEdit *Password;
    QCheckBox *Remember;
    QPushButton *OkButton;
    QPushButton *CancelButton;
};

// Asks through the dialog, over the main window, from any thread: a reading thread waits for the
// window's thread to show it and the user to answer. nullopt without a window (batch use).
std::optional<TServerPasswordAnswer> AskServerPassword(const TServerPasswordRequest &request);
