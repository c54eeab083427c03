// SPDX-License-Identifier: GPL-3.0-or-later
#include "exceptions.h"
#include "spoolerprinter.h"
#include "testsupport.h"

#include <QtTest>
#include <functional>

// The program's spooler printer stands in for a module loaded at its first use. This suite uses
// no linked spooler and has no module beside it: what needs the spooler fails with a French
// error, and what does not need it works without loading anything.
class tst_SpoolerPrinter : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answersWithoutTheModule();
    void usesNeedingTheModuleFail_data();
    void usesNeedingTheModuleFail();

private:
    TestEnvironment env;
};

using Use = std::function<void(TPrinter &)>;
Q_DECLARE_METATYPE(Use)

void tst_SpoolerPrinter::initTestCase()
{
    SetLinkedSpooler(nullptr);
}

void tst_SpoolerPrinter::answersWithoutTheModule()
{
    const std::unique_ptr<TPrinter> printer = CreateSystemPrinter(QStringLiteral("cabinet"));
    auto *spooler = dynamic_cast<TSpoolerPrinter *>(printer.get());
    QVERIFY(spooler);
    QCOMPARE(spooler->DestinationName(), QString());
    QVERIFY(!printer->Printing());
    printer->Abort(); // nothing open, nothing to load
}

void tst_SpoolerPrinter::usesNeedingTheModuleFail_data()
{
    QTest::addColumn<Use>("use");
    QTest::newRow("orientation") << Use([](TPrinter &p) { p.Orientation(); });
    QTest::newRow("begin a document") << Use([](TPrinter &p) { p.BeginDoc(); });
    QTest::newRow("page width") << Use([](TPrinter &p) { p.PageWidth(); });
    QTest::newRow("listing the queues") << Use([](TPrinter &) { ListSpoolerQueues(1000); });
}

void tst_SpoolerPrinter::usesNeedingTheModuleFail()
{
    QFETCH(Use, use);
    const std::unique_ptr<TPrinter> printer = CreateSystemPrinter();
    // Asked twice: a failure is not kept, the module is looked for again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            use(*printer);
            QFAIL("no error without the module");
        } catch (const EPrinter &e) {
            QVERIFY2(e.Message().startsWith(QStringLiteral("Le module d'impression « "))
                    && e.Message().contains(QLatin1String(SpoolerModuleFile)),
                qPrintable(e.Message()));
        }
    }
    QVERIFY(!printer->Printing());
}

QTEST_MAIN(tst_SpoolerPrinter)
#include "tst_spoolerprinter.moc"
