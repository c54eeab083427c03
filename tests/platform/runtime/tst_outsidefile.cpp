// SPDX-License-Identifier: GPL-3.0-or-later
#include "outsidefile.h"

#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(TOutsideFile::Fault)

class tst_OutsideFile : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
};

// What stands at the path: "file" (with the content), "none", "dangling link", "folder",
// "pipe", "device" or "unreadable" (a file its owner may not read).
void tst_OutsideFile::read_data()
{
    using Fault = TOutsideFile::Fault;
    QTest::addColumn<QString>("what");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("maxSize");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<qint64>("size"); // the size found when it is too large

    const QByteArray ten = "0123456789";
    QTest::newRow("regular file") << "file" << ten << qint64(100) << Fault::None << "" << 0ll;
    QTest::newRow("exactly the limit") << "file" << ten << qint64(10) << Fault::None << "" << 0ll;
    QTest::newRow("a byte over the limit")
        << "file" << ten << qint64(9) << Fault::TooLarge << "plus de 9\u00a0octets" << 10ll;
    QTest::newRow("over a limit in Mio")
        << "file" << QByteArray(1024 * 1024 + 1, 'x') << qint64(1024 * 1024) << Fault::TooLarge
        << "plus de 1\u00a0Mio" << qint64(1024 * 1024 + 1);
    QTest::newRow("missing") << "none" << QByteArray() << qint64(100) << Fault::Missing
                             << "fichier ou dossier introuvable" << 0ll;
    QTest::newRow("link to nothing") << "dangling link" << QByteArray() << qint64(100)
                                     << Fault::Missing << "fichier ou dossier introuvable" << 0ll;
    QTest::newRow("folder") << "folder" << QByteArray() << qint64(100) << Fault::Folder
                            << "c'est un dossier" << 0ll;
    // Opened the usual way, a pipe without a writer would keep the reader waiting for ever,
    // and a device would fill the memory.
    QTest::newRow("named pipe") << "pipe" << QByteArray() << qint64(100) << Fault::NotRegular
                                << "ce n'est pas un fichier ordinaire" << 0ll;
    QTest::newRow("device") << "device" << QByteArray() << qint64(100) << Fault::NotRegular
                            << "ce n'est pas un fichier ordinaire" << 0ll;
    QTest::newRow("unreadable") << "unreadable" << ten << qint64(100) << Fault::CannotOpen
                                << "permission refusée" << 0ll;
}

void tst_OutsideFile::read()
{
    using Fault = TOutsideFile::Fault;
    QFETCH(QString, what);
    QFETCH(QByteArray, content);
    QFETCH(qint64, maxSize);
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    QFETCH(qint64, size);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("fichier"));
    const QByteArray name = QFile::encodeName(path);
    if (what == QLatin1String("file") || what == QLatin1String("unreadable")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }
    if (what == QLatin1String("unreadable")) {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        QVERIFY(::chmod(name.constData(), 0) == 0);
    } else if (what == QLatin1String("dangling link")) {
        QVERIFY(::symlink("absent", name.constData()) == 0);
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("fichier")));
    } else if (what == QLatin1String("pipe")) {
        QVERIFY(::mkfifo(name.constData(), 0600) == 0);
    } else if (what == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    }

    const TOutsideFile read = ReadOutsideFile(path, maxSize);
    QCOMPARE(read.fault, fault);
    QCOMPARE(read.reason, reason);
    QCOMPARE(read.size, size);
    QCOMPARE(read.bytes, fault == Fault::None ? content : QByteArray());
}

QTEST_GUILESS_MAIN(tst_OutsideFile)
#include "tst_outsidefile.moc"
