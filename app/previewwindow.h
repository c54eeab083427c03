// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>
#include <QPicture>
#include <functional>

class QPushButton;
class QScrollArea;

// Shows the pages of a document side by side, scaled to fit the window, with a zoom
// (Ctrl+wheel, + and -). "Imprimer" runs OnPrint and closes the window when it succeeds;
// "Fermer" and Escape close it.
class TPreviewWindow : public QDialog {
    Q_OBJECT
public:
    // `week` names the pages for screen readers ("Aperçu de la semaine du …"), where the focus
    // lands when the window opens.
    TPreviewWindow(
        const QList<QPicture> &pages, QWidget *parent = nullptr, const QString &week = QString());

    std::function<void()> OnPrint;

    // The size of the pages on screen relative to the size that fits the window.
    double Zoom() const { return m_zoom; }
    // Pixels on screen per pixel of the page.
    double Scale() const;
    const QList<QPicture> &Pages() const { return m_pages; }

    QPushButton *PrintButton() const { return m_print; }
    QPushButton *CloseButton() const { return m_close; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class PagesView;

    void setZoom(double zoom);
    void layoutPages();

    QList<QPicture> m_pages;
    double m_zoom = 1.0;
    QScrollArea *m_scroll;
    PagesView *m_view;
    QPushButton *m_print;
    QPushButton *m_close;
};
