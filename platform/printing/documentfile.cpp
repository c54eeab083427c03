// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentfile.h"

#include "signalwatch.h"
#include "sysutils.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype BufferSize = 64 * 1024;

// The replacement being written, removed if the program is ended by a signal meanwhile: the
// handler may only use what is safe there, hence a fixed buffer.
char g_pendingPath[PATH_MAX + 1];
volatile sig_atomic_t g_pending = 0;

void removePending()
{
    if (g_pending)
        ::unlink(g_pendingPath);
}

void watchSignals(const QByteArray &path)
{
    TSignalWatch::AddCleanup(removePending);
    if (path.size() > PATH_MAX)
        return;
    g_pending = 0;
    std::memcpy(g_pendingPath, path.constData(), size_t(path.size()) + 1);
    g_pending = 1;
}

void unwatch()
{
    g_pending = 0;
}

QByteArray directoryOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray fileNameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray realDirectory(const QByteArray &path)
{
    char resolved[PATH_MAX];
    if (!::realpath(directoryOf(path).constData(), resolved))
        return {};
    return QByteArray(resolved);
}

// A temporary file that no one else can open, removed as soon as it exists.
int anonymousFile()
{
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    QByteArray name = folder + "/tempadix-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.constData());
    return fd;
}

// An unnamed file in the folder, to be given its name once whole: whatever ends the program
// meanwhile, a kill or a power cut, nothing is left beside the target. -1 with errno
// EOPNOTSUPP, EISDIR or EINVAL where the file system or the system cannot make one.
int unnamedFileIn(const QByteArray &folder)
{
    int fd;
    do
        fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool unnamedFilesRefused(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Gives an unnamed file the name, which must not exist yet; errno when it cannot.
bool linkUnnamed(int fd, const QByteArray &name)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // Without /proc, only a privileged process may link a descriptor.
    return errno == ENOENT && ::linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0;
}

// A name beside the target that no file has, in the manner of mkstemp.
QByteArray freshName(const QByteArray &target)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = target + ".XXXXXX";
    for (qsizetype i = name.size() - 6; i < name.size(); ++i)
        name[i] = letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

bool writeAll(int fd, const char *data, qint64 length, int &error)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, size_t(length));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = EIO;
            return false;
        }
        data += n;
        length -= n;
    }
    return true;
}

// A reader that went away is a write error to report, not a reason for the process to die:
// SIGPIPE is held back on this thread while the target is written, and dropped after.
class HeldBackPipeSignal {
public:
    HeldBackPipeSignal()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_saved);
    }
    ~HeldBackPipeSignal()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!m_wasPending && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now {};
            sigtimedwait(&m_pipe, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
    }

private:
    sigset_t m_pipe {};
    sigset_t m_saved {};
    bool m_wasPending = false;
};

} // namespace

TDocumentData::~TDocumentData()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

