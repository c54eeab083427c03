// SPDX-License-Identifier: GPL-3.0-or-later
#include "netrc.h"

#include "sysutils.h"

#include <QDir>
#include <QList>
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Picks the login that a netrc text holds for a host. ReadNetrcLogin opens and checks the file,
// reads it into one buffer and lends that to FindNetrcLogin, which has tokens cut the text into
// words and entries group the words into these records, then chooses the record that fits. Login
// and password are optional, so a missing keyword differs from an empty value. Scope guards blank
// the buffer and the words on the failure paths too.
struct Entry {
    bool isDefault = false;
    QString machine;
    std::optional<QString> login;
    std::optional<QString> password;
};

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool is(const QByteArray &token, const char *keyword)
{
    return token.compare(keyword, Qt::CaseInsensitive) == 0;
}

// The tokens as curl splits them: blanks between them, "#" starting a token makes the rest of
// the line a comment, a token starting with a double quote runs to the closing one with \n, \r,
// \t and any other escaped character as itself. A "macdef" (a macro for ftp) takes the rest of
// its line and every line up to the first empty one.
bool tokens(const QByteArray &text, QList<QByteArray> &out, QString *syntaxError)
{
    bool inMacro = false;
    qsizetype number = 0;
    // number counts lines from 0 and rises in the loop header, so macro lines left by continue
    // count too: an open quote on the third line is found at 2 and reported as 3.
    for (qsizetype start = 0; start < text.size(); ++number) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        const QByteArrayView line(text.constData() + start, end - start);
        start = end + 1;
        if (inMacro) {
            // A macro ends at a line with nothing on it, or with the lone \r of a \r\n ending; a
            // line of spaces still belongs to the body.
            if (line.isEmpty() || (line.size() == 1 && line[0] == '\r'))
                inMacro = false;
            continue;
        }
        qsizetype i = 0;
        while (i < line.size()) {
            while (i < line.size() && isSpace(line[i]))
                ++i;
            if (i == line.size() || line[i] == '#')
                break;
            QByteArray token;
            if (line[i] != '"') {
                const qsizetype first = i;
                while (i < line.size() && !isSpace(line[i]))
                    ++i;
                token = line.sliced(first, i - first).toByteArray();
            } else {
                bool closed = false;
                for (++i; i < line.size(); ++i) {
                    char c = line[i];
                    if (c == '"') {
                        closed = true;
                        // Steps past the closing quote, so the next token may follow without a
                        // blank: "a"b gives a, then b.
                        ++i;
                        break;
                    }
                    if (c == '\\') {
                        // A backslash ending the line has nothing to escape; closed stays false
                        // and the quote is reported as open.
                        if (++i == line.size())
                            break;
                        c = line[i];
                        c = c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
                    }
                    token += c;
                }
                if (!closed) {
                    if (syntaxError)
                        *syntaxError
                            = QStringLiteral("un guillemet n'est pas refermé à la ligne %1")
                                  .arg(number + 1);
                    return false;
                }
            }
            // out spans the lines, so a macro's name may stand on the line after its macdef. An
            // empty quoted name starts no macro and is kept as a word.
            if (out.isEmpty() || !is(out.last(), "macdef") || token.isEmpty()) {
                out.append(token);
                continue;
            }
            // A macro's name, then its body.
            out.removeLast();
            inMacro = true;
            break;
        }
    }
    return true;
}

// Every entry, in the file's order; keywords outside an entry and words unknown are skipped
// as curl skips them.
QList<Entry> entries(const QList<QByteArray> &words)
{
    QList<Entry> result;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QByteArray &word = words[i];
        const bool hasValue = i + 1 < words.size();
        if (is(word, "default")) {
            result.append(Entry { true, {}, {}, {} });
        } else if (is(word, "machine") && hasValue) {
            // Consuming the value with ++i, here and below, keeps it from being read as a keyword:
            // a host or password spelled "login" stays a value.
            result.append(Entry { false, QString::fromUtf8(words[++i]), {}, {} });
        } else if (is(word, "login") && hasValue) {
            const QString value = QString::fromUtf8(words[++i]);
            if (!result.isEmpty())
                result.last().login = value;
        } else if (is(word, "password") && hasValue) {
            const QString value = QString::fromUtf8(words[++i]);
            if (!result.isEmpty())
                result.last().password = value;
        } else if (is(word, "account") && hasValue) {
            ++i;
        }
    }
    return result;
}

