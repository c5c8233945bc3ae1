/*
 * Pins down the legacy detail objects (Details, Firmware, Product, IOVideo, IOPort, HIDInfo)
 * through their setters, getters and Qt properties. Each test builds a fresh object, feeds it raw
 * values as a device read would, and compares the text the object formats. That includes the empty
 * strings given for unset or failed values and the warnings or info messages logged for refused
 * input. The metaobject test checks that none of these classes declares a signal or a notifying
 * property, and that some names stay absent from their interfaces.
 */
#include "details/Details.h"

#include <QTest>

using namespace Peltrax::DeviceDetail;

class TestLegacyDetailObjects : public QObject
{
    Q_OBJECT

private slots:
    void readOnlyWithoutSignals()
    {
        // The views of this library bind once: no detail object declares a signal of its own.
        const QMetaObject *classes[] = {&Details::staticMetaObject, &Firmware::staticMetaObject,
                                        &Product::staticMetaObject, &IOVideo::staticMetaObject,
                                        &IOPort::staticMetaObject,  &IOVideoDetails::staticMetaObject};
        for (const QMetaObject *meta : classes) {
            // methodOffset and propertyOffset start past what each class inherits, so only members
            // the class declares itself are checked.
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
                QVERIFY2(meta->method(i).methodType() != QMetaMethod::Signal, meta->className());
            }
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                QVERIFY(!meta->property(i).hasNotifySignal());
            }
        }
        // The metaobject lookups return -1 for a name that was never declared, so these three
        // names must not appear.
        QCOMPARE(Product::staticMetaObject.indexOfProperty("IPGateway"), -1);
        QCOMPARE(Product::staticMetaObject.indexOfEnumerator("USBHost"), -1);
        QCOMPARE(Details::staticMetaObject.indexOfProperty("IOVideoDetailsInputs"), -1);
    }

    void freshFirmware()
    {
        Firmware firmware;
        // A firmware that was never set reports board revision -1 and version "0.0", through both
        // the getter and the Qt property.
        QCOMPARE(firmware.boardRevision(), -1);
        QCOMPARE(firmware.version(), "0.0");
        QCOMPARE(firmware.property("boardRevision").toInt(), -1);
        // setVersion takes major then minor, so 3 and 12 read back as "3.12".
        firmware.setVersion(3, 12);
        firmware.setBoardRevision(2);
        QCOMPARE(firmware.version(), "3.12");
        QCOMPARE(firmware.boardRevision(), 2);
    }

    void ipAddress_data()
    {
        QTest::addColumn<QList<short>>("values");
        QTest::addColumn<QString>("text");
        // A first value of 0, or a negative one as a failed read leaves, gives empty text.
        // Otherwise the four values are joined with dots.
        QTest::newRow("first zero") << QList<short>{0, 168, 1, 2} << QString();
        QTest::newRow("first negative (failed read)") << QList<short>{-1, 168, 1, 2} << QString();
        QTest::newRow("address") << QList<short>{192, 168, 1, 2} << "192.168.1.2";
    }
    void ipAddress()
    {
        QFETCH(QList<short>, values);
        Product product;
        // Each row supplies exactly four values, which setIPAddress reads through a plain pointer.
        product.setIPAddress(values.constData());
        QTEST(product.getIPAddress(), "text");
        QTEST(product.property("IPAddress").toString(), "text");
    }

    void macAddress_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // An all-zero address gives empty text. Any other address is six upper-case hex pairs
        // joined by colons, with leading zero bytes kept: 00 1A 2B 3C 4D 5E gives
        // "00:1A:2B:3C:4D:5E".
        QTest::newRow("all zero") << QByteArray::fromHex("000000000000") << QString();
        QTest::newRow("leading zero byte") << QByteArray::fromHex("001A2B3C4D5E") << "00:1A:2B:3C:4D:5E";
        QTest::newRow("high bytes") << QByteArray::fromHex("A40BFF000180") << "A4:0B:FF:00:01:80";
    }
    void macAddress()
    {
        QFETCH(QByteArray, bytes);
        Product product;
        // The bytes go in as a raw pointer, so each row must hold all six bytes.
        product.setMACAddress(reinterpret_cast<const unsigned char *>(bytes.constData()));
        QTEST(product.getMACAddress(), "text");
    }

    void productID()
    {
        Product product;
        // Zero logs a warning yet is still stored and formatted as "0X0". 0x21 reads back as
        // "0X21", with upper-case digits and prefix.
        QTest::ignoreMessage(QtWarningMsg, "productID is invalid.");
        product.setProductID(0);
        QCOMPARE(product.productID(), "0X0");
        product.setProductID(0x21);
        QCOMPARE(product.productID(), "0X21");
    }

    void setVideoCodec_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("recordName");
        QTest::addColumn<int>("storedCode");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("info");
        // A code in the table replaces the record's name with the table's name: 2 gives H264
        // whatever name was passed. -1 and an out-of-table code keep the record's name and drop
        // the codec from the info text.
        QTest::newRow("table code") << 2 << "anything" << 2 << "H264"
                                    << "1920x1080p H264 @60.00HZ";
        QTest::newRow("none") << -1 << "kept" << -1 << "kept"
                              << "1920x1080p @60.00HZ";
        QTest::newRow("out of table") << 7 << "kept" << 7 << "kept"
                                      << "1920x1080p @60.00HZ";
    }
    void setVideoCodec()
    {
        QFETCH(int, code);
        QFETCH(QString, recordName);
        IOVideo video;
        IOVideo::VideoInfo info;
        info.width = 1920;
        info.height = 1080;
        info.framerate = 60;
        info.codec = {qint16(code), recordName};
        // Only a code at or past MAX_CODEC_NUMBER logs the warning; -1 passes without one.
        if (code >= IOVideo::MAX_CODEC_NUMBER) {
            QTest::ignoreMessage(QtWarningMsg, "Invalid Video Codec");
        }
        video.setVideo(IOVideo::OUTPUT, info);
        QTEST(int(video.codec().code), "storedCode");
        QTEST(video.codec().name, "storedName");
        QTEST(video.videoInfo(), "info");
        QCOMPARE(video.direction(), IOVideo::OUTPUT);
    }

    void videoInfo_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<int>("codec");
        QTest::addColumn<float>("rate");
        QTest::addColumn<QString>("text");
        // The text is "<width>x<height>", then p or i, then the codec name when set, then
        // "@<rate>HZ" with two decimals. The rate part is left out at 0, and a zero width or
        // height gives empty text along with a "No video" info message.
        QTest::newRow("example") << 1920 << 1080 << false << 1 << 60.0f << "1920x1080p MJPEG @60.00HZ";
        QTest::newRow("interlaced, no rate") << 720 << 576 << true << 0 << 0.0f << "720x576i YUY2";
        QTest::newRow("fraction") << 1920 << 1080 << false << -1 << 59.94f << "1920x1080p @59.94HZ";
        QTest::newRow("no height") << 1920 << 0 << false << 1 << 60.0f << QString();
        QTest::newRow("no width") << 0 << 1080 << false << 1 << 60.0f << QString();
    }
    void videoInfo()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, interlaced);
        QFETCH(int, codec);
        QFETCH(float, rate);
        IOVideo video;
        // The braces follow VideoInfo's order: width, framerate, height, then the codec pair. The
        // codec starts at -1 and is set only for rows with a codec of 0 or more.
        video.setVideo(IOVideo::INPUT, {width, rate, height, {qint16(-1), {}}});
        if (codec >= 0) {
            video.setCodec(quint16(codec));
        }
        video.setIsInterlaced(interlaced);
        if (width <= 0 || height <= 0) {
            QTest::ignoreMessage(QtInfoMsg, "No video");
        }
        QTEST(video.videoInfo(), "text");
    }

    void fixedTexts()
    {
        IOVideo video;
        video.port()->setName(QStringLiteral("HDMI 1"));
        // The colorspace and port type are fixed texts, unaffected by the name given to the port,
        // on an IOVideo's port and on a standalone IOPort alike.
        QCOMPARE(video.colorspace(), "m_colorSpace");
        QCOMPARE(video.property("colorspace").toString(), "m_colorSpace");
        QCOMPARE(video.port()->type(), "m_type");
        IOPort other;
        other.setName(QStringLiteral("USB"));
        QCOMPARE(other.property("type").toString(), "m_type");
    }

    void detailsOwnTheirMembers()
    {
        Details details;
        // Details creates each of these members itself, yet none of them has a Qt parent. The
        // product property hands out the same pointer as product().
        for (QObject *member :
             std::initializer_list<QObject *>{details.getIOVideoDetails(), details.getIOAudioDetails(),
                                              details.firmware(), details.product(), details.getHIDInfo()}) {
            QVERIFY(member != nullptr);
            QCOMPARE(member->parent(), nullptr);
        }
        QCOMPARE(details.property("product").value<Product *>(), details.product());
    }

    void emptyHidPathRefused()
    {
        HIDInfo info;
        // An empty path throws std::invalid_argument; a non-empty one is stored as given.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, info.setPath(""));
        info.setPath("/dev/hidraw3");
        QCOMPARE(info.path(), "/dev/hidraw3");
    }
};

QTEST_GUILESS_MAIN(TestLegacyDetailObjects)
#include "tst_legacy_detailobjects.moc"
