// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdffiledialog.h"

#include "controls.h"

#include <QFileDialog>
#include <QTimer>
#include <memory>

namespace {
PdfFileDialogHook &hook()
{
    static PdfFileDialogHook h;
    return h;
}
} // namespace

QFileDialog *CreatePdfFileDialog(QWidget *parent, const QString &proposedPath)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("Enregistrer le planning en PDF"),
        proposedPath, QStringLiteral("Documents PDF (*.pdf)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->selectFile(proposedPath);
    FitWithinScreen(dialog);
    return dialog;
}

QString AskPdfFileName(QWidget *parent, const QString &proposedPath)
{
    if (hook())
        return hook()(proposedPath);
    std::unique_ptr<QFileDialog> dialog(CreatePdfFileDialog(parent, proposedPath));
    // Qt's own dialog lays its parts out as it is shown: kept on the screen once they are.
    QTimer::singleShot(0, dialog.get(), [d = dialog.get()] { FitWithinScreen(d); });
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles().value(0);
}

void SetPdfFileDialogForTesting(PdfFileDialogHook hook_)
{
    hook() = std::move(hook_);
}
