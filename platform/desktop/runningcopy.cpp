// SPDX-License-Identifier: GPL-3.0-or-later
#include "runningcopy.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr qsizetype kMaxToken = 512;
constexpr qsizetype kMaxMessage = 64 + 2 * kMaxToken;
// Room left for the display in a socket path, which the system limits to 107 bytes.
constexpr qsizetype kMaxDisplayId = 32;
constexpr QByteArrayView kActivationField = "activation=";
constexpr QByteArrayView kStartupField = "startup=";

// Tokens are handed on to the window system as they are: printable, no blanks, and neither
// quotes nor backslashes, which the X11 start-up messages would read as quoting.
bool isSafeToken(const QByteArray &token)
{
    if (token.size() > kMaxToken)
        return false;
    for (const char c : token) {
        if (c <= ' ' || c > '~' || c == '"' || c == '\\')
            return false;
    }
    return true;
}

// Qt's X11 plugin takes DESKTOP_STARTUP_ID out of the environment as it connects to the
// display, before this copy can ask; so the tokens this process was launched with are kept.
const QByteArray g_launchActivationToken = qgetenv("XDG_ACTIVATION_TOKEN");
const QByteArray g_launchStartupId = qgetenv("DESKTOP_STARTUP_ID");

QByteArray safeLaunchToken(const char *name, const QByteArray &atLaunch)
{
    const QByteArray token = qEnvironmentVariableIsSet(name) ? qgetenv(name) : atLaunch;
    return isSafeToken(token) ? token : QByteArray();
}

// The folder where copies meet must be this user's alone: in a shared one, another user could
// plant a socket that passes for a running copy, or hold the lock for ever.
QString privateRuntimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    struct stat info { };
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return {};
    return folder;
}

bool isOwnSocket(const QString &path)
{
    struct stat info { };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode)
        && info.st_uid == ::getuid();
}

bool socketAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray native = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (native.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::copy(native.cbegin(), native.cend(), address.sun_path);
    return true;
}

// Held while a copy finds out whether it is the first on its display, so that two copies
// started together take turns and only one of them finds nobody.
class ClaimLock {
public:
    explicit ClaimLock(const QString &path)
        : m_fd(::open(
            QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        if (m_fd < 0)
            return;
        int result;
        do
            result = ::flock(m_fd, LOCK_EX);
        while (result != 0 && errno == EINTR);
    }
    ~ClaimLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ClaimLock(const ClaimLock &) = delete;
    ClaimLock &operator=(const ClaimLock &) = delete;

private:
    int m_fd;
};

} // namespace

// A later start being heard; dropped once its line is read, or when it stays silent.
struct TRunningCopy::Peer : QObject {
    Peer(int fd, QObject *parent)
        : QObject(parent), fd(fd), notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
    {
    }
    ~Peer() override
    {
        delete notifier;
        ::close(fd);
    }

    const int fd;
    QSocketNotifier *notifier;
    QByteArray received;
};

