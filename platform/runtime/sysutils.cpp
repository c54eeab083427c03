// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysutils.h"

#include "exceptions.h"

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale.h>

namespace {

// Converts text to integers, does floating-point arithmetic that throws instead of returning NaN
// or overflowing, words system errors in French, and prepares file names and text for display. The
// three StrToInt variants share one parser and differ only in how they report a refusal.
// FileNameFromNative() turns bytes that are not UTF-8 into lone low surrogates, and
// NativeFileName() turns them back, so such a name still reaches the same file. ShownFileName() is
// for display only, since it discards those bytes.
[[noreturn]] void notAnInteger(const QString &text)
{
    throw EConvertError(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Skips leading spaces but refuses any other stray character, trailing spaces included: "  -12"
// gives -12, "12 " fails. On failure out is left untouched, which TryStrToInt() passes on to its
// callers.
bool parseInt(const QString &text, int &out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i) == u' ')
        ++i;
    if (i == n)
        return false;
    std::int64_t value = 0;
    if (text.at(i) == u'$') {
        // Hexadecimal takes the 32-bit pattern as it stands: "$FFFFFFFF" is -1.
        ++i;
        if (i == n)
            return false;
        for (; i < n; ++i) {
            const int d = hexDigit(text.at(i));
            if (d < 0)
                return false;
            value = value * 16 + d;
            // Tested after each digit, so the 64-bit value cannot overflow however long the text
            // is. Leading zeros do no harm, as the value is limited and not the number of digits.
            if (value > 0xFFFFFFFFLL)
                return false;
        }
        out = static_cast<int>(static_cast<std::uint32_t>(value));
        return true;
    }
    bool negative = false;
    if (text.at(i) == u'+' || text.at(i) == u'-') {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i == n)
        return false;
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not. The
    // sign is applied in 64 bits, where 2147483648 still fits, before narrowing to int.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < u'0' || u > u'9')
            return false;
        value = value * 10 + (u - u'0');
        if (value > limit)
            return false;
    }
    out = static_cast<int>(negative ? -value : value);
    return true;
}

} // namespace

int StrToInt(const QString &text)
{
    int value = 0;
    if (!parseInt(text, value))
        notAnInteger(text);
    return value;
}

int StrToIntDef(const QString &text, int fallback)
{
    int value = 0;
    return parseInt(text, value) ? value : fallback;
}

bool TryStrToInt(const QString &text, int &value)
{
    return parseInt(text, value);
}

QString IntToStr(std::int64_t value)
{
    return QString::number(value);
}

int Round(double value)
{
    // Checked first because converting a double outside the range of int is undefined. The two
    // bounds differ because ties go to even: 2147483647.5 would round up to 2147483648, which does
    // not fit, while -2147483648.5 rounds to -2147483648, which does.
    if (std::isnan(value) || value >= 2147483647.5 || value < -2147483648.5)
        throw EInvalidOp(QStringLiteral("Opération flottante incorrecte"));
    // nearbyint follows the default rounding mode, which is to nearest, ties to even.
    return static_cast<int>(std::nearbyint(value));
}

double FDiv(double a, double b)
{
    // Settled before dividing, since IEEE division would quietly return an infinity or NaN. 0/0
    // and NaN/0 are invalid operations; another dividend, such as 5/0, is a division by zero.
    if (b == 0.0) {
        if (a == 0.0 || std::isnan(a))
            throw EInvalidOp(QStringLiteral("Opération flottante incorrecte"));
        throw EZeroDivide(QStringLiteral("Division flottante par zéro"));
    }
    const double r = a / b;
    if (std::isnan(r))
        throw EInvalidOp(QStringLiteral("Opération flottante incorrecte"));
    // An infinite result is an overflow only when the dividend was finite, as in 1e308 / 1e-10. An
    // infinite dividend over a finite divisor gives back its infinity without an error.
    if (std::isinf(r) && !std::isinf(a))
        throw EOverflow(QStringLiteral("Dépassement de capacité de virgule flottante"));
    return r;
}

double FMul(double a, double b)
{
    const double r = a * b;
    // Reached when an operand is already NaN, or for zero times infinity.
    if (std::isnan(r))
        throw EInvalidOp(QStringLiteral("Opération flottante incorrecte"));
    if (std::isinf(r) && !std::isinf(a) && !std::isinf(b))
        throw EOverflow(QStringLiteral("Dépassement de capacité de virgule flottante"));
    return r;
}

QString ExtractFilePath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    // Keeps the final slash, so a file name can be appended directly: "/a/b.txt" gives "/a/", and
    // "b.txt" gives an empty string.
    return slash < 0 ? QString() : path.left(slash + 1);
}

