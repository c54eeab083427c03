// SPDX-License-Identifier: GPL-3.0-or-later
#include "printabletext.h"

#include <QFontDatabase>
#include <QtTest>

// The sheet's font is "Arial", which fontconfig gives as Liberation Sans, with Symbola beside it
// for symbols and the older emoji, and, as the project's machines are set up, no CJK font.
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

void TestPrintableText::marks()
{
    QFETCH(QString, title);
    QFETCH(QString, printed);
    QCOMPARE(PrintableText(title, QFont(QStringLiteral("Arial"))), printed);
}

QTEST_MAIN(TestPrintableText)
#include "tst_printabletext.moc"
