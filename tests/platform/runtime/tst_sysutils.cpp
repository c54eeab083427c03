// SPDX-License-Identifier: GPL-3.0-or-later
#include "exceptions.h"
#include "sysutils.h"

#include <QtTest>
#include <cerrno>
#include <cstring>
#include <libintl.h>
#include <limits>
#include <locale.h>
#include <optional>

class tst_SysUtils : public QObject {
    Q_OBJECT
private slots:
    void strToInt_data();
    void strToInt();
    void intToStr_data();
    void intToStr();
    void round_data();
    void round();
    void division_data();
    void division();
    void extractFilePath_data();
    void extractFilePath();
    void fileNames_data();
    void fileNames();
    void frenchSpacing_data();
    void frenchSpacing();
    void systemErrorText_data();
    void systemErrorText();
    void systemErrorTextOfLibraries_data();
    void systemErrorTextOfLibraries();
};

void tst_SysUtils::strToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << "20" << true << 20;
    QTest::newRow("leading blanks") << "   7" << true << 7;
    QTest::newRow("plus sign") << "+15" << true << 15;
    QTest::newRow("minus sign") << "-20" << true << -20;
    QTest::newRow("leading zeros") << "0030" << true << 30;
    QTest::newRow("hex") << "$1E" << true << 30;
    QTest::newRow("hex lower case") << "$ff" << true << 255;
    QTest::newRow("hex all bits is -1") << "$FFFFFFFF" << true << -1;
    QTest::newRow("largest") << "2147483647" << true << std::numeric_limits<int>::max();
    QTest::newRow("smallest") << "-2147483648" << true << std::numeric_limits<int>::min();
    QTest::newRow("one above largest") << "2147483648" << false << 0;
    QTest::newRow("one below smallest") << "-2147483649" << false << 0;
    QTest::newRow("hex over 32 bits") << "$100000000" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("trailing blank") << "20 " << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("two signs") << "--1" << false << 0;
    QTest::newRow("dollar alone") << "$" << false << 0;
    QTest::newRow("sign before dollar") << "-$10" << false << 0;
    QTest::newRow("decimal comma") << "1,5" << false << 0;
    QTest::newRow("tab is no blank") << "\t5" << false << 0;
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\u0661") << false << 0;
}

void tst_SysUtils::strToInt()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);
    if (valid) {
        QCOMPARE(StrToInt(text), value);
        return;
    }
    try {
        StrToInt(text);
        QFAIL("no error");
    } catch (const EConvertError &e) {
        QCOMPARE(
            e.Message(), QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(text));
    }
    QCOMPARE(StrToIntDef(text, 0), 0);
}

void tst_SysUtils::intToStr_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("positive") << qint64(53) << "53";
    QTest::newRow("negative") << qint64(-167) << "-167";
    QTest::newRow("smallest int") << qint64(std::numeric_limits<int>::min()) << "-2147483648";
}

void tst_SysUtils::intToStr()
{
    QFETCH(qint64, value);
    QFETCH(QString, text);
    QCOMPARE(IntToStr(value), text);
}

void tst_SysUtils::round_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("result");
    QTest::newRow("half to even down") << 0.5 << true << 0;
    QTest::newRow("one and a half") << 1.5 << true << 2;
    QTest::newRow("two and a half") << 2.5 << true << 2;
    QTest::newRow("negative half") << -2.5 << true << -2;
    QTest::newRow("below half") << 166.49 << true << 166;
    QTest::newRow("above half") << 166.67 << true << 167;
    QTest::newRow("largest") << 2147483647.0 << true << 2147483647;
    QTest::newRow("smallest") << -2147483648.0 << true << std::numeric_limits<int>::min();
    QTest::newRow("half below smallest goes to even")
        << -2147483648.5 << true << std::numeric_limits<int>::min();
    QTest::newRow("half above largest goes to even") << 2147483646.5 << true << 2147483646;
    QTest::newRow("above 32 bits") << 2147483648.0 << false << 0;
    QTest::newRow("below 32 bits") << -2147483649.0 << false << 0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false << 0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false << 0;
}

void tst_SysUtils::round()
{
    QFETCH(double, value);
    QFETCH(bool, valid);
    QFETCH(int, result);
    if (valid) {
        QCOMPARE(Round(value), result);
        return;
    }
    try {
        Round(value);
        QFAIL("no error");
    } catch (const EInvalidOp &e) {
        QCOMPARE(e.Message(), QStringLiteral("Opération flottante incorrecte"));
    }
}

