/*
 * Checks that HidReportDescriptor::topLevelUsagePage returns the usage page in force when the
 * descriptor's first collection opens. It returns no value when the descriptor has no collection,
 * is empty, or is cut off partway through an item.
 */
#include "HidReportDescriptor.h"

#include <QTest>

using Kelvara::Platform::HidReportDescriptor;

class tst_HidReportDescriptor : public QObject
{
    Q_OBJECT

private slots:
    void topLevelUsagePage_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<int>("usagePage"); // -1: none

        QTest::newRow("vendor page 0xFFFF") << QByteArray::fromHex("06ffff0901a101c0") << 0xFFFF;
        QTest::newRow("vendor page 0xFFA0") << QByteArray::fromHex("06a0ff0901a101c0") << 0xFFA0;
        QTest::newRow("one-byte page") << QByteArray::fromHex("05010906a101c0") << 0x0001;
        // When two pages are set before the collection, the later one is the one returned.
        QTest::newRow("last page before the collection counts")
            << QByteArray::fromHex("050106ffff0901a101c0") << 0xFFFF;
        QTest::newRow("page after the collection is ignored")
            << QByteArray::fromHex("0600ff0901a10106ffffc0") << 0xFF00;
        // A long item is stepped over as a whole, and the page that follows it is still found.
        QTest::newRow("long item skipped") << QByteArray::fromHex("fe0200aabb06ffffa101c0") << 0xFFFF;
        QTest::newRow("no collection") << QByteArray::fromHex("06ffff0901") << -1;
        QTest::newRow("cut inside an item") << QByteArray::fromHex("06ff") << -1;
        QTest::newRow("cut inside a long item") << QByteArray::fromHex("fe") << -1;
        QTest::newRow("empty") << QByteArray() << -1;
    }

    void topLevelUsagePage()
    {
        QFETCH(QByteArray, descriptor);
        QFETCH(int, usagePage);
        const auto page = HidReportDescriptor::topLevelUsagePage(descriptor);
        // A row expecting -1 must yield no value; any other row must yield exactly that page.
        QCOMPARE(page.has_value(), usagePage >= 0);
        if (page)
            QCOMPARE(int(*page), usagePage);
    }
};

QTEST_GUILESS_MAIN(tst_HidReportDescriptor)
#include "tst_hidreportdescriptor.moc"