qint64 TDocumentData::Read(qint64 offset, char *data, qint64 length) const
{
    for (;;) {
        const ssize_t n = ::pread(m_fd, data, size_t(length), off_t(offset));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

TDocumentFile::TDocumentFile(QByteArray target) : m_target(std::move(target)) { }

TDocumentFile::~TDocumentFile()
{
    Discard();
}

bool TDocumentFile::fail(int error, Culprit culprit)
{
    // Who may not write is said, as the file and its folder need different remedies.
    if (error == EACCES || error == EPERM) {
        if (culprit == Culprit::File) {
            m_error = QStringLiteral("vous n'avez pas le droit de modifier ce fichier");
            return false;
        }
        if (culprit == Culprit::Folder) {
            m_error = QStringLiteral("vous n'avez pas le droit d'écrire dans le dossier « %1 »")
                          .arg(QFile::decodeName(directoryOf(m_finalPath)));
            return false;
        }
    }
    m_error = SystemErrorText(error);
    return false;
}

bool TDocumentFile::Begin()
{
    Discard();
    m_error.clear();
    m_writeError = 0;
    m_written = 0;
    m_inPlace = m_target.isEmpty() || m_target == "-";
    m_keepsMode = false;
    m_finalPath = m_target;

    // Follows the target's symbolic links to the file a replacement takes the place of; a link
    // into /proc (/dev/stdout, /dev/fd/N) names an open file of this process, never replaced.
    for (int hops = 0; !m_inPlace; ++hops) {
        if (hops > 40)
            return fail(ELOOP);
        const QByteArray folder = realDirectory(m_finalPath);
        if (folder.isEmpty())
            return fail(errno);
        if (folder == "/proc" || folder.startsWith("/proc/")) {
            m_inPlace = true;
            break;
        }
        m_finalPath = (folder == "/" ? QByteArray() : folder) + '/' + fileNameOf(m_finalPath);
        struct stat st { };
        if (::lstat(m_finalPath.constData(), &st) != 0) {
            if (errno != ENOENT)
                return fail(errno);
            break; // a new file
        }
        if (S_ISLNK(st.st_mode)) {
            char link[PATH_MAX + 1];
            const ssize_t n = ::readlink(m_finalPath.constData(), link, PATH_MAX);
            if (n < 0)
                return fail(errno);
            const QByteArray to(link, n);
            m_finalPath = to.startsWith('/') ? to : folder + '/' + to;
            continue;
        }
        if (S_ISDIR(st.st_mode))
            return fail(EISDIR);
        // A file that could not be opened for writing is not replaced either: the user may
        // not change it, whatever the folder allows (as `cat >` and `cp` refuse it).
        if (::faccessat(AT_FDCWD, m_finalPath.constData(), W_OK, AT_EACCESS) != 0)
            return fail(errno, Culprit::File);
        if (!S_ISREG(st.st_mode)) {
            m_inPlace = true;
            break;
        }
        // Another user's file that this one may write is written in place, as `cp` does: a
        // replacement would take it from its owner.
        if (st.st_uid != ::geteuid() && ::geteuid() != 0) {
            m_inPlace = true;
            break;
        }
        m_keepsMode = true;
        m_mode = st.st_mode & 07777;
        m_uid = st.st_uid;
        m_gid = st.st_gid;
        break;
    }

    if (m_inPlace) {
        m_fd = anonymousFile();
        if (m_fd < 0)
            return fail(errno);
    } else {
        const QByteArray folder = directoryOf(m_finalPath);
        m_fd = unnamedFileIn(folder);
        if (m_fd < 0 && unnamedFilesRefused(errno)) {
            // Named, then removed by the watched signals and by Discard.
            m_temporaryPath = folder + '/' + fileNameOf(m_finalPath) + ".XXXXXX";
            m_fd = ::mkostemp(m_temporaryPath.data(), O_CLOEXEC);
            if (m_fd < 0)
                m_temporaryPath.clear();
            else
                watchSignals(m_temporaryPath);
        }
        if (m_fd < 0)
            return fail(errno, Culprit::Folder);
        if (m_keepsMode) {
            // Owner first: changing it may clear the set-id bits that the mode then restores.
            // Only root may give the file away; the owner may keep a group of theirs.
            (void)::fchown(m_fd, ::geteuid() == 0 ? m_uid : uid_t(-1), m_gid);
            ::fchmod(m_fd, m_mode);
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(m_fd, 0666 & ~mask);
        }
    }
    m_buffer.reserve(BufferSize);
    return open(QIODevice::WriteOnly);
}

qint64 TDocumentFile::writeData(const char *data, qint64 length)
{
    if (m_writeError)
        return -1;
    if (m_buffer.size() + length > BufferSize && !flushBuffer())
        return -1;
    if (length >= BufferSize) {
        if (!writeAll(m_fd, data, length, m_writeError)) {
            fail(m_writeError);
            return -1;
        }
        m_written += length;
        return length;
    }
    m_buffer.append(data, length);
    return length;
}

bool TDocumentFile::flushBuffer()
{
    if (m_writeError)
        return false;
    if (m_buffer.isEmpty())
        return true;
    if (!writeAll(m_fd, m_buffer.constData(), m_buffer.size(), m_writeError))
        return fail(m_writeError);
    m_written += m_buffer.size();
    m_buffer.clear();
    return true;
}

bool TDocumentFile::Commit()
{
    if (m_fd < 0) {
        m_error = QStringLiteral("aucun document en cours");
        return false;
    }
    if (!flushBuffer()) {
        const int error = m_writeError;
        Discard();
        return fail(error);
    }
    close();

    if (!m_inPlace) {
        // The data reaches the disk before the name does: a crash leaves the old file or
        // the new one, never a cut one.
        if (::fsync(m_fd) != 0) {
            const int error = errno;
            Discard();
            return fail(error);
        }
        if (m_temporaryPath.isEmpty() && !placeUnnamed()) {
            const int error = errno;
            Discard();
            return fail(error, Culprit::Folder);
        }
        if (::close(std::exchange(m_fd, -1)) != 0
            || (!m_temporaryPath.isEmpty()
                && ::rename(m_temporaryPath.constData(), m_finalPath.constData()) != 0)) {
            const int error = errno;
            Discard();
            return fail(error, Culprit::Folder);
        }
        m_temporaryPath.clear();
        unwatch();
        return true;
    }

    if (m_target.isEmpty()) {
        m_document = std::make_shared<TDocumentData>(std::exchange(m_fd, -1), m_written);
        return true;
    }

    HeldBackPipeSignal heldBack;
    const bool toStandardOutput = m_target == "-";
    int out = 1;
    if (!toStandardOutput) {
        do
            out = ::open(m_target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
        while (out < 0 && errno == EINTR);
        if (out < 0) {
            const int error = errno;
            Discard();
            return fail(error, Culprit::File);
        }
    }
    int error = 0;
    char chunk[BufferSize];
    for (qint64 offset = 0; offset < m_written && !error;) {
        const ssize_t n = ::pread(m_fd, chunk, sizeof chunk, off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        writeAll(out, chunk, n, error);
        offset += n;
    }
    if (!toStandardOutput && ::close(out) != 0 && !error && errno != EINTR)
        error = errno;
    Discard();
    return error ? fail(error) : true;
}

bool TDocumentFile::placeUnnamed()
{
    // A new file takes its name at once; a name taken meanwhile is replaced like a former file.
    if (!m_keepsMode) {
        if (linkUnnamed(m_fd, m_finalPath))
            return true;
        if (errno != EEXIST)
            return false;
    }
    // No call replaces a file by an unnamed one: it is named beside the target for the instant
    // before the rename, watched like a named temporary file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = freshName(m_finalPath);
        if (linkUnnamed(m_fd, name)) {
            watchSignals(name);
            m_temporaryPath = std::move(name);
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

void TDocumentFile::Discard()
{
    if (isOpen())
        close();
    m_buffer.clear();
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    removeTemporary();
}

void TDocumentFile::removeTemporary()
{
    if (m_temporaryPath.isEmpty())
        return;
    ::unlink(m_temporaryPath.constData());
    m_temporaryPath.clear();
    unwatch();
}
