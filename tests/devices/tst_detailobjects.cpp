/*
 * Tests the device detail objects (Product, Firmware, IOVideo, IOPort, HIDInfo and Details)
 * through their Qt properties, getters and signals. It checks fresh defaults, how stored numbers
 * turn into display texts, and that change signals fire only when a value really changes. It also
 * checks when a value counts as known. Each slot builds its own objects, so no state carries from
 * one test to the next. The slots ending in _data feed rows to the slot of the same name, which
 * reads them with QFETCH.
 */
#include "Details.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace Peltrax::DeviceDetail;

class TestDetailObjects : public QObject
{
    Q_OBJECT

private slots:
    // A default Product has empty texts, -1 in every numeric choice and "Undefined" in every text
    // read from one.
    void freshProduct()
    {
        Product product;
        for (const char *name :
             {"name", "type", "serialNumber", "MACAddress", "IPAddress", "IPSubnetMask", "IPGateway"}) {
            QCOMPARE(product.property(name).toString(), QString());
        }
        // The product ID text is upper-case hex after "0X", so the default 0 reads "0X0" rather
        // than an empty string.
        QCOMPARE(product.property("productID").toString(), QStringLiteral("0X0"));
        QCOMPARE(product.property("IPMode").toInt(), 0);
        for (const char *name : {"USBHostValue", "selectedDisplaySourceValue", "selectedShareSourceValue",
                                 "operationModeValue", "USBHostSwitchingModeValue",
                                 "displaySwitchingModeValue", "shareSwitchingModeValue", "USBCSpeedValue"}) {
            QCOMPARE(product.property(name).toInt(), -1);
        }
        for (const char *name :
             {"USBHost", "selectedDisplaySource", "selectedShareSource", "operationMode",
              "USBHostSwitchingMode", "displaySwitchingMode", "shareSwitchingMode", "USBCSpeed"}) {
            QCOMPARE(product.property(name).toString(), QStringLiteral("Undefined"));
        }
        // The USB host getter reads 65535 while USBHostValue reads -1.
        QCOMPARE(int(product.getCurrentUSBHost()), 65535);
    }

