// SPDX-License-Identifier: GPL-3.0-or-later
#include "translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <memory>

// The texts that Qt itself draws in our window (context menus, message box buttons) must be
// French even on a system set to another language.
// Lists the texts that one kind of widget shows.
using TextsShown = QStringList (*)();
Q_DECLARE_METATYPE(TextsShown)

class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void qtTexts_data();
    void qtTexts();
};

namespace {

QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        if (!action->isSeparator())
            texts << QString(action->text())
                         .remove(QLatin1Char('&'))
                         .section(QLatin1Char('\t'), 0, 0);
    }
    return texts;
}

QStringList lineEditMenu()
{
    QLineEdit edit(QStringLiteral("texte"));
    edit.selectAll();
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    return actionTexts(*menu);
}

// A spin box builds its menu inside its context-menu event and runs it at once; read it while
// it is open.
QStringList spinBoxMenu()
{
    QSpinBox spin;
    spin.show();
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            texts = actionTexts(*menu);
            menu->close();
        }
    });
    QContextMenuEvent event(
        QContextMenuEvent::Keyboard, QPoint(1, 1), spin.mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(&spin, &event);
    return texts;
}

QStringList messageBoxButtons()
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Tempadix"), QStringLiteral("texte"),
        QMessageBox::Ok | QMessageBox::Cancel);
    return { box.button(QMessageBox::Ok)->text(), box.button(QMessageBox::Cancel)->text() };
}

} // namespace

void TestTranslations::initTestCase()
{
    // Without an English system the test would prove nothing.
    QCOMPARE(QLocale::system().language(), QLocale::English);
    LoadQtTranslations(*QCoreApplication::instance());
}

void TestTranslations::qtTexts_data()
{
    QTest::addColumn<TextsShown>("shown");
    QTest::addColumn<QStringList>("french");

    QTest::newRow("menu d'une zone de saisie") << TextsShown(
        &lineEditMenu) << QStringList { "Couper", "Copier", "Coller", "Tout sélectionner" };
    QTest::newRow("menu d'un champ numérique") << TextsShown(
        &spinBoxMenu) << QStringList { "Couper", "Copier", "Coller", "Augmenter", "Diminuer" };
    QTest::newRow("boutons d'une boîte de message")
        << TextsShown(&messageBoxButtons) << QStringList { "OK", "Annuler" };
}

void TestTranslations::qtTexts()
{
    QFETCH(TextsShown, shown);
    QFETCH(QStringList, french);

    const QStringList texts = shown();
    for (const QString &text : french) {
        QVERIFY2(texts.contains(text),
            qPrintable(QStringLiteral("« %1 » manque parmi : %2")
                           .arg(text, texts.join(QLatin1String(" | ")))));
    }
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
