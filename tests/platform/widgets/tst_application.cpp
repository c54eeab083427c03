// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"
#include "exceptions.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class tst_Application : public QObject {
    Q_OBJECT
private slots:
    void errorBoxText_data();
    void errorBoxText();
    void handlerErrorsReachTheBox_data();
    void handlerErrorsReachTheBox();
    void errorBoxLooksAsItShould();
    void boxesKeepFrenchSpacing_data();
    void boxesKeepFrenchSpacing();
    void startupErrorText();
};

void tst_Application::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter gets a full stop") << "Division flottante par zéro"
                                             << "Division flottante par zéro.";
    QTest::newRow("full stop kept") << "Fin."
                                    << "Fin.";
    QTest::newRow("quote comes before the full stop")
        << "'abc' n'est pas une valeur entière correcte'"
        << "'abc' n'est pas une valeur entière correcte'";
    QTest::newRow("exclamation mark") << "Attention !"
                                      << "Attention !";
    QTest::newRow("closing bracket") << "Erreur (CUPS)"
                                     << "Erreur (CUPS)";
    QTest::newRow("slash comes after") << "01/01/"
                                       << "01/01/.";
    QTest::newRow("digit") << "Semaine 2"
                           << "Semaine 2.";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_Application::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(TApplication::ErrorBoxText(message), shown);
}

void tst_Application::handlerErrorsReachTheBox_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("program error") << 0 << QStringList { "Impression en cours." };
    QTest::newRow("silent abort") << 1 << QStringList {};
    QTest::newRow("library error") << 2 << QStringList { "Mémoire insuffisante." };
    QTest::newRow("anything else") << 3 << QStringList { "Erreur inconnue." };
}

void tst_Application::handlerErrorsReachTheBox()
{
    QFETCH(int, kind);
    QFETCH(QStringList, shown);
    TestEnvironment env;
    RunHandler([kind] {
        switch (kind) {
        case 0:
            throw EPrinter(QStringLiteral("Impression en cours"));
        case 1:
            throw EAbort();
        case 2:
            throw std::bad_alloc();
        default:
            throw 42;
        }
    });
    QCOMPARE(env.TakeErrors(), shown);
}

void tst_Application::errorBoxLooksAsItShould()
{
    TApplication app;
    app.SetTitle(QStringLiteral("Tempadix"));
    QWidget main;
    main.show();
    app.SetMainForm(&main);
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool modal = false, ownedByMain = false, plain = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->buttons().size();
        modal = box->windowModality() == Qt::ApplicationModal;
        ownedByMain = box->parentWidget() == &main;
        plain = box->textFormat() == Qt::PlainText;
        box->button(QMessageBox::Ok)->click();
    });
    RunHandler([] {
        throw EConvertError(QStringLiteral("'<b>abc</b>' n'est pas une valeur entière correcte"));
    });
    QCOMPARE(caption, QStringLiteral("Tempadix"));
    QCOMPARE(text, QStringLiteral("'<b>abc</b>' n'est pas une valeur entière correcte."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    QVERIFY(modal); // the other windows take no input while it shows
    QVERIFY(ownedByMain);
    QVERIFY(plain); // typed text is shown as typed, never as markup
}

void tst_Application::boxesKeepFrenchSpacing_data()
{
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    const QString nbsp(QChar(0x00A0));
    QTest::newRow("error box") << false
                               << "Le planning n'a pas pu être enregistré dans « a.pdf » : plein"
                               << "Le planning n'a pas pu être enregistré dans «" + nbsp + "a.pdf"
            + nbsp + "»" + nbsp + ": plein.";
    QTest::newRow("notice") << true << "Valeurs remplacées ; voyez-vous ? Oui !"
                            << "Valeurs remplacées" + nbsp + "; voyez-vous" + nbsp + "? Oui" + nbsp
            + "!";
    QTest::newRow("nothing to space") << false << "Impression en cours"
                                      << "Impression en cours.";
}

void tst_Application::boxesKeepFrenchSpacing()
{
    QFETCH(bool, notice);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    TApplication app;
    QStringList texts;
    app.SetMessageBoxHookForTesting([&](const QString &, const QString &text) { texts << text; });
    if (notice)
        app.ShowNotice(message, true);
    else
        app.ShowException(EPrinter(message));
    QCOMPARE(texts, QStringList { shown });
}

void tst_Application::startupErrorText()
{
    const QString text = StartupErrorText("EOSError", QStringLiteral("Pas d'affichage"),
        reinterpret_cast<const void *>(quintptr(0x4a2b)));
    QVERIFY2(
        text.startsWith(QStringLiteral("Exception EOSError dans le module ")), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral(" à 00004A2B.\nPas d'affichage.")), qPrintable(text));
}

QTEST_MAIN(tst_Application)
#include "tst_application.moc"