namespace {

// Our own words for the errors the program reports: the C library's French texts live in a
// package that a minimal system lacks, and then it gives English ones.
const char *ownErrorText(int error)
{
    // A number not listed yields nullptr, which sends SystemErrorText() on to its next source. The
    // texts start in lower case because they are placed after a colon or in parentheses.
    switch (error) {
    case ENOSPC:
        return "plus de place sur le disque";
    case EDQUOT:
        return "quota d'espace disque dépassé";
    case EFBIG:
        return "fichier trop volumineux";
    case EACCES:
    case EPERM:
        return "permission refusée";
    case EROFS:
        return "système de fichiers en lecture seule";
    case ENOENT:
        return "fichier ou dossier introuvable";
    case ENOTDIR:
        return "un élément du chemin n'est pas un dossier";
    case EISDIR:
        return "c'est un dossier";
    case EEXIST:
        return "le fichier existe déjà";
    case EBUSY:
        return "périphérique ou ressource occupés";
    case ETXTBSY:
        return "fichier en cours d'utilisation par un programme";
    case EIO:
        return "erreur d'entrée-sortie";
    case ENAMETOOLONG:
        return "nom trop long";
    case ELOOP:
        return "trop de liens symboliques";
    case EMFILE:
        return "trop de fichiers ouverts par le programme";
    case ENFILE:
        return "trop de fichiers ouverts sur le système";
    case EINVAL:
        return "opération refusée par le système (paramètre incorrect)";
    case EPIPE:
        return "le lecteur a fermé le tube";
    case ENXIO:
        return "périphérique absent";
    case ENODEV:
        return "aucun périphérique de ce type";
    case EAGAIN:
        return "ressource momentanément indisponible";
    case EINTR:
        return "opération interrompue";
    case ENOMEM:
        return "mémoire insuffisante";
    case ECONNREFUSED:
        return "connexion refusée";
    case ETIMEDOUT:
        return "délai d'attente dépassé";
    case EHOSTUNREACH:
        return "machine injoignable";
    case EBADF:
        return "sortie fermée";
    default:
        return nullptr;
    }
}

// The C library's own French text for other errors, when its catalogue is installed and the
// language list does not ask for another language first; empty otherwise.
QString libraryFrenchText(int error)
{
    const QByteArray languages = qgetenv("LANGUAGE");
    // LANGUAGE takes precedence over the locale when messages are translated, so a list such as
    // "en:fr" would give English text even through the French locale. Only the first entry matters
    // here.
    if (!languages.isEmpty() && !languages.startsWith("fr"))
        return {};
    // Created once and kept for the life of the program, so the locale is not loaded again for
    // each error. The second spelling is tried only when the first is not found.
    static const locale_t french = [] {
        locale_t l = ::newlocale(LC_ALL_MASK, "fr_FR.UTF-8", locale_t(nullptr));
        return l ? l : ::newlocale(LC_ALL_MASK, "fr_FR.utf8", locale_t(nullptr));
    }();
    static const locale_t untranslated = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    if (!french || !untranslated)
        return {};
    // Copied at once, because the next strerror_l() call may reuse the buffer behind the returned
    // pointer.
    const QByteArray text = ::strerror_l(error, french);
    // Untranslated, the catalogue was missing; an unknown number reads "Erreur inconnue 4000".
    if (text == ::strerror_l(error, untranslated) || !::strerrorname_np(error))
        return {};
    QString result = QString::fromUtf8(text);
    // Lowers the capital so that the text reads like those of ownErrorText().
    result[0] = result.at(0).toLower();
    return result;
}

} // namespace

// Tries the program's own words, then the C library's French, then the symbolic name, and last the
// bare number. The result is never empty: 4000, which has no name, reads "erreur système non
// répertoriée (code 4000)".
QString SystemErrorText(int error)
{
    if (const char *own = ownErrorText(error))
        return QString::fromUtf8(own);
    const QString library = libraryFrenchText(error);
    if (!library.isEmpty())
        return library;
    if (const char *name = ::strerrorname_np(error))
        return QStringLiteral("erreur système %1").arg(QLatin1String(name));
    return QStringLiteral("erreur système non répertoriée (code %1)").arg(error);
}

// Works back from a message to its error number, for callers that hold only the text, then words
// that number in French.
QString SystemErrorText(const QString &systemText)
{
    // QSaveFile's own words for an existing file it may not write.
    static const QRegularExpression notWritable(
        QStringLiteral("^Existing file .* is not writable$"));
    if (notWritable.match(systemText).hasMatch())
        return SystemErrorText(EACCES);
    static const locale_t untranslated = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    // A null argument only reports the calling thread's locale and changes nothing.
    const locale_t current = ::uselocale(locale_t(nullptr));
    const QByteArray text = systemText.toUtf8();
    for (int error = 1; error < 256; ++error) {
        if (!::strerrorname_np(error))
            continue;
        // The message may be untranslated or in the language of the current locale, so each named
        // number is compared in both forms.
        if ((untranslated && text == ::strerror_l(error, untranslated))
            || text == ::strerror_l(error, current))
            return SystemErrorText(error);
    }
    // Text that matches no known error is passed on as received, so its information is not lost.
    return systemText;
}

