// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QTextBrowser;

// The help inside the program, for desktops that cannot open the help document: the same
// text, from the program's resources.
class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget *parent = nullptr);

    QTextBrowser *Browser() const { return m_browser; }

private:
    QTextBrowser *m_browser;
};

// Shows the help window of parent, raising the one already open rather than opening another.
THelpWindow *ShowHelpWindow(QWidget *parent);
