#include "application.h"
#include "exceptions.h"
#include "form1.h"
#include "regional.h"
#include "runningcopy.h"
#include "translations.h"
#include "windowactivation.h"

#include <QApplication>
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
                           QStringLiteral("Impossible d'ouvrir l'affichage graphique (%1)")
                                   .arg(msg.trimmed()),
                           false);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, msg);
}

} // namespace

int main(int argc, char *argv[])
{
    g_previousHandler = qInstallMessageHandler(startupMessageHandler);
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tempadix"));
    QApplication::setDesktopFileName(QStringLiteral("tempadix"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tempadix/tempadix-32.png")));

    TApplication application;
    try {
        LoadQtTranslations(qtApp);
        UseMetricCompatibleFonts();
        SetFormatSettings(FormatSettingsFromLocale(QLocale::system()));
        application.SetTitle(QStringLiteral("Tempadix"));

        TRunningCopy runningCopy(QStringLiteral("Tempadix"));
        TForm1 *form = nullptr;
        if (runningCopy.AskRunningCopy([&form](const TRaiseRequest &request) {
                if (form)
                    BringForward(form, request);
            })) {
            return 0;
        }

        TForm1 mainForm;
        form = &mainForm;
        application.SetMainForm(&mainForm);
        mainForm.show();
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
