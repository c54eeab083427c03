// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QTextBrowser;

// The help inside the program, for desktops that cannot open the help document: the same
// text, from the program's resources. Its text grows with the desktop's font, zooms with Ctrl++
// and Ctrl+- (Ctrl+0 goes back) or Ctrl+wheel, and its colours stay readable on dark palettes.
class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget *parent = nullptr);

    QTextBrowser *Browser() const { return m_browser; }
    // The size of the text relative to the designed one at the desktop's font.
    double Zoom() const { return m_zoom; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setZoom(double zoom);
    void showText();

    QTextBrowser *m_browser;
    QString m_source;
    double m_zoom = 1.0;
};

// Shows the help window of parent, raising the one already open rather than opening another.
THelpWindow *ShowHelpWindow(QWidget *parent);
