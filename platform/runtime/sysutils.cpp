// SPDX-License-Identifier: GPL-3.0-or-later
#include "sysutils.h"

#include "exceptions.h"

#include <cmath>
#include <limits>

namespace {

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
    if (std::isnan(value) || value >= 2147483647.5 || value < -2147483648.5)
        throw EInvalidOp(QStringLiteral("Opération flottante incorrecte"));
    // nearbyint follows the default rounding mode, which is to nearest, ties to even.
    return static_cast<int>(std::nearbyint(value));
}

double FDiv(double a, double b)
{
    if (b == 0.0) {
        if (a == 0.0 || std::isnan(a))
            throw EInvalidOp(QStringLiteral("Opération flottante incorrecte"));
        throw EZeroDivide(QStringLiteral("Division flottante par zéro"));
    }
    const double r = a / b;
    if (std::isnan(r))
        throw EInvalidOp(QStringLiteral("Opération flottante incorrecte"));
    if (std::isinf(r) && !std::isinf(a))
        throw EOverflow(QStringLiteral("Dépassement de capacité de virgule flottante"));
    return r;
}

double FMul(double a, double b)
{
    const double r = a * b;
    if (std::isnan(r))
        throw EInvalidOp(QStringLiteral("Opération flottante incorrecte"));
    if (std::isinf(r) && !std::isinf(a) && !std::isinf(b))
        throw EOverflow(QStringLiteral("Dépassement de capacité de virgule flottante"));
    return r;
}

QString ExtractFilePath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}
