// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "batchrun.h"
#include "commandline.h"
#include "exceptions.h"
#include "form1.h"
#include "officesettings.h"
#include "passworddialog.h"
#include "regional.h"
#include "runningcopy.h"
#include "translations.h"
#include "windowactivation.h"

#include <QApplication>
#include <QTimer>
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

} // namespace

int main(int argc, char *argv[])
{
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
    QApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral("tempadix"), QIcon(QStringLiteral(":/tempadix/tempadix-32.png"))));

    TApplication application;
    try {
        LoadQtTranslations(qtApp);
        UseMetricCompatibleFonts();
        SetFormatSettings(FormatSettingsFromLocale(QLocale::system()));
        application.SetTitle(QStringLiteral("Tempadix"));
        // A broken file stops nothing: its bad values fall back and the user is told once.
        TSettingsRead saved;
        QString settingsWarning;
        if (!commandLine.NoSettings) {
            const QString path = SettingsFilePath();
            saved = ReadSettings(path);
            settingsWarning = SettingsWarning(path, saved.Problems);
        }
        if (commandLine.Batch()) {
            if (!settingsWarning.isEmpty())
                write(stderr, QStringLiteral("tempadix : %1\n").arg(settingsWarning));
            return RunBatch(commandLine, saved.Settings);
        }

        TRunningCopy runningCopy(QStringLiteral("Tempadix"));
        TForm1 *form = nullptr;
        if (runningCopy.AskRunningCopy([&form](const TRaiseRequest &request) {
                if (form)
                    BringForward(form, request);
            })) {
            return 0;
        }

        InstallPasswordDialog();
        TForm1 mainForm;
        form = &mainForm;
        ApplySettings(mainForm, saved.Settings);
        ApplyPresets(mainForm, commandLine);
        // Without a chosen printer the default one is found at first use, as always.
        const QString printerName = saved.Settings.PrinterName;
        const bool duplex = commandLine.Duplex.value_or(saved.Settings.Duplex);
        if (!printerName.isEmpty() || duplex)
            SetPrinter(SettingsPrinter(printerName, duplex, TForm1::ShowPrinterNotice));
        application.SetMainForm(&mainForm);
        mainForm.show();
        mainForm.DateTimePicker1->setFocus(Qt::ActiveWindowFocusReason);
        if (!settingsWarning.isEmpty())
            QTimer::singleShot(0, &mainForm,
                [&application, settingsWarning] { application.ShowNotice(settingsWarning, true); });
        g_starting = false;
        return qtApp.exec();
    } catch (const Exception &e) {
        ReportStartupError(e.className(), e.Message(), true);
    } catch (const std::exception &e) {
        ReportStartupError("Exception", QString::fromLocal8Bit(e.what()), true);
    }
    return 1;
}
