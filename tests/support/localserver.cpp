// SPDX-License-Identifier: GPL-3.0-or-later
#include "localserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

// Runs servers as child processes and returns once they can be used or have failed.
// StartCalendarServer() learns the port from the server's first output line, whereas Start() is
// given the port and polls it until a connection succeeds; StartRadicale() writes a configuration
// and then goes through Start(). The paths share one process, one port and one error text, so an
// object handles one server at a time. Stop() ends the process, also after a failed start.
QString LocalServer::Python()
{
    // Debian's own: the one its packages (Radicale) are installed for.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

QString LocalServer::CalendarServerScript()
{
    return QStringLiteral(TEMPADIX_SOURCE_DIR "/tests/support/calendarserver.py");
}

quint16 LocalServer::FreePort()
{
    // Listening without naming a port lets the system pick a free one; the local server object
    // closes on return, which releases it for the program about to start. The result is 0 when
    // listening fails.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    return probe.serverPort();
}

bool LocalServer::StartCalendarServer(const QStringList &arguments)
{
    m_process.start(Python(), QStringList { CalendarServerScript() } + arguments);
    if (!m_process.waitForStarted(10'000)) {
        m_error = QStringLiteral("python3 ne démarre pas : ") + m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(15'000);
    // Ends on the first complete line, on the deadline or when the process is seen to have ended;
    // in the last two cases the line read below does not parse as a port.
    while (!m_process.canReadLine() && !deadline.hasExpired()
        && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(200);
    bool ok = false;
    m_port = m_process.readLine().trimmed().toUShort(&ok);
    if (!ok) {
        m_error = QStringLiteral("le serveur de test n'a pas donné son port : ")
            + QString::fromUtf8(m_process.readAllStandardError());
        Stop();
        return false;
    }
    return true;
}

bool LocalServer::Start(const QString &program, const QStringList &arguments, quint16 port)
{
    m_port = port;
    // Has to be set before start() to take effect, and gives Log() a file to read.
    m_process.setStandardErrorFile(m_logDir.filePath(QStringLiteral("log")));
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(10'000)) {
        m_error = program + QStringLiteral(" ne démarre pas : ") + m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(20'000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(500))
            return true;
        QThread::msleep(100);
    }
    // Log() is read before Stop(), so the message holds what the program wrote up to the timeout.
    m_error = program + QStringLiteral(" n'écoute pas sur le port %1 : ").arg(port) + Log();
    Stop();
    return false;
}

QString LocalServer::Radicale()
{
    return QStandardPaths::findExecutable(QStringLiteral("radicale"));
}

bool LocalServer::StartRadicale(const QString &folder)
{
    const QDir dir(folder);
    const QString configPath = dir.filePath(QStringLiteral("config"));
    // An existing configuration is used as it stands. Its port is not read back from the file, so
    // m_port must still hold the one chosen when this object wrote it.
    if (!QFileInfo::exists(configPath)) {
        const quint16 port = FreePort();
        const QByteArray config = "[server]\nhosts = 127.0.0.1:" + QByteArray::number(port)
            + "\n[auth]\ntype = htpasswd\nhtpasswd_filename = "
            + QFile::encodeName(dir.filePath(QStringLiteral("users")))
            + "\nhtpasswd_encryption = plain\ndelay = 0\n[rights]\ntype = owner_only\n"
              "[storage]\nfilesystem_folder = "
            + QFile::encodeName(dir.filePath(QStringLiteral("collections")))
            + "\n[web]\ntype = none\n[logging]\nlevel = info\n";
        QFile users(dir.filePath(QStringLiteral("users")));
        QFile file(configPath);
        // The configuration is opened last, so a failure on the users file leaves none behind to
        // be taken for a finished one. Both files close at the end of this block, before Radicale
        // starts.
        if (!users.open(QIODevice::WriteOnly) || users.write("anne:secret\n") < 0
            || !file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) {
            m_error = QStringLiteral("la configuration de Radicale ne s'écrit pas dans ") + folder;
            return false;
        }
        m_port = port;
    }
    return Start(Radicale(), { QStringLiteral("--config"), configPath }, m_port);
}

void LocalServer::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5'000)) {
        m_process.kill();
        m_process.waitForFinished(5'000);
    }
}

QString LocalServer::Log()
{
    QFile file(m_logDir.filePath(QStringLiteral("log")));
    // Without a log file the text comes from the process's own buffer, and reading it there
    // empties it.
    if (!file.open(QIODevice::ReadOnly))
        return QString::fromUtf8(m_process.readAllStandardError());
    return QString::fromUtf8(file.readAll());
}
