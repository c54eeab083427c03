// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

// The save dialog for a planning as PDF, proposing proposedPath; not yet shown.
QFileDialog *CreatePdfFileDialog(QWidget *parent, const QString &proposedPath);

// Asks where to save the planning; empty when the person cancels.
QString AskPdfFileName(QWidget *parent, const QString &proposedPath);

// Replaces the dialog (tests): receives the proposed path, gives the chosen one or empty;
// nullptr restores the dialog.
using PdfFileDialogHook = std::function<QString(const QString &proposedPath)>;
void SetPdfFileDialogForTesting(PdfFileDialogHook hook);
