// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "batchrun.h"
#include "commandline.h"
#include "exceptions.h"
#include "firstframe.h"
#include "form1.h"
#include "officesettings.h"
#include "passworddialog.h"
#include "regional.h"
#include "runningcopy.h"
#include "startupmarks.h"
#include "translations.h"
#include "windowactivation.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

namespace {

bool g_starting = true;
QtMessageHandler g_previousHandler = nullptr;

// Qt ends the process when it cannot reach a display; before it does, report the failure the
// way every start-up error is reported, with status 1.
void startupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (type == QtFatalMsg && g_starting) {
        ReportStartupError("EOSError",
            QStringLiteral("Impossible d'ouvrir l'affichage graphique (%1)").arg(msg.trimmed()),
            false);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
}

void write(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The taskbar's icon is the bundled one, read by Qt's own PNG reader told not to probe the image
// plugins: the probe and the icon theme's SVG engine would load libraries for a 32-pixel image.
void setProgramIcon()
{
    QFile file(QStringLiteral(":/tempadix/tempadix-32.png"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QImageReader reader(&file, "png");
    reader.setAutoDetectImageFormat(false);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(reader.read())));
}

} // namespace

int main(int argc, char *argv[])
{
    MarkStartup("main");
    // Read before Qt starts: a batch run chooses the platform Qt starts with.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const TCommandLine commandLine = ParseCommandLine(arguments);
    if (!commandLine.UsageError.isEmpty()) {
        write(stderr, UsageErrorText(commandLine.UsageError));
        return 2;
    }
    if (commandLine.Run == TCommandLine::Action::Help) {
        write(stdout, HelpText());
        return 0;
    }
    if (commandLine.Run == TCommandLine::Action::Version) {
        write(stdout, VersionText());
        return 0;
    }
    if (commandLine.Batch())
        PrepareBatchRun();

    g_previousHandler = qInstallMessageHandler(startupMessageHandler);
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tempadix"));
    QApplication::setDesktopFileName(QStringLiteral("tempadix"));
    MarkStartup("application");

    TApplication application;
    try {
        UseMetricCompatibleFonts();
        SetFormatSettings(FormatSettingsFromLocale(QLocale::system()));
        application.SetTitle(QStringLiteral("Tempadix"));
        MarkStartup("translations");
        // A broken settings file stops nothing: its bad values fall back, the user is told once.
        const TSettingsRead saved = ReadStartSettings(commandLine);
        if (commandLine.Batch()) {
            LoadQtTranslations(qtApp);
            return RunBatch(commandLine, saved);
        }

        TRunningCopy runningCopy(QStringLiteral("Tempadix"));
        TForm1 *form = nullptr;
        if (runningCopy.AskRunningCopy([&form](const TRaiseRequest &request) {
                if (form)
                    BringForward(form, request);
            })) {
            return 0;
        }
        MarkStartup("running-copy");

        InstallPasswordDialog();
        TForm1 mainForm;
        form = &mainForm;
        StartWindow(mainForm, commandLine, saved);
        application.SetMainForm(&mainForm);
        MarkStartup("window");
        mainForm.show();
        // The taskbar icon (its decoders and icon theme) and Qt's own texts (context menus,
        // dialog buttons) are needed only once the window is up.
        AfterFirstFrame(&mainForm, [&qtApp] {
            setProgramIcon();
            LoadQtTranslations(qtApp);
        });
        mainForm.DateTimePicker1->setFocus(Qt::ActiveWindowFocusReason);
        g_starting = false;
        return qtApp.exec();
    } catch (const Exception &e) {
        ReportStartupError(e.className(), e.Message(), true);
    } catch (const std::exception &e) {
        ReportStartupError("Exception", QString::fromLocal8Bit(e.what()), true);
    }
    return 1;
}
