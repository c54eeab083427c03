// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QWidget;
class Exception;

// The application object: title, main window, error box and termination. One exists while the
// program runs; it is reached through Application().
class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    QString Title() const { return m_title; }
    void SetTitle(const QString &title);

    QWidget *MainForm() const { return m_mainForm; }
    void SetMainForm(QWidget *form) { m_mainForm = form; }

    // Full path of the program file.
    QString ExeName() const;

    // Posts a quit request: the event loop ends when it takes it. Waits under way give up
    // at once (they throw EAbort).
    void Terminate();
    bool Terminating() const;
    // Lets tests go on after a termination they asked for.
    void ClearTerminationForTesting();

    // Shows the error box for the exception being handled; call from inside a catch block.
    // EAbort shows nothing.
    void HandleException() noexcept;

    // The error box: caption Title(), stop icon, one OK button, application-modal.
    void ShowException(const Exception &error);

    // A box that tells the user something without an error: caption Title(), a warning or an
    // information icon, one OK button. Tests see it through the same hook as the error box.
    void ShowNotice(const QString &text, bool warning);

    // The text shown for an error message: a full stop appended when the last character
    // comes after "." in code order.
    static QString ErrorBoxText(const QString &message);

    // Lets tests see what the error box would show instead of opening it; nullptr restores it.
    using MessageBoxHook = std::function<void(const QString &caption, const QString &text)>;
    void SetMessageBoxHookForTesting(MessageBoxHook hook) { m_hook = std::move(hook); }

private:
    QString m_title;
    QWidget *m_mainForm = nullptr;
    MessageBoxHook m_hook;
};

// The application object in force; nullptr before it is created.
TApplication *Application();

// Runs an event handler; an error leaving it goes to the application's error box so that
// no exception ever crosses the event loop.
template<class F> void RunHandler(F &&handler) noexcept
{
    try {
        handler();
    } catch (...) {
        if (TApplication *app = Application())
            app->HandleException();
    }
}

// The start-up error report: "Exception <class> dans le module <file> à <address>." then the
// message, shown in an "Erreur de l'application" box when a display is available and always
// written to standard error.
QString StartupErrorText(const char *className, const QString &message, const void *address);
void ReportStartupError(const char *className, const QString &message, bool displayAvailable);