// Gives a form for comparing names without regard to case or accents: "Éric" becomes "eric". The
// decomposition must come first, as it splits "É" into "E" and a separate mark that the loop can
// drop.
QString FoldedName(const QString &text)
{
    QString result;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c.toLower());
    }
    return result;
}

QString FileNameFromNative(const QByteArray &name)
{
    QString text;
    text.reserve(name.size());
    qsizetype i = 0;
    while (i < name.size()) {
        // The longest run that is UTF-8, then one byte that is not.
        qsizetype end = i;
        while (end < name.size()) {
            const auto lead = uchar(name[end]);
            // The sequence length announced by the first byte. Zero marks bytes that cannot start
            // a sequence: continuation bytes, 0xC0, 0xC1 and those above 0xF4.
            const qsizetype length = lead < 0x80 ? 1
                : lead >= 0xC2 && lead <= 0xDF   ? 2
                : lead >= 0xE0 && lead <= 0xEF   ? 3
                : lead >= 0xF0 && lead <= 0xF4   ? 4
                                                 : 0;
            if (length == 0 || end + length > name.size())
                break;
            // A sequence UTF-8 forbids (an overlong form, a surrogate) does not come back the
            // same.
            const QByteArray sequence = name.sliced(end, length);
            if (length > 1 && QString::fromUtf8(sequence).toUtf8() != sequence)
                break;
            end += length;
        }
        text += QString::fromUtf8(name.sliced(i, end - i));
        // Escapes just one byte, then looks for UTF-8 again from the next. A Latin-1 "é", byte
        // 0xE9, becomes U+DCE9. Advancing end here ensures progress even when the run before it
        // was empty.
        if (end < name.size())
            text += QChar(ushort(0xDC00 + uchar(name[end++])));
        i = end;
    }
    return text;
}

bool IsNativeByte(QStringView text, qsizetype i)
{
    // The second half of a pair, U+DC00-U+DFFF after U+D800-U+DBFF, is a character's.
    const char16_t c = text[i].unicode();
    // Starts at 0x80 because lower bytes are ASCII and are never escaped. The index must lie
    // within the text.
    return c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

QByteArray NativeFileName(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype from = 0;
    // Goes one step past the end so that the last run is written too. For "a", U+DCE9, "b" the
    // loop writes "a", then byte 0xE9, then "b".
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsNativeByte(name, i))
            continue;
        // Runs between escaped bytes are encoded separately, since toUtf8() cannot encode a lone
        // surrogate and would put a substitute in its place.
        bytes += QStringView(name).sliced(from, i - from).toUtf8();
        if (i < name.size())
            bytes += char(name[i].unicode() - 0xDC00);
        from = i + 1;
    }
    return bytes;
}

QString ShownFileName(const QString &name)
{
    QString shown = name;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // One unit replaces one unit, so positions in name and shown stay aligned.
        if (IsNativeByte(name, i))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}

// Turns spaces already present before a mark or inside guillemets into no-break spaces, so that a
// line cannot wrap there. It adds none: "Quoi ?" changes, "Quoi?" does not.
QString FrenchSpacing(const QString &text)
{
    static const QRegularExpression beforeMark(QStringLiteral(" ([:;?!])"));
    QString result = text;
    result.replace(beforeMark, QStringLiteral("\u00A0\\1"));
    result.replace(QStringLiteral("« "), QStringLiteral("«\u00A0"));
    result.replace(QStringLiteral(" »"), QStringLiteral("\u00A0»"));
    return result;
}

QString QuotedExcerpt(const QString &text)
{
    // Counted in UTF-16 units, so a character outside the basic plane takes two.
    constexpr qsizetype Shown = 60;
    QString shown;
    shown.reserve(std::min(text.size(), Shown) + 1);
    for (qsizetype i = 0; i < text.size() && i < Shown; ++i) {
        const QChar c = text[i];
        // A pair cut in two by the limit would leave half a character.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // With a pair starting at index 59, the second half would be unit 61, so the excerpt
            // stops at 59 units.
            if (i + 1 >= Shown)
                break;
            shown.append(c).append(text[++i]);
            continue;
        }
        // Line breaks, control characters and lone surrogates become "?", which keeps the excerpt
        // on one line.
        shown.append(c.isPrint() ? c : QChar(u'?'));
    }
    // Each unit taken adds exactly one unit, so a shorter result means that the text was cut.
    if (shown.size() < text.size())
        shown.append(u'…');
    return QStringLiteral("« %1 »").arg(shown);
}
