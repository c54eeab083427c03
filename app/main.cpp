// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "batchrun.h"
#include "calendarreader.h"
#include "commandline.h"
#include "exceptions.h"
#include "firstframe.h"
#include "form1.h"
#include "officesettings.h"
#include "passworddialog.h"
#include "regional.h"
#include "runningcopy.h"
#include "shell.h"
#include "spoolerprinter.h"
#include "startupmarks.h"
#include "sysutils.h"
#include "translations.h"
#include "windowactivation.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPixmap>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

bool g_starting = true;
QtMessageHandler g_previousHandler = nullptr;

void write(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Qt ends the process when it cannot reach a display; before it does, report the failure the
// way every start-up error is reported, with status 1.
void startupMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    if (type == QtFatalMsg && g_starting) {
        // Qt's own English explanation (reinstalling would fix nothing) stays out of it.
        Q_UNUSED(msg);
        ReportStartupError(
            "EOSError", QStringLiteral("Impossible d'ouvrir l'affichage graphique"), false);
        write(stderr,
            FrenchSpacing(QStringLiteral("tempadix : sans affichage, « tempadix --pdf FICHIER » "
                                         "et « tempadix --print » fonctionnent.\n")));
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
}

// Help and version go to standard output; a full disk or a closed pipe there is an error, as
// for any other program, not a silent success.
int writeOutput(const QString &text)
{
    write(stdout, text);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    const int error = errno;
    write(stderr,
        FrenchSpacing(QStringLiteral("tempadix : écriture impossible sur la sortie standard : %1\n")
                          .arg(SystemErrorText(error))));
    return 1;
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

int run(int argc, char *argv[])
{
    MarkStartup("main");
    // Read before Qt starts: a batch run chooses the platform Qt starts with.
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    const TCommandLine commandLine = ParseNativeCommandLine(arguments);
    if (!commandLine.UsageError.isEmpty()) {
        write(stderr, UsageErrorText(commandLine.UsageError));
        return 2;
    }
    if (commandLine.Run == TCommandLine::Action::Help)
        return writeOutput(HelpText());
    if (commandLine.Run == TCommandLine::Action::Version)
        return writeOutput(VersionText());
    if (commandLine.Run == TCommandLine::Action::ImportSchoolHolidays)
        return RunSchoolHolidaysImport(commandLine);
    if (commandLine.Batch())
        PrepareBatchRun();

    g_previousHandler = qInstallMessageHandler(startupMessageHandler);
    // The window's start-up on a missing display otherwise adds Qt's English lines to the
    // French report; QT_LOGGING_RULES brings them back.
    if (!commandLine.Batch())
        QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.*=false"));
    // Every argument is the program's own, already read: Qt must not take the value of an
    // option (--pdf -platform) for one of its own.
    int qtArgc = 1;
    QApplication qtApp(qtArgc, argv);
    if (!commandLine.Batch())
        QLoggingCategory::setFilterRules(QString());
    QApplication::setApplicationName(QStringLiteral("Tempadix"));
    QApplication::setDesktopFileName(QStringLiteral("tempadix"));
    MarkStartup("application");

    TApplication application;
    try {
        UseMetricCompatibleFonts();
        SetFormatSettings(FormatSettingsFromLocale(RegionalLocale()));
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
        InstallDesktopOpener();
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

} // namespace

int main(int argc, char *argv[])
{
    return EndCalendarWork(EndSpoolerWork(run(argc, argv)));
}