void tst_SysUtils::division_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("result");
    QTest::newRow("ordinary") << 60.0 << 40.0 << QString() << 1.5;
    QTest::newRow("by zero") << 60.0 << 0.0 << "Division flottante par zéro" << 0.0;
    QTest::newRow("negative by zero") << -60.0 << 0.0 << "Division flottante par zéro" << 0.0;
    QTest::newRow("zero by zero") << 0.0 << 0.0 << "Opération flottante incorrecte" << 0.0;
    QTest::newRow("overflow") << 1e308 << 1e-10 << "Dépassement de capacité de virgule flottante"
                              << 0.0;
    QTest::newRow("underflow is silent") << 1e-308 << 1e10 << QString() << 1e-318;
}

void tst_SysUtils::division()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(QString, error);
    QFETCH(double, result);
    try {
        const double r = FDiv(a, b);
        QVERIFY2(error.isEmpty(), "no error");
        QCOMPARE(r, result);
    } catch (const EMathError &e) {
        QCOMPARE(e.Message(), error);
    }
}

void tst_SysUtils::extractFilePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("program") << "/usr/bin/tempadix"
                             << "/usr/bin/";
    QTest::newRow("no folder") << "tempadix"
                               << "";
    QTest::newRow("root") << "/tempadix"
                          << "/";
}

void tst_SysUtils::extractFilePath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(ExtractFilePath(path), folder);
}

// A file name's bytes as text and back: UTF-8 read as such, every other byte kept alone.
// `text` with each "{XY}" as the character that keeps the byte 0xXY of a name.
static QString kept(QStringView text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'{' && i + 3 < text.size() && text[i + 3] == u'}') {
            result += QChar(ushort(0xDC00 + text.sliced(i + 1, 2).toUShort(nullptr, 16)));
            i += 3;
        } else {
            result += text[i];
        }
    }
    return result;
}

void tst_SysUtils::fileNames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("ASCII") << QByteArray("/tmp/agenda.ics") << QStringLiteral("/tmp/agenda.ics");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xf0\x9f\x93\x85")
                           << QStringLiteral("café \U0001F4C5");
    QTest::newRow("Latin-1") << QByteArray("caf\xe9.ics") << kept(u"caf{E9}.ics");
    // A lead byte without the bytes that should follow it, at the end or before ASCII.
    QTest::newRow("sequence cut short") << QByteArray("a\xc3") << kept(u"a{C3}");
    QTest::newRow("lead byte before ASCII") << QByteArray("\xe2\x82z") << kept(u"{E2}{82}z");
    // Forms UTF-8 forbids: an overlong "/", an encoded surrogate.
    QTest::newRow("overlong form") << QByteArray("\xc0\xaf") << kept(u"{C0}{AF}");
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << kept(u"{ED}{A0}{80}");
    QTest::newRow("U+FFFD itself is UTF-8")
        << QByteArray("\xef\xbf\xbd") << QStringLiteral("\uFFFD");
}

void tst_SysUtils::fileNames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(FileNameFromNative(bytes), text);
    QCOMPARE(NativeFileName(text), bytes);
}

void tst_SysUtils::frenchSpacing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString nb(QChar(0x00A0));
    QTest::newRow("before a colon")
        << QStringLiteral("Utilisation : tempadix") << "Utilisation" + nb + ": tempadix";
    QTest::newRow("before ; ? !") << QStringLiteral("A4 ; A5 ? letter !")
                                  << "A4" + nb + "; A5" + nb + "? letter" + nb + "!";
    QTest::newRow("inside quotes") << QStringLiteral("« --pdf »") << "«" + nb + "--pdf" + nb + "»";
    QTest::newRow("times and addresses keep theirs") << QStringLiteral(
        "12:30, https://exemple.fr/a?b") << QStringLiteral("12:30, https://exemple.fr/a?b");
}

void tst_SysUtils::frenchSpacing()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(FrenchSpacing(text), expected);
}

namespace {

// The C library's French texts made unreachable, as on a system without their package.
class CatalogueHidden {
public:
    CatalogueHidden() : m_saved(::bindtextdomain("libc", nullptr))
    {
        ::bindtextdomain("libc", "/nonexistent");
    }
    ~CatalogueHidden() { ::bindtextdomain("libc", m_saved.constData()); }

private:
    QByteArray m_saved;
};

QString englishText(int error)
{
    const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QString text = QString::fromUtf8(::strerror_l(error, c));
    ::freelocale(c);
    return text;
}

} // namespace

