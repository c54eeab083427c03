// SPDX-License-Identifier: GPL-3.0-or-later
#include "exceptions.h"
#include "firstframe.h"
#include "testsupport.h"

#include <QWidget>
#include <QtTest>

// Work put off until the first frame must neither delay that frame nor be lost or repeated.
class tst_FirstFrame : public QObject {
    Q_OBJECT
private slots:
    void runsOnceAfterTheFirstPaint();
    void waitsForTheWindowToBeShown();
    void errorsReachTheErrorBox();

private:
    TestEnvironment env;
};

void tst_FirstFrame::runsOnceAfterTheFirstPaint()
{
    QWidget window;
    int runs = 0;
    bool paintedFirst = false;
    AfterFirstFrame(&window, [&] {
        ++runs;
        paintedFirst = window.isVisible();
    });
    window.show();
    // Nothing runs inside show(): the first frame comes first.
    QCOMPARE(runs, 0);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(runs, 1);
    QVERIFY(paintedFirst);
    window.repaint();
    window.hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QCOMPARE(runs, 1);
}

void tst_FirstFrame::waitsForTheWindowToBeShown()
{
    QWidget window;
    int runs = 0;
    AfterFirstFrame(&window, [&runs] { ++runs; });
    QTest::qWait(50);
    QCOMPARE(runs, 0);
}

void tst_FirstFrame::errorsReachTheErrorBox()
{
    QWidget window;
    AfterFirstFrame(&window, [] { throw EPrinter(QStringLiteral("Imprimante introuvable")); });
    window.show();
    QStringList errors;
    QTRY_VERIFY(!(errors += env.TakeErrors()).isEmpty());
    QCOMPARE(errors, QStringList { QStringLiteral("Imprimante introuvable.") });
}

QTEST_MAIN(tst_FirstFrame)
#include "tst_firstframe.moc"
