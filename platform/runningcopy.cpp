#include "runningcopy.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

namespace {
constexpr QByteArrayView kRaise = "raise\n";
constexpr int kTimeoutMs = 1000;
} // namespace

TRunningCopy::TRunningCopy(const QString &name, QObject *parent)
    : QObject(parent), m_socketName(SocketName(name))
{
}

TRunningCopy::~TRunningCopy() = default;

QString TRunningCopy::SocketName(const QString &name)
{
    // The runtime folder belongs to this user alone (mode 0700), so nobody else can plant a
    // socket there that would pass for a running copy; /tmp would let anyone do so.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QStringLiteral("%1/%2-%3.socket").arg(folder, name.toLower()).arg(::getuid());
}

bool TRunningCopy::tryAsk()
{
    // Only a socket of this user's own is asked.
    const QFileInfo socketFile(m_socketName);
    if (!socketFile.exists() || socketFile.ownerId() != ::getuid())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_socketName);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(kRaise.data(), kRaise.size());
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return false;
    // The running copy answers once it has taken the request.
    return socket.waitForReadyRead(kTimeoutMs) && socket.readAll().startsWith("ok");
}

bool TRunningCopy::listen()
{
    delete m_server;
    m_server = new QLocalServer(this);
    // Only this user may reach the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (!peer->canReadLine())
                    return;
                if (peer->readLine() == kRaise.toByteArray()) {
                    peer->write("ok\n");
                    peer->flush();
                    if (m_onRaise)
                        m_onRaise();
                }
                peer->disconnectFromServer();
            });
        }
    });
    return m_server->listen(m_socketName);
}

bool TRunningCopy::AskRunningCopy(std::function<void()> onRaise)
{
    if (tryAsk())
        return true;
    m_onRaise = std::move(onRaise);
    if (listen())
        return false;
    // Either a copy started at the same moment, or a socket was left by a copy that crashed.
    if (m_server->serverError() == QAbstractSocket::AddressInUseError && tryAsk())
        return true;
    QLocalServer::removeServer(m_socketName);
    listen();
    return false;
}