void tst_SysUtils::systemErrorText_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("catalogue");
    QTest::addColumn<QString>("expected"); // empty: any French text of our own

    const struct {
        const char *name;
        int error;
    } reported[] = { { "EACCES", EACCES }, { "EPERM", EPERM }, { "EROFS", EROFS },
        { "ENOSPC", ENOSPC }, { "EDQUOT", EDQUOT }, { "ENOENT", ENOENT }, { "ENOTDIR", ENOTDIR },
        { "EISDIR", EISDIR }, { "EEXIST", EEXIST }, { "EBUSY", EBUSY }, { "ETXTBSY", ETXTBSY },
        { "EFBIG", EFBIG }, { "EIO", EIO }, { "ENAMETOOLONG", ENAMETOOLONG }, { "ELOOP", ELOOP },
        { "EMFILE", EMFILE }, { "ENFILE", ENFILE }, { "EINVAL", EINVAL }, { "EPIPE", EPIPE },
        { "ENXIO", ENXIO }, { "ENODEV", ENODEV }, { "EAGAIN", EAGAIN }, { "EINTR", EINTR },
        { "ENOMEM", ENOMEM }, { "ECONNREFUSED", ECONNREFUSED }, { "ETIMEDOUT", ETIMEDOUT },
        { "EHOSTUNREACH", EHOSTUNREACH } };
    for (bool catalogue : { true, false }) {
        const char *where = catalogue ? "" : ", no C library catalogue";
        for (const auto &r : reported)
            QTest::addRow("%s%s", r.name, where) << r.error << catalogue << QString();
        QTest::addRow("Permission denied%s", where)
            << EACCES << catalogue << QStringLiteral("permission refusée");
        QTest::addRow("Read-only file system%s", where)
            << EROFS << catalogue << QStringLiteral("système de fichiers en lecture seule");
        QTest::addRow("an unknown number%s", where)
            << 4000 << catalogue << QStringLiteral("erreur système non répertoriée (code 4000)");
    }
    // An error we have no words for: the C library's French, else its name.
    QTest::newRow("EXDEV") << EXDEV << true << QStringLiteral("<the C library's>");
    QTest::newRow("EXDEV, no C library catalogue")
        << EXDEV << false << QStringLiteral("erreur système EXDEV");
}

// French whatever the system has installed, and never a bare number.
void tst_SysUtils::systemErrorText()
{
    QFETCH(int, error);
    QFETCH(bool, catalogue);
    QFETCH(QString, expected);
    if (catalogue && QString::fromUtf8(::strerror(EXDEV)) == englishText(EXDEV))
        QSKIP("the C library's French texts are not installed");
    std::optional<CatalogueHidden> hidden;
    if (!catalogue)
        hidden.emplace();

    const QString text = SystemErrorText(error);
    if (expected == QLatin1String("<the C library's>")) {
        expected = QString::fromUtf8(::strerror(error));
        expected[0] = expected.at(0).toLower();
    }
    if (!expected.isEmpty()) {
        QCOMPARE(text, expected);
        return;
    }
    QVERIFY(!text.isEmpty());
    QVERIFY2(text != englishText(error), qPrintable(text));
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[0-9]"))), qPrintable(text));
    QVERIFY2(text.at(0).isLower(), qPrintable(text)); // it follows a colon
}

void tst_SysUtils::systemErrorTextOfLibraries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Qt's Permission denied")
        << QStringLiteral("Permission denied") << QStringLiteral("permission refusée");
    QTest::newRow("the C library's Read-only file system") << QStringLiteral(
        "Read-only file system") << QStringLiteral("système de fichiers en lecture seule");
    QTest::newRow("the C library's French text")
        << QStringLiteral("Aucun espace disponible sur le périphérique")
        << QStringLiteral("plus de place sur le disque");
    QTest::newRow("a saved file that may not be written")
        << QStringLiteral("Existing file /home/a/.config/tempadix/tempadix.conf is not writable")
        << QStringLiteral("permission refusée");
    QTest::newRow("any other text")
        << QStringLiteral("Le disque a disparu") << QStringLiteral("Le disque a disparu");
}

void tst_SysUtils::systemErrorTextOfLibraries()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    if (text.startsWith(QLatin1String("Aucun")) && QString::fromUtf8(::strerror(ENOSPC)) != text)
        QSKIP("the C library's French texts are not installed");
    QCOMPARE(SystemErrorText(text), expected);
}

QTEST_GUILESS_MAIN(tst_SysUtils)
#include "tst_sysutils.moc"
