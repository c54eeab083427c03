// SPDX-License-Identifier: GPL-3.0-or-later
#include "multistatus.h"

#include <QTest>

// Gives ReadMultistatus documents written out in the tests and checks the list of TDavResponse it
// returns, or the error text when it returns none. One test reads a document with three responses
// field by field; the other takes its documents from a table and expects each to be refused with a
// message containing the row's fragment. No server is needed.
class TestMultistatus : public QObject {
    Q_OBJECT

private slots:
    void read();
    void refused_data();
    void refused();
};

// A PROPFIND's and a REPORT's answers as servers write them: prefixes of their own, a
// propstat for the properties found and one for those not, the response's own status.
void TestMultistatus::read()
{
    // The elements under the x prefix share local names with real ones or stand beside them, and
    // must be passed over: otherwise "autre" could end up as the calendar data. The &#13; is a
    // carriage return that survives XML's line-end normalisation, so the first line break reads as
    // CR LF and the second as LF alone.
    const QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<multistatus xmlns="DAV:" xmlns:cal="urn:ietf:params:xml:ns:caldav" xmlns:x="urn:other">
  <response>
    <href>/anne/agenda/</href>
    <propstat>
      <prop><resourcetype><collection/><cal:calendar/><x:other/></resourcetype></prop>
      <status>HTTP/1.1 200 OK</status>
    </propstat>
    <propstat>
      <prop><getetag>"faux"</getetag></prop>
      <status>HTTP/1.1 404 Not Found</status>
    </propstat>
  </response>
  <response>
    <href>/anne/agenda/r%C3%A9union.ics</href>
    <propstat>
      <prop>
        <getetag>"abc"</getetag>
        <cal:calendar-data>BEGIN:VCALENDAR&#13;
SUMMARY:A &amp; B
END:VCALENDAR</cal:calendar-data>
        <x:calendar-data>autre</x:calendar-data>
      </prop>
      <status>HTTP/1.1 200 OK</status>
    </propstat>
  </response>
  <response><href>/gone.ics</href><status>HTTP/1.1 404 Not Found</status></response>
</multistatus>)";
    QString error;
    const std::optional<QList<TDavResponse>> responses = ReadMultistatus(xml, &error);
    // A failed check returns from the test, so the optional is dereferenced below only when it
    // holds a list.
    QVERIFY2(responses, qPrintable(error));
    QCOMPARE(responses->size(), 3);
    const TDavResponse &folder = responses->at(0);
    QCOMPARE(folder.href, QStringLiteral("/anne/agenda/"));
    // This response has no status of its own and reads 200, although one of its propstats says
    // 404.
    QCOMPARE(folder.status, 200);
    QVERIFY(folder.collection);
    QVERIFY(folder.calendar);
    QCOMPARE(folder.etag, QString()); // from the 404 propstat: not found
    const TDavResponse &event = responses->at(1);
    QVERIFY(!event.collection && !event.calendar);
    // The quotes belong to the etag and are kept.
    QCOMPARE(event.etag, QStringLiteral("\"abc\""));
    QCOMPARE(event.calendarData, QStringLiteral("BEGIN:VCALENDAR\r\nSUMMARY:A & B\nEND:VCALENDAR"));
    QCOMPARE(responses->at(2).status, 404);
}

void TestMultistatus::refused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error");

    // Expanded, the href would be 8 times 10 letters. The declaration alone is reason to refuse,
    // whatever the size.
    QTest::newRow("entities declared") << QByteArray(R"(<?xml version="1.0"?>
<!DOCTYPE m [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>
<D:multistatus xmlns:D="DAV:"><D:response><D:href>&b;</D:href></D:response></D:multistatus>)")
                                       << "type de document";
    QTest::newRow("external entity") << QByteArray(R"(<?xml version="1.0"?>
<!DOCTYPE m SYSTEM "file:///etc/passwd"><D:multistatus xmlns:D="DAV:"/>)")
                                     << "type de document";
    // Well formed, so the depth of 100 nested elements is the only ground for refusal.
    QTest::newRow("too deep") << "<D:multistatus xmlns:D=\"DAV:\">"
            + QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100)
            + "</D:multistatus>"
                              << "profondément";
    // The right local name in the wrong namespace.
    QTest::newRow("another root") << QByteArray("<multistatus xmlns=\"urn:not-dav\"/>")
                                  << "multistatus";
    QTest::newRow("HTML") << QByteArray("<!DOCTYPE html><html><body>Connexion</body></html>")
                          << "type de document";
    QTest::newRow("cut short") << QByteArray("<D:multistatus xmlns:D=\"DAV:\"><D:response>")
                               << "XML lisible";
    // The length is given because the data holds a zero byte, at which a plain C string would end
    // after 2 of the 10 bytes.
    QTest::newRow("not XML") << QByteArray("\xff\xfe\x00garbage", 10) << "XML lisible";
}

void TestMultistatus::refused()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);
    QString why;
    QVERIFY(!ReadMultistatus(xml, &why));
    QVERIFY2(why.contains(error), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestMultistatus)
#include "tst_multistatus.moc"
