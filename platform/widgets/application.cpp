// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "exceptions.h"
#include "sysutils.h"
#include "termination.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>
#include <new>

namespace {
TApplication *g_application = nullptr;
}

TApplication *Application()
{
    return g_application;
}

TApplication::TApplication()
{
    g_application = this;
    SetTerminationRequested(false);
}

TApplication::~TApplication()
{
    if (g_application == this) {
        g_application = nullptr;
        SetTerminationRequested(false);
    }
}

bool TApplication::Terminating() const
{
    return TerminationRequested();
}

void TApplication::ClearTerminationForTesting()
{
    SetTerminationRequested(false);
}

void TApplication::SetTitle(const QString &title)
{
    // Not Qt's display name: Qt would append it to every window caption.
    m_title = title;
}

QString TApplication::ExeName() const
{
    return QCoreApplication::applicationFilePath();
}

void TApplication::Terminate()
{
    SetTerminationRequested(true);
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

QString TApplication::ErrorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QChar(u'.'))
        return message + u'.';
    return message;
}

void TApplication::HandleException() noexcept
{
    try {
        try {
            throw;
        } catch (const EAbort &) {
            return;
        } catch (const Exception &e) {
            ShowException(e);
        } catch (const std::bad_alloc &) {
            ShowException(Exception(QStringLiteral("Mémoire insuffisante")));
        } catch (const std::exception &e) {
            ShowException(Exception(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            ShowException(Exception(QStringLiteral("Erreur inconnue")));
        }
    } catch (...) {
        // The error box itself failed: nothing more can be shown, and the loop must go on.
        std::fputs("Tempadix : impossible d'afficher le message d'erreur\n", stderr);
    }
}

void TApplication::ShowException(const Exception &error)
{
    // French typography: the space before : ; ? ! and inside « » must not break a line.
    const QString text = FrenchSpacing(ErrorBoxText(error.Message()));
    if (m_hook) {
        m_hook(m_title, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, m_title, text, QMessageBox::Ok, m_mainForm);
    // Messages quote what the user typed: never let it be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void TApplication::ShowNotice(const QString &notice, bool warning)
{
    const QString text = FrenchSpacing(notice);
    if (m_hook) {
        m_hook(m_title, text);
        return;
    }
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, m_title, text,
        QMessageBox::Ok, m_mainForm);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QString StartupErrorText(const char *className, const QString &message, const void *address)
{
    const QString module
        = QFileInfo(QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                 : QStringLiteral("tempadix"))
              .fileName();
    const auto code = static_cast<quint32>(reinterpret_cast<quintptr>(address));
    QString text = QStringLiteral("Exception %1 dans le module %2 à %3.\n%4")
                       .arg(QString::fromLatin1(className), module,
                           QStringLiteral("%1").arg(code, 8, 16, QChar(u'0')).toUpper(), message);
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

void ReportStartupError(const char *className, const QString &message, bool displayAvailable)
{
    const QString text = StartupErrorText(className, message, __builtin_return_address(0));
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    if (displayAvailable && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Erreur de l'application"), text,
            QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}
