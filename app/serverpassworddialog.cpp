// SPDX-License-Identifier: GPL-3.0-or-later
#include "serverpassworddialog.h"

#include "application.h"
#include "sysutils.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

// Asks the user for a calendar server's user name and password and hands them back as an optional
// answer. AskServerPassword is the entry for any thread: it moves the work to the application's
// thread, where Ask builds the dialog from the request, runs it modally and reads its fields. The
// constructor only lays out and wires the widgets. An empty optional stands alike for a cancelled
// dialog, a failed one and a program without widgets, so callers cannot tell these apart.
TServerPasswordDialog::TServerPasswordDialog(const TServerPasswordRequest &request, QWidget *parent)
    : QDialog(parent)
{
    const TApplication *app = Application();
    setWindowTitle(app ? app->Title() : QStringLiteral("Tempadix"));
    setModal(true);

    // FrenchSpacing works on the template before arg() fills it, so the server and realm appear as
    // received. Passing both to one arg() call matters: a server text containing "%2" is not
    // itself replaced by the realm.
    QString text = request.realm.isEmpty()
        ? FrenchSpacing(QStringLiteral("Le serveur « %1 » demande un identifiant et un mot de "
                                       "passe pour le calendrier du cabinet."))
              .arg(request.server)
        : FrenchSpacing(QStringLiteral("Le serveur « %1 » demande un identifiant et un mot de "
                                       "passe pour « %2 »."))
              .arg(request.server, request.realm);
    if (request.retry)
        text = QStringLiteral("Mot de passe refusé. ") + text;
    Message = new QLabel(text, this);
    // The realm comes from the server: never let it be read as markup.
    Message->setTextFormat(Qt::PlainText);
    Message->setWordWrap(true);

    User = new QLineEdit(request.user, this);
    User->setAccessibleName(QStringLiteral("Utilisateur"));
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    Password->setAccessibleName(QStringLiteral("Mot de passe"));
    Remember = new QCheckBox(QStringLiteral("&Retenir dans le trousseau"), this);
    // The greyed box stays unchecked, so the answer then carries remember = false.
    if (!request.keyringAnswers) {
        Remember->setEnabled(false);
        Remember->setToolTip(FrenchSpacing(QStringLiteral(
            "Aucun trousseau ne répond : le mot de passe est gardé jusqu'à la fermeture du "
            "programme.")));
        Remember->setAccessibleDescription(Remember->toolTip());
    }
    auto *form = new QFormLayout;
    form->addRow(FrenchSpacing(QStringLiteral("&Utilisateur :")), User);
    form->addRow(FrenchSpacing(QStringLiteral("&Mot de passe :")), Password);
    form->addRow(Remember);

    auto *buttons = new QDialogButtonBox(this);
    OkButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    CancelButton = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    OkButton->setDefault(true);
    // A server login always names its user.
    OkButton->setEnabled(!User->text().isEmpty());
    // Keeps OK in step with each edit of the name; an empty password is not held back.
    connect(User, &QLineEdit::textChanged, this,
        [this](const QString &user) { OkButton->setEnabled(!user.isEmpty()); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Message);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Focus goes to the first field still to be filled: with a proposed user, straight to the
    // password.
    if (User->text().isEmpty())
        User->setFocus();
    else
        Password->setFocus();
}

std::optional<TServerPasswordAnswer> TServerPasswordDialog::Ask(
    const TServerPasswordRequest &request, QWidget *parent)
{
    TServerPasswordDialog dialog(request, parent);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    std::optional<TServerPasswordAnswer> answer;
    if (accepted)
        answer = TServerPasswordAnswer { dialog.User->text(), dialog.Password->text(),
            dialog.Remember->isChecked() };
    // Done after the answer has taken its text, and after a cancel too; clearing the field leaves
    // the answer's own string intact.
    dialog.Password->clear();
    return answer;
}

std::optional<TServerPasswordAnswer> AskServerPassword(const TServerPasswordRequest &request)
{
    QCoreApplication *app = QCoreApplication::instance();
    // The cast also yields null when there is no application object at all, so that case returns
    // here before app is used.
    if (!qobject_cast<QApplication *>(app))
        return std::nullopt;
    std::optional<TServerPasswordAnswer> answer;
    // Capturing by reference holds only because the caller waits until the lambda has finished, on
    // either path below.
    const auto ask = [&request, &answer] {
        // Nothing thrown may cross the event loop: a dialog that failed is a login declined.
        // The window shows a busy pointer while the calendar is read; the dialog waits for the
        // user, not the reverse.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        try {
            const TApplication *window = Application();
            answer = TServerPasswordDialog::Ask(request, window ? window->MainForm() : nullptr);
        } catch (...) {
            answer.reset();
        }
        // Placed after the try block so that it pairs with the override above whether the dialog
        // succeeded or threw.
        QApplication::restoreOverrideCursor();
    };
    // The window's thread never waits for a reading thread while it reads, so waiting for it
    // here cannot close a circle.
    if (QThread::currentThread() == app->thread())
        ask();
    else
        QMetaObject::invokeMethod(app, ask, Qt::BlockingQueuedConnection);
    return answer;
}
