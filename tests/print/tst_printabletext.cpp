// SPDX-License-Identifier: GPL-3.0-or-later
#include "printabletext.h"

#include <QFontDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The sheet's font is "Arial", which fontconfig gives as Liberation Sans, with Symbola beside it
// for symbols and the older emoji, and, as the project's machines are set up, no CJK font. A
// machine set up otherwise skips the rows whose fonts it has, or lacks, as fontconfig tells.
class TestPrintableText : public QObject {
    Q_OBJECT

private slots:
    void marks_data();
    void marks();
};

void TestPrintableText::marks_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("printed");

    const QString mark(QChar(0xFFFD));
    QTest::newRow("French, accents and ligature")
        << QStringLiteral("Dr Lefèvre — Œdème, ﬁn") << QStringLiteral("Dr Lefèvre — Œdème, ﬁn");
    // Not in Liberation Sans, drawn by a font that fontconfig puts in its place.
    QTest::newRow("symbols and an emoji another font has") << QStringLiteral(
        "☎ Rappeler ✓ \U0001F476 Bébé") << QStringLiteral("☎ Rappeler ✓ \U0001F476 Bébé");
    QTest::newRow("an emoji no font has")
        << QStringLiteral("\U0001FA7A Dr Roux") << mark + QStringLiteral(" Dr Roux");
    // The selector after it draws nothing of its own: it is no second mark.
    QTest::newRow("an emoji no font has, with its selector") << QStringLiteral(
        "\U0001F9B7\uFE0F Détartrage") << mark + QStringLiteral("\uFE0F Détartrage");
    QTest::newRow("a Chinese name")
        << QStringLiteral("M. 张伟") << QStringLiteral("M. ") + mark + mark;
    // A title cut short in the middle of a pair.
    QTest::newRow("a lone half of a pair")
        << QStringLiteral("Bébé \U0001F476").left(6) << QStringLiteral("Bébé ") + mark;
}

namespace {

// Whether some installed font has the character, as fontconfig itself answers.
bool fontconfigHas(char32_t character)
{
    QProcess list;
    list.start(QStringLiteral("fc-list"),
        { QStringLiteral(":charset=%1").arg(uint(character), 0, 16), QStringLiteral("family") });
    if (!list.waitForFinished(30000) || list.exitCode() != 0)
        return false;
    return !list.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

void TestPrintableText::marks()
{
    QFETCH(QString, title);
    QFETCH(QString, printed);
    if (QStandardPaths::findExecutable(QStringLiteral("fc-list")).isEmpty())
        QSKIP("fc-list is not installed");
    // Compared character by character: a row holds on the machines whose fonts it assumes.
    const QList<uint> before = title.toUcs4();
    const QList<uint> after = printed.toUcs4();
    for (qsizetype i = 0; i < std::min(before.size(), after.size()); ++i) {
        const bool kept = before[i] == after[i];
        if (QChar::isSurrogate(before[i]) || before[i] < 0x2000 || before[i] == 0xFE0F)
            continue;
        if (kept != fontconfigHas(char32_t(before[i])))
            QSKIP(qPrintable(QStringLiteral("the fonts here %1 U+%2")
                                 .arg(kept ? QStringLiteral("lack") : QStringLiteral("have"))
                                 .arg(before[i], 4, 16, QLatin1Char('0'))));
    }
    QCOMPARE(PrintableText(title, QFont(QStringLiteral("Arial"))), printed);
}

QTEST_MAIN(TestPrintableText)
#include "tst_printabletext.moc"
