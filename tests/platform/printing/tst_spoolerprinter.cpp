// SPDX-License-Identifier: GPL-3.0-or-later
#include "exceptions.h"
#include "modulefile.h"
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
    void brokenModuleIsNeverLoaded_data();
    void brokenModuleIsNeverLoaded();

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

void tst_SpoolerPrinter::brokenModuleIsNeverLoaded_data()
{
    QTest::addColumn<qint64>("length"); // of the real module kept; -1: all of it
    QTest::addColumn<QByteArray>("content"); // instead of the module, when not null
    QTest::newRow("whole") << qint64(-1) << QByteArray();
    // An interrupted copy: the loader would map pages past the end, and the program die of
    // SIGBUS at the first one it touches.
    QTest::newRow("cut at 50000 bytes") << qint64(50000) << QByteArray();
    QTest::newRow("its headers only") << qint64(64) << QByteArray();
    QTest::newRow("the section table cut short") << qint64(-2) << QByteArray();
    QTest::newRow("empty") << qint64(0) << QByteArray();
    QTest::newRow("not a module") << qint64(0) << QByteArray("#!/bin/sh\necho\n");
}

// A module file that is not whole is refused before the loader sees it, with the error that
// names it.
void tst_SpoolerPrinter::brokenModuleIsNeverLoaded()
{
    QFETCH(qint64, length);
    QFETCH(QByteArray, content);
    QFile module(QStringLiteral(TEMPADIX_SPOOLER_MODULE));
    QVERIFY(module.open(QIODevice::ReadOnly));
    QByteArray bytes = content.isNull() ? module.readAll() : content;
    if (content.isNull() && length != -1)
        bytes.truncate(length == -2 ? bytes.size() - 1 : length);
    const bool whole = content.isNull() && length == -1;

    // Where the program looks for it: beside itself.
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/')
        + QLatin1String(SpoolerModuleFile);
    QFile copy(path);
    QVERIFY(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(copy.write(bytes), bytes.size());
    copy.close();
    const auto removeCopy = qScopeGuard([&copy] { copy.remove(); });

    QCOMPARE(IsWholeElfFile(path), whole);
    if (whole)
        return; // loading it would leave it loaded for the other tests
    const std::unique_ptr<TPrinter> printer = CreateSystemPrinter();
    try {
        printer->Orientation();
        QFAIL("a broken module was used");
    } catch (const EPrinter &e) {
        QCOMPARE(e.Message(),
            QStringLiteral("Le module d'impression « %1 » est absent ou ne peut pas être chargé : "
                           "le fichier est endommagé ou incomplet")
                .arg(path));
    }
}

QTEST_MAIN(tst_SpoolerPrinter)
#include "tst_spoolerprinter.moc"