    // Each row names a numeric property, the value written to it, and the text property that must
    // show the matching text; value 5 for USB-C speed is outside its table and falls back to
    // "Undefined".
    void productTexts_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("textProperty");
        QTest::addColumn<QString>("text");
        QTest::newRow("operation mode 0") << "operationModeValue" << 0 << "operationMode"
                                          << "RoomPC with BYOD";
        QTest::newRow("operation mode 1") << "operationModeValue" << 1 << "operationMode"
                                          << "BYOM";
        QTest::newRow("operation mode 2") << "operationModeValue" << 2 << "operationMode"
                                          << "Custom";
        QTest::newRow("share source 2") << "selectedShareSourceValue" << 2 << "selectedShareSource"
                                        << "Laptop HDMI";
        QTest::newRow("display source 3") << "selectedDisplaySourceValue" << 3 << "selectedDisplaySource"
                                          << "OFF";
        QTest::newRow("USB host 1") << "USBHostValue" << 1 << "USBHost"
                                    << "Laptop USB-C";
        QTest::newRow("USB host 2") << "USBHostValue" << 2 << "USBHost"
                                    << "Laptop USB-B";
        QTest::newRow("switching 2") << "displaySwitchingModeValue" << 2 << "displaySwitchingMode"
                                     << "Manual with fallback";
        QTest::newRow("USB switching 0") << "USBHostSwitchingModeValue" << 0 << "USBHostSwitchingMode"
                                         << "Automatic";
        QTest::newRow("share switching 1") << "shareSwitchingModeValue" << 1 << "shareSwitchingMode"
                                           << "Manual";
        QTest::newRow("USB-C 0") << "USBCSpeedValue" << 0 << "USBCSpeed"
                                 << "USB 3.0";
        QTest::newRow("USB-C 1") << "USBCSpeedValue" << 1 << "USBCSpeed"
                                 << "USB 2.0";
        QTest::newRow("USB-C 5") << "USBCSpeedValue" << 5 << "USBCSpeed"
                                 << "Undefined";
    }
    void productTexts()
    {
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(QString, textProperty);
        QFETCH(QString, text);
        Product product;
        // The property is looked up by the row's name so the spy can watch whatever notify signal
        // that property declares, whichever row is running.
        const QMetaProperty meta =
            product.metaObject()->property(product.metaObject()->indexOfProperty(qPrintable(property)));
        QSignalSpy changed(&product, meta.notifySignal());
        // setProperty returns true only for an existing writable property; writing the same value
        // twice must still leave exactly one notification.
        QVERIFY(product.setProperty(qPrintable(property), value));
        QVERIFY(product.setProperty(qPrintable(property), value));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(product.property(qPrintable(textProperty)).toString(), text);
        QCOMPARE(product.property(qPrintable(property)).toInt(), value);
    }

    // MAC and IP setters take raw arrays, emit only on a real change, and format the result as
    // text.
    void productAddresses()
    {
        Product product;
        QSignalSpy mac(&product, &Product::macAddressChanged);
        QSignalSpy ip(&product, &Product::ipAddressChanged);
        QSignalSpy detail(&product, &Product::ipDetailChanged);
        // An all-zero MAC raises no macAddressChanged, so it does not count as a change on a fresh
        // product.
        const unsigned char zeros[6] = {};
        product.setMACAddress(zeros);
        QCOMPARE(mac.count(), 0);
        const unsigned char bytes[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        product.setMACAddress(bytes);
        product.setMACAddress(bytes);
        QCOMPARE(mac.count(), 1);
        // Each byte becomes two upper-case hex digits joined by colons, so 0x1A reads "1A" and
        // 0x00 reads "00".
        QCOMPARE(product.getMACAddress(), QStringLiteral("00:1A:2B:3C:4D:5E"));

        // A first octet of 0 still counts as a change (ip.count becomes 1), but the address reads
        // back empty.
        const short firstZero[4] = {0, 168, 1, 20};
        product.setIPAddress(firstZero);
        QCOMPARE(ip.count(), 1);
        QCOMPARE(product.getIPAddress(), QString());
        const short address[4] = {192, 168, 1, 20};
        product.setIPAddress(address);
        QCOMPARE(product.getIPAddress(), QStringLiteral("192.168.1.20"));
        const short wide[4] = {300, 0, 0, 1};
        product.setIPAddress(wide);
        product.setIPAddress(wide);
        // A number above 255 keeps its low byte and counts as a change every time.
        QCOMPARE(ip.count(), 4);
        QCOMPARE(product.getIPAddress(), QStringLiteral("44.0.0.1"));

        const short mask[4] = {255, 255, 255, 0};
        product.setIPSubnetMask(mask);
        product.setIPGateway(address);
        product.setIPGateway(address);
        // Subnet mask and gateway share ipDetailChanged: one for the mask and one for the first
        // gateway write, while the repeated gateway write adds nothing.
        QCOMPARE(detail.count(), 2);
        QCOMPARE(product.getIPSubnetMask(), QStringLiteral("255.255.255.0"));
    }

    // An address is unknown until one is set, also an address of none; one that could not be read
    // is unknown again and holds none.
    void productAddressesKnown()
    {
        Product product;
        QSignalSpy ipKnown(&product, &Product::ipAddressKnownChanged);
        QSignalSpy detailKnown(&product, &Product::ipDetailKnownChanged);
        QSignalSpy ip(&product, &Product::ipAddressChanged);
        const auto known = [&product] {
            return QList<bool>{product.property("IPAddressKnown").toBool(),
                               product.property("IPSubnetMaskKnown").toBool(),
                               product.property("IPGatewayKnown").toBool()};
        };
        QCOMPARE(known(), QList<bool>({false, false, false}));
        const short none[4] = {0, 0, 0, 0};
        product.setIPAddress(none);
        product.setIPGateway(none);
        // The all-zero address and gateway become known without any ipAddressChanged, because they
        // match the empty starting text; the mask was never set and stays unknown.
        QCOMPARE(known(), QList<bool>({true, false, true}));
        QCOMPARE(ipKnown.count(), 1);
        QCOMPARE(detailKnown.count(), 1);
        QCOMPARE(ip.count(), 0);
        const short address[4] = {192, 168, 1, 20};
        product.setIPAddress(address);
        product.setIPSubnetMask(address);
        QCOMPARE(known(), QList<bool>({true, true, true}));
        product.setIPAddressUnknown();
        product.setIPAddressUnknown();
        product.setIPGatewayUnknown();
        // Marking the address unknown twice changes its known state only once; the mask set above
        // stays known.
        QCOMPARE(known(), QList<bool>({false, true, false}));
        QCOMPARE(product.getIPAddress(), QString());
        QCOMPARE(product.getIPSubnetMask(), QStringLiteral("192.168.1.20"));
        // ipAddressChanged counts 1 when the real address is set and 2 when it is cleared by
        // becoming unknown.
        QCOMPARE(ip.count(), 2);
        QCOMPARE(ipKnown.count(), 2);
        // ipDetailKnownChanged counts the gateway becoming known, the mask becoming known, and the
        // gateway becoming unknown.
        QCOMPARE(detailKnown.count(), 3);
    }

    // IDs print as upper-case hex without leading zeros, so 4 reads "0X4", not "0X04".
    void productIdText_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("0x21") << 0x21 << "0X21";
        QTest::newRow("0xFE") << 0xFE << "0XFE";
        QTest::newRow("4") << 4 << "0X4";
    }
    void productIdText()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        Product product;
        product.setProductID(quint16(id));
        QCOMPARE(product.productID(), text);
    }

    // A zero product or vendor ID logs a warning but is still stored; ignoreMessage must come
    // before each call, or the warning fails the test.
    void zeroIdsWarnAndAreStored()
    {
        Product product;
        QTest::ignoreMessage(QtWarningMsg, "productID is invalid.");
        product.setProductID(0);
        QTest::ignoreMessage(QtWarningMsg, "vendorID is invalid.");
        product.setVendorID(0);
        QCOMPARE(product.productID(), QStringLiteral("0X0"));
    }

    // A fresh Firmware reads empty version and board texts, but zero-filled texts such as "USB
    // 0.0" for the speed and controller fields.
    void freshFirmware()
    {
        Firmware firmware;
        QCOMPARE(firmware.version(), QString());
        QCOMPARE(firmware.boardRevision(), QString());
        QCOMPARE(firmware.USBSpeed(), QStringLiteral("USB 0.0"));
        QCOMPARE(firmware.USBControllerVersion(), QStringLiteral("0.0"));
        QCOMPARE(firmware.videoProcessorVersion(), QStringLiteral("0.0"));
        QCOMPARE(firmware.EDIDVersion(), 0);
        QVERIFY(firmware.USBResolution().isEmpty());
        QVERIFY(firmware.USBControllerSerialNumber().isEmpty());
        QVERIFY(firmware.generationVersion().isEmpty());
    }

    void firmwareVersions()
    {
        Firmware firmware;
        QSignalSpy version(&firmware, &Firmware::versionChanged);
        // The version reads "major.minor"; repeating it emits nothing, and 0.0 emits a change but
        // reads empty.
        firmware.setVersion(2, 0);
        QCOMPARE(firmware.version(), QStringLiteral("2.0"));
        firmware.setVersion(2, 0);
        QCOMPARE(version.count(), 1);
        firmware.setVersion(0, 0);
        QCOMPARE(version.count(), 2);
        QCOMPARE(firmware.version(), QString());
        firmware.setMinorVersion(9);
        // Only both numbers being zero reads empty: after setMinorVersion(9) the text is "0.9".
        QCOMPARE(firmware.version(), QStringLiteral("0.9"));

        // A version is known once both its numbers are; one that could not be read is unknown
        // again and reads none.
        Firmware read;
        // A second Firmware checks the known state, which needs both numbers set before it turns
        // true.
        QSignalSpy known(&read, &Firmware::versionKnownChanged);
        QVERIFY(!read.property("versionKnown").toBool());
        read.setMajorVersion(1);
        QVERIFY(!read.property("versionKnown").toBool());
        read.setMinorVersion(4);
        QVERIFY(read.property("versionKnown").toBool());
        QCOMPARE(known.count(), 1);
        // Clearing the minor number makes the version unknown and its text empty, which is the
        // second versionKnownChanged.
        read.setMinorVersionUnknown();
        QVERIFY(!read.property("versionKnown").toBool());
        QCOMPARE(read.version(), QString());
        QCOMPARE(known.count(), 2);
        // The first object stays known because setVersion set both numbers.
        QVERIFY(firmware.property("versionKnown").toBool());
        QSignalSpy board(&firmware, &Firmware::boardVersionChanged);
        firmware.setBoardRevision(3);
        firmware.setBoardRevision(3);
        QCOMPARE(board.count(), 1);
        // The board revision is shown after "1.", so 3 reads "1.3" and 0 reads "1.0"; repeating 3
        // emits nothing.
        QCOMPARE(firmware.boardRevision(), QStringLiteral("1.3"));
        firmware.setBoardRevision(0);
        QCOMPARE(firmware.boardRevision(), QStringLiteral("1.0"));
        firmware.setUSBControllerSerialNumber(QStringLiteral("ab12"));
        // The controller serial number is stored upper-cased.
        QCOMPARE(firmware.USBControllerSerialNumber(), QStringLiteral("AB12"));
        firmware.setVideoProcessorVersion(Firmware::VideoProcessorInfo{4, -1});
        // The video processor text joins its two numbers with a dot even when the second is
        // negative, giving "4.-1".
        QCOMPARE(firmware.videoProcessorVersion(), QStringLiteral("4.-1"));
    }

    void freshVideo()
    {
        // A fresh IOVideo reads "Passthrough" for the EDID mode and "RGB" for the colour space,
        // and empty texts elsewhere.
        IOVideo video;
        QCOMPARE(video.property("videoInfo").toString(), QString());
        QCOMPARE(video.property("ioVideoEDIDMode").toString(), QStringLiteral("Passthrough"));
        QCOMPARE(video.property("ioVideoHDCPMode").toString(), QString());
        QCOMPARE(video.property("ioVideoEDIDModeValue").toInt(), 0);
        QCOMPARE(video.property("ioVideoHDCPSettingValue").toInt(), 0);
        QCOMPARE(video.property("colorspace").toString(), QStringLiteral("RGB"));
        QCOMPARE(video.property("name").toString(), QString());
    }

    // setVideo emits videoInputChanged only for the INPUT direction, and no HDCP or EDID signal
    // when those fields keep their values.
    void setVideoSignals()
    {
        IOVideo video;
        QSignalSpy changed(&video, &IOVideo::videoInputChanged);
        QSignalSpy hdcpMode(&video, &IOVideo::videoInputHDCPModeChanged);
        QSignalSpy edid(&video, &IOVideo::videoInputEDIDModeChanged);
        QSignalSpy hdcpSetting(&video, &IOVideo::videoInputHDCPSettingChanged);
        IOVideo::VideoInfo info;
        info.width = 1280;
        info.height = 720;
        info.framerate = 50;
        video.setVideo(IOVideo::INPUT, info);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(hdcpMode.count() + edid.count() + hdcpSetting.count(), 0);
        // The text is width x height, "p" for progressive, then the rate with two decimals: 1280,
        // 720, 50 gives "1280x720p @50.00HZ".
        QCOMPARE(video.toString(), QStringLiteral("1280x720p @50.00HZ"));
        // Writing the same info as OUTPUT emits no videoInputChanged, but it still switches
        // direction().
        video.setVideo(IOVideo::OUTPUT, info);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(video.direction(), IOVideo::OUTPUT);

        // The recorded order shows the EDID mode signal arriving before videoInputChanged, with
        // the new mode text already readable: mode 6 reads "1080P60 EDID".
        QStringList order;
        connect(&video, &IOVideo::videoInputEDIDModeChanged, this, [&] { order << video.EDIDMode(); });
        connect(&video, &IOVideo::videoInputChanged, this, [&] { order << QStringLiteral("video"); });
        info.EDIDMode = 6;
        video.setVideo(IOVideo::INPUT, info);
        QCOMPARE(order, (QStringList{"1080P60 EDID", "video"}));
        QCOMPARE(hdcpMode.count() + hdcpSetting.count(), 0);
    }

    // Once a codec is set, each setVideo emits videoInputChanged, even with identical info; codec
    // code 2 names "H264".
    void codecVideoCountsAsChangedEveryTime()
    {
        IOVideo video;
        QSignalSpy changed(&video, &IOVideo::videoInputChanged);
        IOVideo::VideoInfo info;
        info.width = 1920;
        info.height = 1080;
        info.framerate = 59.94f;
        info.codec.code = 2;
        video.setVideo(IOVideo::INPUT, info);
        video.setVideo(IOVideo::INPUT, info);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(video.codec().name, QStringLiteral("H264"));
        QCOMPARE(video.toString(), QStringLiteral("1920x1080p H264 @59.94HZ"));
    }

    void videoText_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<int>("codec");
        QTest::addColumn<float>("rate");
        QTest::addColumn<QString>("text");
        // Rows check the text rules: codec -1 adds no codec name, "i" marks interlaced, a rate of
        // 0 leaves out the "@" part, and the height prints as stored.
        QTest::newRow("progressive") << 1920 << 1080 << false << -1 << 60.0f << "1920x1080p @60.00HZ";
        QTest::newRow("codec") << 1920 << 1080 << false << 0 << 59.94f << "1920x1080p YUY2 @59.94HZ";
        QTest::newRow("interlaced, no rate") << 1920 << 1080 << true << -1 << 0.0f << "1920x1080i";
        QTest::newRow("height as stored") << 1920 << 540 << false << -1 << 0.0f << "1920x540p";
        // A width of 0 gives an empty text, whatever the height and rate.
        QTest::newRow("no width") << 0 << 1080 << false << -1 << 60.0f << "";
        // Codec 7 lies outside the codec table and leaves an empty name, so only a trailing space
        // follows "640x480p".
        QTest::newRow("codec out of the table") << 640 << 480 << false << 7 << 0.0f << "640x480p ";
    }
    void videoText()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, interlaced);
        QFETCH(int, codec);
        QFETCH(float, rate);
        QFETCH(QString, text);
        IOVideo video;
        IOVideo::VideoInfo info;
        info.width = width;
        info.height = height;
        info.interlaced = interlaced;
        info.codec.code = qint16(codec);
        info.framerate = rate;
        video.setVideo(IOVideo::INPUT, info);
        QCOMPARE(video.toString(), text);
    }

    // NaN never compares equal to itself, so two setVideo calls and one setFramerate give three
    // changes.
    void nanRateAlwaysDiffers()
    {
        IOVideo video;
        QSignalSpy changed(&video, &IOVideo::videoInputChanged);
        IOVideo::VideoInfo info;
        info.framerate = std::numeric_limits<float>::quiet_NaN();
        video.setVideo(IOVideo::INPUT, info);
        video.setVideo(IOVideo::INPUT, info);
        video.setFramerate(std::numeric_limits<float>::quiet_NaN());
        QCOMPARE(changed.count(), 3);
    }

    // EDID modes 0 to 11 each have a text; 12 and -1 read "Undefined".
    void edidTexts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Passthrough";
        QTest::newRow("1") << 1 << "User EDID";
        QTest::newRow("5") << 5 << "4K25 EDID";
        QTest::newRow("9") << 9 << "720P50 EDID";
        QTest::newRow("11") << 11 << "5120x2160P25 EDID";
        QTest::newRow("12") << 12 << "Undefined";
        QTest::newRow("-1") << -1 << "Undefined";
    }
    void edidTexts()
    {
        QFETCH(int, mode);
        QFETCH(QString, text);
        IOVideo video;
        video.setProperty("ioVideoEDIDModeValue", mode);
        QCOMPARE(video.property("ioVideoEDIDMode").toString(), text);
    }

    // Writing the value properties directly stores the number but emits neither EDID nor HDCP
    // signal.
    void valueWritesStoreWithoutSignals()
    {
        IOVideo video;
        QSignalSpy edid(&video, &IOVideo::videoInputEDIDModeChanged);
        QSignalSpy hdcp(&video, &IOVideo::videoInputHDCPSettingChanged);
        video.setProperty("ioVideoEDIDModeValue", 70000);
        video.setProperty("ioVideoHDCPSettingValue", 2);
        QCOMPARE(edid.count() + hdcp.count(), 0);
        // 70000 keeps its low 16 bits: 70000 - 65536 = 4464.
        QCOMPARE(video.EDIDModeValue(), qint16(70000 & 0xFFFF));
        QCOMPARE(video.HDCPSettingValue(), 2);
    }

    // A blank or all-space name falls back to the port's name; any other name is kept exactly,
    // spaces included.
    void namesFallBackToThePort()
    {
        IOVideo video;
        video.setPort(QStringLiteral("HDMI 1"), IOPort::HDMI);
        QCOMPARE(video.name(), QStringLiteral("HDMI 1"));
        video.setName(QStringLiteral("  "));
        QCOMPARE(video.name(), QStringLiteral("HDMI 1"));
        video.setName(QStringLiteral(" Camera "));
        QCOMPARE(video.name(), QStringLiteral(" Camera "));
        QCOMPARE(video.port()->type(), QStringLiteral("HDMI"));
        IOPort port;
        // A port type outside the known types reads as an empty text, and so does colour space 5.
        port.setType(IOPort::PortType(9));
        QCOMPARE(port.type(), QString());
        video.setColorSpace(IOVideo::ColorSpace(5));
        QCOMPARE(video.property("colorspace").toString(), QString());
    }

    void hidInfo()
    {
        HIDInfo info;
        // Both an empty and a null path throw std::invalid_argument; the try block then checks its
        // message text.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, info.setPath(""));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, info.setPath(nullptr));
        try {
            info.setPath("");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("path is invalid."));
        }
        info.setPath("/dev/hidraw3");
        QCOMPARE(info.path(), QStringLiteral("/dev/hidraw3"));
        info.setUsagePage(0x41);
        // The usage page 0x41 reads back as "A", not as the hex digits "41".
        QCOMPARE(info.usagePage(), QStringLiteral("A"));
    }

    void detailsMembersAreStable()
    {
        Details details;
        // The product and firmware properties hand out the same objects as their getters, so QML
        // and C++ share one instance.
        QVERIFY(details.property("product").value<Product *>() == details.product());
        QVERIFY(details.property("firmware").value<Firmware *>() == details.firmware());
        // The combined video details are a different object from the inputs list; a fresh outputs
        // list has no inputs, there are no peripheral inputs, and no audio is selected.
        QVERIFY(details.getIOVideoDetails() != details.getIOVideoDetailsInputs());
        QCOMPARE(details.getIOVideoDetailsOutputs()->inputsCount(), 0);
        QVERIFY(details.peripherals()->inputs().isEmpty());
        QVERIFY(details.getIOAudioDetails()->selected() == nullptr);
    }
};

// QTEST_GUILESS_MAIN runs every slot under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDetailObjects)
#include "tst_detailobjects.moc"
