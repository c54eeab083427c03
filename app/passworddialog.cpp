// SPDX-License-Identifier: GPL-3.0-or-later
#include "passworddialog.h"

#include "application.h"
#include "passwordprompt.h"
#include "sysutils.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPasswordDialog::TPasswordDialog(
    const QString &printer, const QString &user, bool retry, QWidget *parent)
    : QDialog(parent)
{
    const TApplication *app = Application();
    setWindowTitle(app ? app->Title() : QStringLiteral("Tempadix"));
    setModal(true);

    QString text = FrenchSpacing(QStringLiteral("L'imprimante « %1 » demande le mot de passe de "
                                                "l'utilisateur « %2 »."))
                       .arg(printer, user);
    if (retry)
        text = QStringLiteral("Le mot de passe a été refusé. ") + text;
    Message = new QLabel(text, this);
    // Names come from the spooler and the system: never let them be read as markup.
    Message->setTextFormat(Qt::PlainText);
    Message->setWordWrap(true);

    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(FrenchSpacing(QStringLiteral("&Mot de passe :")), Password);

    auto *buttons = new QDialogButtonBox(this);
    OkButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    CancelButton = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    OkButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Message);
    layout->addLayout(form);
    layout->addWidget(buttons);
    Password->setFocus();
}

std::optional<QString> TPasswordDialog::Ask(
    const QString &printer, const QString &user, bool retry, QWidget *parent)
{
    TPasswordDialog dialog(printer, user, retry, parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    std::optional<QString> password;
    if (accepted)
        password = dialog.Password->text();
    dialog.Password->clear();
    return password;
}

void InstallPasswordDialog()
{
    SetPasswordPrompt([](const QString &printer, const QString &user, bool retry) {
        const TApplication *app = Application();
        return TPasswordDialog::Ask(printer, user, retry, app ? app->MainForm() : nullptr);
    });
}