TRunningCopy::TRunningCopy(const QString &name, QObject *parent) : QObject(parent)
{
    const QString folder = privateRuntimeFolder();
    if (folder.isEmpty())
        return;
    const QString base = QStringLiteral("%1/%2-%3-%4")
                             .arg(folder, name.toLower(), QString::number(::getuid()),
                                 DisplayId(qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY")));
    m_socketName = base + QStringLiteral(".socket");
    m_lockName = base + QStringLiteral(".lock");
}

TRunningCopy::~TRunningCopy()
{
    if (m_listener < 0)
        return;
    delete m_listening;
    // Leaves nothing behind for the next start to try.
    ::unlink(QFile::encodeName(m_socketName).constData());
    ::close(m_listener);
}

QString TRunningCopy::DisplayId(const QByteArray &waylandDisplay, const QByteArray &x11Display)
{
    QByteArray kind;
    QByteArray display;
    if (!waylandDisplay.isEmpty()) {
        kind = "wl-";
        display = waylandDisplay;
    } else if (!x11Display.isEmpty()) {
        kind = "x11-";
        display = x11Display;
        // ":0", ":0.1" and "unix:0" all name the display ":0"; only the screen differs.
        const qsizetype colon = display.lastIndexOf(':');
        const qsizetype dot = colon < 0 ? -1 : display.indexOf('.', colon);
        if (dot >= 0)
            display.truncate(dot);
        if (display.startsWith("unix:"))
            display.remove(0, 4);
        if (display.startsWith(':'))
            display.remove(0, 1);
    } else {
        return QStringLiteral("nodisplay");
    }
    // Each other byte is written as _ and its hex code, so that two names never meet.
    QByteArray safe;
    for (const char c : std::as_const(display)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-')
            safe += c;
        else
            safe += '_' + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    if (safe.size() > kMaxDisplayId)
        safe = 'h' + QCryptographicHash::hash(display, QCryptographicHash::Sha256).toHex().left(31);
    return QString::fromLatin1(kind + safe);
}

QByteArray TRunningCopy::RaiseMessage(const TRaiseRequest &request)
{
    const auto field = [](QByteArrayView name, const QByteArray &token) {
        return name.toByteArray() + (isSafeToken(token) ? token : QByteArray());
    };
    return "raise " + field(kActivationField, request.activationToken) + ' '
        + field(kStartupField, request.startupId) + '\n';
}

std::optional<TRaiseRequest> TRunningCopy::ParseRaiseMessage(const QByteArray &line)
{
    if (line.size() > kMaxMessage || !line.endsWith('\n'))
        return std::nullopt;
    const QList<QByteArray> fields = line.chopped(1).split(' ');
    if (fields.size() != 3 || fields[0] != "raise" || !fields[1].startsWith(kActivationField)
        || !fields[2].startsWith(kStartupField))
        return std::nullopt;
    TRaiseRequest request { fields[1].mid(kActivationField.size()),
        fields[2].mid(kStartupField.size()) };
    if (!isSafeToken(request.activationToken) || !isSafeToken(request.startupId))
        return std::nullopt;
    return request;
}

bool TRunningCopy::askListeningCopy()
{
    sockaddr_un address;
    if (!socketAddress(m_socketName, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Blocking calls bounded by the timeout: the connect waits only while the running copy's
    // backlog is full, the answer only until that copy's event loop reads the request.
    const int ms = std::max(m_timeoutMs, 1);
    const timeval limit { ms / 1000, (ms % 1000) * 1000 };
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    // Someone listens, so that copy holds the display even when it is too busy to answer yet:
    // the request waits in the socket until it reads it.
    const QByteArray message
        = RaiseMessage({ safeLaunchToken("XDG_ACTIVATION_TOKEN", g_launchActivationToken),
            safeLaunchToken("DESKTOP_STARTUP_ID", g_launchStartupId) });
    if (::send(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL) == message.size()) {
        char answer[4];
        static_cast<void>(::recv(fd, answer, sizeof answer, 0));
    }
    ::close(fd);
    return true;
}

void TRunningCopy::accept()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        auto *peer = new Peer(fd, this);
        connect(peer->notifier, &QSocketNotifier::activated, this, [this, peer] { serve(peer); });
        // A peer that says nothing does not keep its connection.
        QTimer::singleShot(m_timeoutMs, peer, [this, peer] { drop(peer); });
    }
}

void TRunningCopy::serve(Peer *peer)
{
    char chunk[512];
    const size_t room = size_t(kMaxMessage + 1 - peer->received.size());
    const ssize_t size = ::recv(peer->fd, chunk, std::min(sizeof chunk, room), 0);
    if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (size <= 0) {
        drop(peer);
        return;
    }
    peer->received.append(chunk, size);
    const qsizetype end = peer->received.indexOf('\n');
    if (end < 0) {
        // A peer that fills the buffer without ending its line is no later start.
        if (peer->received.size() >= kMaxMessage)
            drop(peer);
        return;
    }
    const std::optional<TRaiseRequest> request = ParseRaiseMessage(peer->received.left(end + 1));
    if (request)
        static_cast<void>(::send(peer->fd, "ok\n", 3, MSG_NOSIGNAL));
    drop(peer);
    if (request && m_onRaise)
        m_onRaise(*request);
}

void TRunningCopy::drop(Peer *peer)
{
    peer->notifier->setEnabled(false);
    ::shutdown(peer->fd, SHUT_RDWR);
    peer->deleteLater();
}

bool TRunningCopy::listen()
{
    sockaddr_un address;
    if (!socketAddress(m_socketName, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Only this user may reach the socket: the file takes the socket's mode when it is bound.
    ::fchmod(fd, 0600);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return false;
    }
    m_listener = fd;
    m_listening = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listening, &QSocketNotifier::activated, this, [this] { accept(); });
    return true;
}

bool TRunningCopy::AskRunningCopy(std::function<void(const TRaiseRequest &)> onRaise)
{
    m_onRaise = std::move(onRaise);
    // Without a folder of this user's own there is no safe place to meet: every start runs.
    if (m_socketName.isEmpty())
        return false;
    const ClaimLock lock(m_lockName);
    if (isOwnSocket(m_socketName) && askListeningCopy())
        return true;
    // Left by a copy that ended without closing it, or not this user's: no running copy.
    ::unlink(QFile::encodeName(m_socketName).constData());
    listen();
    return false;
}
