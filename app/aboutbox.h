// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;

// "À propos de Tempadix": version, the maker's notice, the licence and the homepage.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(const QString &notice, QWidget *parent = nullptr);

    QLabel *Text() const { return m_text; }

    static constexpr const char *Homepage = "https://github.com/tempadix/tempadix";

private:
    QLabel *m_text;
};
