// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <functional>

// A top-level window with a fixed dialog frame (title bar and close box only). Controls are
// placed in design pixels (96 dpi); the layout is scaled by the ratio of the window font's
// text height to what it is at 96 dpi, and grows with the desktop's font (DesktopFontGrowth).
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);

    // Runs once, before the window first becomes visible.
    std::function<void()> OnShow;
    // Runs when the window is asked to close (close box, Alt+F4, window menu).
    std::function<void()> OnClose;

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString &caption) { setWindowTitle(caption); }

    // Sets the window font, grown with the desktop's font; it also decides the layout's scale.
    void SetFormFont(const QFont &font);
    // A font of the design grown as the window font is.
    QFont ScaledFont(const QFont &designFont) const;
    // How much larger than Qt's default of 9 pt the desktop's general font is; never below 1.
    static double DesktopFontGrowth();
    double ScaleFactor() const { return m_scale; }
    int Scaled(int designPixels) const;

    void SetClientSize(int width, int height);
    void Place(QWidget *control, int left, int top, int width, int height) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    double m_scale = 1.0;
    double m_growth = 1.0;
    bool m_shown = false;
};
