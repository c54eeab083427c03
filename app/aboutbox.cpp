// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutbox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(const QString &notice, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("À propos de Tempadix"));

    auto *icon = new QLabel;
    // The theme's icon, drawn at this size where the system has one.
    icon->setPixmap(
        QIcon::fromTheme(QStringLiteral("tempadix"), QApplication::windowIcon()).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    icon->setAccessibleName(QStringLiteral("Icône de Tempadix"));

    const QString homepage = QString::fromLatin1(Homepage);
    m_text = new QLabel(
        QStringLiteral("<p><b style=\"font-size:large\">Tempadix</b><br>Version %1</p>"
                       "<p>Planning hebdomadaire de rendez-vous à imprimer.</p>"
                       "<p>%2</p>"
                       "<p>Licence : GNU GPL version 3 ou ultérieure (GPL-3.0-or-later).<br>"
                       "Ce programme est fourni sans aucune garantie.</p>"
                       "<p>Vacances scolaires : Éducation nationale, Licence Ouverte 2.0.</p>"
                       "<p><a href=\"%3\">%3</a></p>")
            .arg(QStringLiteral(TEMPADIX_VERSION), notice.toHtmlEscaped(), homepage));
    m_text->setTextFormat(Qt::RichText);
    m_text->setOpenExternalLinks(true);
    m_text->setTextInteractionFlags(Qt::TextBrowserInteraction);

    auto *close = new QPushButton(QStringLiteral("&Fermer"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto *body = new QHBoxLayout;
    body->addWidget(icon);
    body->addWidget(m_text, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    close->setFocus();
}
