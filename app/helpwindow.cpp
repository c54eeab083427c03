// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpwindow.h"

#include "exceptions.h"
#include "helpdocument.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

THelpWindow::THelpWindow(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Aide — Tempadix"));
    QFile source(QString::fromLatin1(kHelpResource));
    if (!source.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("L'aide du programme est introuvable"));

    m_browser = new QTextBrowser;
    m_browser->setOpenExternalLinks(true);
    m_browser->setHtml(QString::fromUtf8(source.readAll()));

    auto *close = new QPushButton(QStringLiteral("Fermer"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_browser, 1);
    layout->addLayout(buttons);
    resize(640, 600);
    m_browser->setFocus(); // the keys scroll the text
}

THelpWindow *ShowHelpWindow(QWidget *parent)
{
    auto *window = parent ? parent->findChild<THelpWindow *>(QString(), Qt::FindDirectChildrenOnly)
                          : nullptr;
    if (!window) {
        window = new THelpWindow(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