// The bytes read may hold every password of the file: never left behind in freed memory.
void wipe(QByteArray &bytes)
{
    // Filling an array that shares its bytes would detach it first, blanking a new copy and
    // leaving the shared bytes untouched.
    if (!bytes.isDetached())
        return;
    bytes.fill('\0');
}

} // namespace

QString DefaultNetrcPath()
{
    return QDir::homePath() + QStringLiteral("/.netrc");
}

std::optional<TNetrcLogin> FindNetrcLogin(
    const QByteArray &text, const QString &host, const QString &user, QString *syntaxError)
{
    QList<QByteArray> words;
    const auto wipeWords = qScopeGuard([&words] {
        for (QByteArray &word : words)
            wipe(word);
    });
    if (!tokens(text, words, syntaxError))
        return std::nullopt;
    const QList<Entry> all = entries(words);
    // An entry without a login equals no user, so it fits only when none is asked for. Case counts
    // here, unlike for the host.
    const auto fits = [&user](const Entry &entry) { return user.isEmpty() || entry.login == user; };
    const Entry *found = nullptr;
    // For host h and user bob, a "machine h" entry of alice is passed over, and a default entry of
    // bob can still be found below.
    for (const Entry &entry : all) {
        if (!entry.isDefault && entry.machine.compare(host, Qt::CaseInsensitive) == 0
            && fits(entry)) {
            found = &entry;
            break;
        }
    }
    // "default" stands for every other host, even when it is not written last.
    for (qsizetype i = 0; !found && i < all.size(); ++i) {
        if (all[i].isDefault && fits(all[i]))
            found = &all[i];
    }
    if (!found)
        return std::nullopt;
    return TNetrcLogin { found->login.value_or(QString()), found->password.value_or(QString()) };
}

TNetrcAnswer ReadNetrcLogin(const QString &path, const QString &host, const QString &user)
{
    TNetrcAnswer answer;
    const auto refuse = [&answer, &path](const QString &reason) {
        answer.refusal = FrenchSpacing(QStringLiteral("Le fichier « %1 » n'est pas lu : %2."))
                             .arg(ShownFileName(path), reason);
        return answer;
    };
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer, O_NOCTTY keeps a terminal
    // from becoming the controlling one, and O_CLOEXEC closes the descriptor in programs started
    // meanwhile.
    const int fd
        = ::open(NativeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return answer;
        return refuse(SystemErrorText(error));
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat info { };
    // Asks the descriptor, not the path, so the checks concern the very file being read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0)
        return refuse(SystemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        return refuse(QStringLiteral("ce n'est pas un fichier ordinaire"));
    if (info.st_uid != ::geteuid())
        return refuse(QStringLiteral("il appartient à un autre utilisateur"));
    // One bit for group or others is enough, execute included: 0600 and 0400 pass, 0640 and 0601
    // are refused.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return refuse(QStringLiteral("d'autres utilisateurs que vous peuvent le lire ou le "
                                     "modifier (chmod 600 le rend privé)"));
    const QString tooLarge = QStringLiteral("il dépasse 1\u00a0Mio");
    if (info.st_size > MaxNetrcSize)
        return refuse(tooLarge);

    // The extra byte reveals a file that grew after fstat: 1048576 bytes pass, 1048577 are
    // refused. Allocated whole, the buffer is not moved while it fills, which would leave a copy
    // behind.
    QByteArray bytes(qsizetype(MaxNetrcSize + 1), '\0');
    const auto wipeBytes = qScopeGuard([&bytes] { wipe(bytes); });
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refuse(SystemErrorText(errno));
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > MaxNetrcSize)
        return refuse(tooLarge);
    QString syntaxError;
    // fromRawData lends the buffer without copying or sharing it, so bytes stays detached and wipe
    // does blank it on return.
    answer.login = FindNetrcLogin(
        QByteArray::fromRawData(bytes.constData(), filled), host, user, &syntaxError);
    if (!syntaxError.isEmpty())
        return refuse(syntaxError);
    return answer;
}
