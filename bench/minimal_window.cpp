// SPDX-License-Identifier: GPL-3.0-or-later
// The floor for start-up: the smallest Qt widget program that shows a window with some text,
// so that both programs pay for loading and rendering a font.
#include "startupmarks.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    MarkStartup("main");
    QApplication app(argc, argv);
    MarkStartup("application");
    // Nothing to translate and no running copy to look for: those phases take no time here.
    MarkStartup("translations");
    MarkStartup("running-copy");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Bonjour")));
    window.resize(351, 234);
    MarkStartup("window");
    window.show();
    return app.exec();
}
