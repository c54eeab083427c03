// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for start-up: the smallest Qt widget program that shows a window with some text,
// so that both programs pay for loading and rendering a font.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Bonjour")));
    window.resize(351, 234);
    window.show();
    return app.exec();
}
