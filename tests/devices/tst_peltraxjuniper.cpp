/*
 * Tests PeltraxJuniper, the room switcher that DeviceFactory creates, against JuniperFixture's
 * emulator, which answers text commands and status queries with values it holds. A details reading
 * sends STATUS and then an EDID and an HDCPCTL query for each input. It parses the KEY=VALUE lines
 * into the product, firmware, switcher settings and video ports, and applies them on the device's
 * thread. Two emulator subclasses set an abort flag at a chosen command, or refuse or silence
 * chosen queries. The tests cover parsing rules, values that stay unknown, change signals, aborted
 * readings, and how a reading that ran on another thread yields to settings written after it.
 */
#include "DeviceFactory.h"
#include "JuniperFixture.h"
#include "PeltraxJuniper.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Peltrax;
using DeviceDetail::IOVideo;
using Devices::PeltraxJuniper;

// Sets the abort flag of a details read while the device runs its n-th text command, or while
// that command's text arrives (before its closing report), and counts the reports that still
// arrive after that.
class AbortingJuniper : public KelvaraRig::JuniperEmulator
{
public:
    // Handed to fetchDetails by the abort test. The reading stops once it sees this set.
    std::atomic_bool abort{false};
    // Counts down to 0 at the chosen command or text report. The default -1 only moves further
    // from 0, so no abort fires.
    int abortAtCommand = -1;
    bool abortOnText = false;
    // The node's report count at the moment the flag was set. The test compares the final count
    // against it.
    int reportsAtAbort = -1;

protected:
    // Sees every report, so with abortOnText the countdown runs while a command's text arrives,
    // before its closing report reaches the emulator.
    int handleCommand(KelvaraRig::EmulatedHidDevice &device, const QByteArray &commandBytes,
                      QByteArray &result) override
    {
        // A report counts as text when its first byte is 0x0A and its second is nonzero.
        const bool text = at(commandBytes, 0) == 0x0A && at(commandBytes, 1) > 0;
        if (abortOnText && text)
            countDown(device);
        return JuniperEmulator::handleCommand(device, commandBytes, result);
    }
    // Without abortOnText the countdown runs once per complete command, before the emulator
    // answers it.
    QString run(KelvaraRig::EmulatedHidDevice &device, const QString &command) override
    {
        if (!abortOnText)
            countDown(device);
        return JuniperEmulator::run(device, command);
    }

private:
    void countDown(KelvaraRig::EmulatedHidDevice &device)
    {
        if (--abortAtCommand == 0) {
            abort = true;
            // Records how many reports had arrived when the flag went up, so later reports can be
            // told apart.
            reportsAtAbort = device.receivedCount();
        }
    }
};

// Refuses the listed queries with a NACK, answers them with a reply of its own, or leaves them
// without any answer.
class RefusingJuniper : public KelvaraRig::JuniperEmulator
{
public:
    // Commands are matched whole, line end included, as in "EDID 0\r\n".
    QStringList refused;
    // When set, a refused command gets an empty reply, which leaves the reading with no answer at
    // all.
    bool silent = false;
    // The reply for a refused command when not silent. Tests change it to a bare ACK or to an
    // unreadable value line.
    QString answer = QStringLiteral("NACK\r\n");

protected:
    QString run(KelvaraRig::EmulatedHidDevice &device, const QString &command) override
    {
        if (refused.contains(command)) {
            return silent ? QString() : answer;
        }
        return JuniperEmulator::run(device, command);
    }
};

class TestPeltraxJuniper : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<JuniperFixture> rig;
    std::unique_ptr<PeltraxJuniper> juniper;

    DeviceDetail::Product *product() { return juniper->getDetails()->product(); }
    DeviceDetail::Firmware *firmware() { return juniper->getDetails()->firmware(); }

    // The object that holds a setting: the device, its product or its room PC input.
    QObject *settingHolder(const QString &name)
    {
        if (name == QLatin1String("device")) {
            return juniper.get();
        }
        if (name == QLatin1String("firmware")) {
            return firmware();
        }
        // Any name other than device, firmware or product falls through to the room PC input,
        // which is how the "roompc" rows reach it.
        return name == QLatin1String("product") ? static_cast<QObject *>(product())
                                                : juniper->roomPcHdmiInput();
    }

    // Appends the closing ACK, so tests give only the value lines of a complete STATUS reply.
    void statusReply(const QString &lines)
    {
        rig->emulator->setStatusReplyOverride(lines + QStringLiteral("ACK\r\n"));
    }

private slots:
    void init()
    {
        rig = std::make_unique<JuniperFixture>();
        Devices::DeviceFactory factory;
        // Made through the factory with no parent, so the unique_ptr alone owns it. If the factory
        // made another type, qobject_cast gives null and the QVERIFY fails.
        juniper.reset(qobject_cast<PeltraxJuniper *>(factory.create(rig->descriptor, nullptr)));
        QVERIFY(juniper);
    }
    void cleanup()
    {
        juniper.reset();
        rig.reset();
    }

    void portsAreListedInOrder()
    {
        // Ports exist from construction in a fixed order, three inputs and two outputs, and
        // listing them sends no report.
        auto *inputs = juniper->getDetails()->getIOVideoDetailsInputs();
        QCOMPARE(inputs->inputsCount(), 3);
        QCOMPARE(inputs->input(0), juniper->usbcDpVideoInput());
        QCOMPARE(inputs->input(1), juniper->laptopHdmiVideoInput());
        QCOMPARE(inputs->input(2), juniper->roomPcHdmiInput());
        auto *outputs = juniper->getDetails()->getIOVideoDetailsOutputs();
        // The outputs list is read through the same inputsCount and input accessors.
        QCOMPARE(outputs->inputsCount(), 2);
        QCOMPARE(outputs->input(0), juniper->displayVideoOutput());
        QCOMPARE(outputs->input(1), juniper->shareVideoOutput());
        QCOMPARE(rig->device->receivedCount(), 0);
    }

    void fetchDetailsFillsEverything()
    {
        // fetchDetails fills and returns the same details object that getDetails gives.
        QCOMPARE(juniper->fetchDetails(), juniper->getDetails());
        QCOMPARE(product()->type(), QStringLiteral("Juniper"));
        QCOMPARE(product()->serialNumber(), QStringLiteral("JNP00042"));
        // The product ID is shown in upper-case hex: 0x21 gives "0X21".
        QCOMPARE(product()->productID(), QStringLiteral("0X21"));
        QCOMPARE(product()->getMACAddress(), QStringLiteral("00:1A:2B:3C:4D:5E"));
        QCOMPARE(product()->getIPAddress(), QStringLiteral("192.168.1.20"));
        QCOMPARE(product()->getIPSubnetMask(), QStringLiteral("255.255.255.0"));
        QCOMPARE(product()->getIPGateway(), QStringLiteral("192.168.1.1"));
        QCOMPARE(product()->getIPMode(), short(0));
        QCOMPARE(product()->getOperationMode(), QStringLiteral("RoomPC with BYOD"));
        QCOMPARE(product()->getActifUSBHost(), QStringLiteral("RoomPC"));
        QCOMPARE(product()->getSelectedDisplaySource(), QStringLiteral("RoomPC"));
        QCOMPARE(product()->getSelectedShareSource(), QStringLiteral("Laptop USB-C"));
        QCOMPARE(product()->getUSBHostSwitchingMode(), QStringLiteral("Automatic"));
        QCOMPARE(product()->getDisplaySwitchingMode(), QStringLiteral("Manual"));
        QCOMPARE(product()->getShareSwitchingMode(), QStringLiteral("Manual with fallback"));
        QCOMPARE(product()->getUSBCPortSpeed(), QStringLiteral("USB 2.0"));
        // The speed is also exposed as a number, 1 for "USB 2.0".
        QCOMPARE(product()->property("USBCSpeedValue").toInt(), 1);

        // Version "1.4" joins the status values for major and minor, the same fields
        // changeSignalsOnlyOnChange alters with MINOR.
        QCOMPARE(firmware()->version(), QStringLiteral("1.4"));
        QCOMPARE(firmware()->boardRevision(), QStringLiteral("1.2"));
        QCOMPARE(firmware()->USBSpeed(), QStringLiteral("USB 2.0"));
        QCOMPARE(firmware()->USBControllerVersion(), QStringLiteral("3.12"));

        QCOMPARE(juniper->telnetEnabled(), true);
        QCOMPARE(juniper->httpEnabled(), false);
        // Enumerated settings come back as PeltraxJuniper's own constants, read from the
        // emulator's default status values.
        QCOMPARE(juniper->gpin1Mode(), PeltraxJuniper::GPIN_BYOM_MODE_CTRL);
        QCOMPARE(juniper->gpin2Mode(), PeltraxJuniper::GPIN_DISPLAY_VIDEO_SRC_CTRL);
        QCOMPARE(juniper->voutLevel(), PeltraxJuniper::VOUT_HIGH);
        QCOMPARE(juniper->rs232BaudRate(), PeltraxJuniper::BAUD_115200);
        QCOMPARE(juniper->roompcDevVbusEnable(), PeltraxJuniper::VBUS_ALL);
        QCOMPARE(juniper->usbcDevVbusEnable(), PeltraxJuniper::VBUS_DEV1_DEV3);
        QCOMPARE(juniper->laptopDevVbusEnable(), PeltraxJuniper::VBUS_DEV1_DEV2);
        QCOMPARE(juniper->noHostDevVbusEnable(), PeltraxJuniper::VBUS_NONE);
        QCOMPARE(juniper->autoHdmiCecPwr(), true);
    }

    void videoPorts_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("videoInfo");
        QTest::addColumn<QString>("hdcpMode");
        QTest::addColumn<int>("edidMode");
        QTest::addColumn<QString>("edidText");
        QTest::addColumn<int>("hdcpSetting");
        QTest::addColumn<int>("direction");
        // The room PC at EDID mode 6 shows "1080P60 EDID" and USB-C at 2 shows "4K60 EDID", while
        // 0 shows "Passthrough". Outputs have no HDCP setting (-1) and direction 1. An unlocked
        // laptop HDMI input shows empty video info and HDCP mode.
        QTest::newRow("laptop USB-C") << "UsbcDpVideoInput"
                                      << "3840x2160p @60.00HZ"
                                      << "HDCP2.2" << 2 << "4K60 EDID" << 2 << 0;
        QTest::newRow("laptop HDMI, unlocked") << "LaptopHdmiVideoInput"
                                               << ""
                                               << "" << 0 << "Passthrough" << 3 << 0;
        QTest::newRow("room PC") << "RoomPChHDMIInput"
                                 << "1920x1080p @59.94HZ"
                                 << "HDCP1.4" << 6 << "1080P60 EDID" << 1 << 0;
        QTest::newRow("display") << "DisplayVideoOutput"
                                 << "3840x2160p @60.00HZ"
                                 << "HDCP2.2" << 0 << "Passthrough" << -1 << 1;
        QTest::newRow("share") << "ShareVideoOutput"
                               << "1280x720p @50.00HZ"
                               << "None" << 0 << "Passthrough" << -1 << 1;
    }
    void videoPorts()
    {
        QFETCH(QString, port);
        QFETCH(QString, videoInfo);
        QFETCH(QString, hdcpMode);
        QFETCH(int, edidMode);
        QFETCH(QString, edidText);
        QFETCH(int, hdcpSetting);
        QFETCH(int, direction);
        juniper->fetchDetails();
        // Looks the port up by its property name, so each row names the property that exposes it.
        auto *video = juniper->property(qPrintable(port)).value<IOVideo *>();
        QVERIFY(video);
        QCOMPARE(video->property("videoInfo").toString(), videoInfo);
        QCOMPARE(video->property("ioVideoHDCPMode").toString(), hdcpMode);
        QCOMPARE(video->property("ioVideoEDIDModeValue").toInt(), edidMode);
        QCOMPARE(video->property("ioVideoEDIDMode").toString(), edidText);
        QCOMPARE(video->property("ioVideoHDCPSettingValue").toInt(), hdcpSetting);
        QCOMPARE(int(video->direction()), direction);
    }

    void queriesFollowTheReplyOrder()
    {
        juniper->fetchDetails();
        // STATUS first, then EDID and HDCPCTL for inputs 1, 2 and 0. The room PC is index 0, as
        // the tests that change index 0 show.
        QCOMPARE(rig->emulator->receivedCommands(),
                 (QStringList{"STATUS\r\n", "EDID 1\r\n", "HDCPCTL 1\r\n", "EDID 2\r\n", "HDCPCTL 2\r\n",
                              "EDID 0\r\n", "HDCPCTL 0\r\n"}));
        // The 0x15 count matches the seven text commands above. The 0x09 count is three per
        // reading.
        QCOMPARE(rig->device->receivedCount(0x15), 7);
        QCOMPARE(rig->device->receivedCount(0x09), 3);
    }

    void queriesReadTheSameInOneBurst_data()
    {
        QTest::addColumn<int>("segmentation");
        QTest::newRow("line by line") << int(KelvaraRig::JuniperEmulator::Segmentation::PerLine);
        QTest::newRow("one burst") << int(KelvaraRig::JuniperEmulator::Segmentation::Burst);
    }
    void queriesReadTheSameInOneBurst()
    {
        QFETCH(int, segmentation);
        // Line by line or in one burst, the reading must parse the same values from the replies.
        rig->emulator->setSegmentation(KelvaraRig::JuniperEmulator::Segmentation(segmentation));
        juniper->fetchDetails();
        QCOMPARE(juniper->roomPcHdmiInput()->EDIDModeValue(), 6);
        QCOMPARE(juniper->roomPcHdmiInput()->HDCPSettingValue(), 1);
        QCOMPARE(juniper->usbcDpVideoInput()->EDIDModeValue(), 2);
        QCOMPARE(juniper->laptopHdmiVideoInput()->HDCPSettingValue(), 3);
        QCOMPARE(product()->getIPAddress(), QStringLiteral("192.168.1.20"));
    }

    void settingCommandsChangeWhatStatusReports()
    {
        const QStringList commands = {"OPMODE 1\r\n",     "USBDEVEN 3 6\r\n",
                                      "GPICFG 2 0 4\r\n", "NETWORK static 10.1.2.3 255.0.0.0 10.0.0.1\r\n",
                                      "EDID 0 9\r\n",     "HDCPCTL 2 0\r\n"};
        // Each command changes the emulator's state, and the next reading shows it. "EDID 0 9"
        // gives the room PC "720P50 EDID", "USBDEVEN 3 6" the no-host mask VBUS_DEV2_DEV3, and
        // "HDCPCTL 2 0" the laptop HDMI input's setting 0.
        for (QString command : commands) {
            QVERIFY(juniper->writeUARTCommand(&command));
        }
        juniper->fetchDetails();
        QCOMPARE(product()->getOperationMode(), QStringLiteral("BYOM"));
        QCOMPARE(juniper->noHostDevVbusEnable(), PeltraxJuniper::VBUS_DEV2_DEV3);
        QCOMPARE(juniper->gpin2Mode(), PeltraxJuniper::GPIN_SHARE_VIDEO_SRC_CTRL);
        QCOMPARE(product()->getIPAddress(), QStringLiteral("10.1.2.3"));
        QCOMPARE(product()->getIPSubnetMask(), QStringLiteral("255.0.0.0"));
        QCOMPARE(juniper->roomPcHdmiInput()->EDIDMode(), QStringLiteral("720P50 EDID"));
        QCOMPARE(juniper->laptopHdmiVideoInput()->HDCPSettingValue(), 0);
    }

    void changeSignalsOnlyOnChange()
    {
        juniper->fetchDetails();
        QSignalSpy telnet(juniper.get(), &PeltraxJuniper::telnetEnabledChanged);
        QSignalSpy opMode(product(), &DeviceDetail::Product::operationModeChanged);
        QSignalSpy ip(product(), &DeviceDetail::Product::ipAddressChanged);
        QSignalSpy version(firmware(), &DeviceDetail::Firmware::versionChanged);
        QSignalSpy board(firmware(), &DeviceDetail::Firmware::boardVersionChanged);
        QSignalSpy video(juniper->roomPcHdmiInput(), &IOVideo::videoInputChanged);
        QSignalSpy edid(juniper->roomPcHdmiInput(), &IOVideo::videoInputEDIDModeChanged);
        // A second reading with the same values emits none of the spied signals.
        juniper->fetchDetails();
        for (QSignalSpy *spy : {&telnet, &opMode, &ip, &version, &board, &video, &edid}) {
            QCOMPARE(spy->count(), 0);
        }
        rig->emulator->setStatusValue("TELNETEN", "0");
        rig->emulator->setStatusValue("MINOR", "5");
        // Index 0 is the room PC. Its EDID change emits both its EDID-mode signal and its
        // video-input signal.
        rig->emulator->setEdidMode(0, 7);
        juniper->fetchDetails();
        QCOMPARE(telnet.count(), 1);
        QCOMPARE(version.count(), 1);
        QCOMPARE(edid.count(), 1);
        QCOMPARE(video.count(), 1);
        // Values that did not change stay silent even while others in the same reading change.
        QCOMPARE(opMode.count(), 0);
        QCOMPARE(ip.count(), 0);
        QCOMPARE(board.count(), 0);
    }

    void statusEdgeCases()
    {
        statusReply("TELNETEN=1\r\nHTTPEN=0\r\n");
        QSignalSpy telnet(juniper.get(), &PeltraxJuniper::telnetEnabledChanged);
        QSignalSpy http(juniper.get(), &PeltraxJuniper::httpEnabledChanged);
        // A first value is a change, off included: the switch had no state before.
        juniper->fetchDetails();
        QCOMPARE(telnet.count(), 1);
        QCOMPARE(http.count(), 1);
        QVERIFY(juniper->telnetEnabled());
        http.clear();
        // Reading the same off value again is no longer a change.
        juniper->fetchDetails();
        QCOMPARE(http.count(), 0);

        statusReply(
            "TELNETEN=0\r\nVOUT=7\r\nMAC=00:1a:2B:3c:4D:5e\r\nIP=10.0.0.300\r\nOPMODE=2=3\r\nHTTPEN=1\r\n");
        juniper->fetchDetails();
        QVERIFY(!juniper->telnetEnabled());
        QCOMPARE(int(juniper->voutLevel()), 7);
        QCOMPARE(product()->getMACAddress(), QStringLiteral("00:1A:2B:3C:4D:5E"));
        QCOMPARE(product()->getIPAddress(), QString());
        // The line with two "=" ends the parse.
        QCOMPARE(product()->property("operationModeValue").toInt(), -1);
        // HTTPEN=1 comes after the line that ended the parse, so httpEnabled keeps the 0 read
        // before.
        QVERIFY(!juniper->httpEnabled());

        // A MAC address that cannot be read is none: the last one read is not shown for it.
        statusReply("MAC=01:02:03:04:05\r\nTELNETEN=2\r\nIP=abc\r\n");
        juniper->fetchDetails();
        QCOMPARE(product()->getMACAddress(), QString());
        QCOMPARE(product()->property("MACAddressKnown"), QVariant(false));
        // TELNETEN=2 reads as on: any nonzero value counts as enabled.
        QVERIFY(juniper->telnetEnabled());
    }

    // The enumerated settings, the switches and the address mode are unknown until a reading brings
    // each of them, also after a reading that stopped before them; then a reading without them keeps
    // what the device last said.
    void settingsAreUnknownUntilRead()
    {
        // Alongside these eight settings the IP mode is read, and each switch reads as
        // UNKNOWN_SETTING while its Known property is false.
        const char *const settings[] = {"gpin1Mode",           "gpin2Mode",           "voutLevel",
                                        "rs232BaudRate",       "roompcDevVbusEnable", "usbcDevVbusEnable",
                                        "laptopDevVbusEnable", "noHostDevVbusEnable"};
        const char *const switches[] = {"httpEnabled", "autoHdmiCecPwr"};
        const auto values = [this, &settings, &switches] {
            QList<int> read;
            for (const char *name : settings) {
                read << juniper->property(name).toInt();
            }
            read << product()->getIPMode();
            for (const char *name : switches) {
                const QByteArray known = QByteArray(name) + "Known";
                read << (juniper->property(known).toBool() ? int(juniper->property(name).toBool())
                                                           : PeltraxJuniper::UNKNOWN_SETTING);
            }
            return read;
        };
        // Eight settings, the IP mode and two switches make eleven entries, all UNKNOWN_SETTING
        // before any reading.
        const QList<int> unknown(std::size(settings) + 1 + std::size(switches),
                                 PeltraxJuniper::UNKNOWN_SETTING);
        QCOMPARE(values(), unknown);
        // Telnet is checked on its own, since it is the one switch the next reading brings.
        QVERIFY(!juniper->telnetEnabledKnown());

        // The line with two "=" ends the parse ahead of every one of them.
        statusReply("TELNETEN=1\r\nSHARE-OUT=a=b\r\nGPI1FUNCTION=1\r\nVOUT=2\r\nBAUDRATE=3\r\nUSBDEVEN1="
                    "15\r\nDHCP=1\r\nHTTPEN=1\r\nAUTOHDMICECPWR=0\r\n");
        juniper->fetchDetails();
        // TELNETEN came before the line with two "=" and is applied. Everything after it is not,
        // DHCP and HTTPEN included.
        QVERIFY(juniper->telnetEnabledKnown());
        QVERIFY(juniper->telnetEnabled());
        QCOMPARE(values(), unknown);

        rig->emulator->setStatusReplyOverride(QString());
        juniper->fetchDetails();
        // gpin1, gpin2, vout, baud rate, the room PC, USB-C, laptop and no-host power masks, IP
        // mode, http, auto CEC power. These match the status values listed in
        // readingInFlightKeepsALaterWrite.
        const QList<int> read{1, 3, 2, 3, 7, 5, 3, 0, 0, 0, 1};
        QCOMPARE(values(), read);
        // This reading stops before any of the settings, and they keep the values last read
        // instead of going back to unknown.
        statusReply("SHARE-OUT=a=b\r\nUSBDEVEN1=15\r\nHTTPEN=1\r\n");
        juniper->fetchDetails();
        QCOMPARE(values(), read);
    }

    // A number that cannot be read, or that its setting cannot hold, is unknown: no choice stands for
    // it, and a switch has no state. A power mask holds the device's 16 bits whole.
    void unreadableNumbersAreUnknown_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        // Each row is named KEY=VALUE after what the emulator will report for that key.
        const auto row = [](const char *key, const char *value, const char *holder, const char *name,
                            int expected) {
            QTest::addRow("%s=%s", key, value) << key << value << holder << name << expected;
        };
        row("OPMODE", "abc", "product", "operationModeValue", -1);
        // 70000 does not fit in 16 bits, so the mode is unknown.
        row("OPMODE", "70000", "product", "operationModeValue", -1);
        // 32768 is one past the signed 16-bit maximum. A switching mode refuses it, while a power
        // mask in the rows below accepts it.
        row("DISPLAYSWMODE", "32768", "product", "displaySwitchingModeValue", -1);
        row("USBHOST", "", "product", "USBHostValue", -1);
        row("USBC4K60EN", "1x", "product", "USBCSpeedValue", -1);
        // -40000 is below the signed 16-bit minimum.
        row("SHARESRC", "-40000", "product", "selectedShareSourceValue", -1);
        row("DHCP", "abc", "product", "IPMode", -1);
        row("GPI1FUNCTION", "abc", "device", "gpin1Mode", -1);
        row("VOUT", "70000", "device", "voutLevel", -1);
        row("BAUDRATE", "2.5", "device", "rs232BaudRate", -1);
        // Power masks take the full unsigned 16 bits: 32775 and 65535 are kept, and 65536 and up,
        // or a negative number, are unknown.
        row("USBDEVEN1", "32775", "device", "usbcDevVbusEnable", 32775);
        row("USBDEVEN1", "65535", "device", "usbcDevVbusEnable", 65535);
        row("USBDEVEN1", "65536", "device", "usbcDevVbusEnable", -1);
        row("USBDEVEN1", "70000", "device", "usbcDevVbusEnable", -1);
        row("USBDEVEN1", "abc", "device", "usbcDevVbusEnable", -1);
        row("USBDEVEN0", "-2", "device", "roompcDevVbusEnable", -1);
        // For switches, the firmware version and addresses, the row checks the Known flag, where 0
        // means unknown.
        row("TELNETEN", "abc", "device", "telnetEnabledKnown", 0);
        row("HTTPEN", "", "device", "httpEnabledKnown", 0);
        row("AUTOHDMICECPWR", "70000", "device", "autoHdmiCecPwrKnown", 0);
        row("MAJOR", "abc", "firmware", "versionKnown", 0);
        row("MINOR", "70000", "firmware", "versionKnown", 0);
        row("IP", "10.0.0.300", "product", "IPAddressKnown", 0);
        row("IP", "abc", "product", "IPAddressKnown", 0);
        row("SUBNET", "", "product", "IPSubnetMaskKnown", 0);
        row("GATEWAY", "192.168.1", "product", "IPGatewayKnown", 0);
        // An address the switcher reports as none is known.
        row("IP", "0.0.0.0", "product", "IPAddressKnown", 1);
    }
    void unreadableNumbersAreUnknown()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, holder);
        QFETCH(QString, name);
        QFETCH(int, expected);
        // The first reading sets a known value, so the second shows that an unreadable number
        // clears it rather than keeping the old one.
        juniper->fetchDetails();
        rig->emulator->setStatusValue(key, value);
        juniper->fetchDetails();
        const QVariant read = settingHolder(holder)->property(qPrintable(name));
        QVERIFY2(read.isValid(), qPrintable(name));
        QCOMPARE(read.toInt(), expected);
        // The other values of the reading still show.
        QCOMPARE(product()->getMACAddress(), QStringLiteral("00:1A:2B:3C:4D:5E"));
        QCOMPARE(juniper->laptopDevVbusEnable(), PeltraxJuniper::VBUS_DEV1_DEV2);
    }

    void videoValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<float>("rate");
        QTest::addColumn<QString>("hdcp");
        // Without "/" fields the resolution and rate are still parsed, e.g. 3840, 2160 and 59.94.
        // "Unlocked" and interlaced values give zero size, though the interlaced one keeps its
        // HDCP mode. Three fields give no HDCP mode.
        QTest::newRow("no fields") << "3840x2160p59.94Hz" << 3840 << 2160 << 59.94f << "";
        QTest::newRow("unlocked") << "Unlocked/x/y/HDCP2.2" << 0 << 0 << 0.0f << "";
        QTest::newRow("interlaced") << "1920x1080i60.00Hz/a/b/HDCP1.4" << 0 << 0 << 0.0f << "HDCP1.4";
        QTest::newRow("three fields") << "1280x720p50.00Hz/a/b" << 1280 << 720 << 50.0f << "";
    }
    void videoValues()
    {
        QFETCH(QString, value);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(float, rate);
        QFETCH(QString, hdcp);
        statusReply("ROOMPC=" + value + "\r\n");
        juniper->fetchDetails();
        IOVideo *video = juniper->roomPcHdmiInput();
        QCOMPARE(int(video->width()), width);
        QCOMPARE(int(video->height()), height);
        QCOMPARE(video->framerate(), rate);
        QCOMPARE(video->HDCPMode(), hdcp);
        // EDID mode and HDCP setting come from their own queries, not from the ROOMPC line, so
        // they stay at 6 and 1.
        QCOMPARE(video->EDIDModeValue(), 6);
        QCOMPARE(video->HDCPSettingValue(), 1);
    }

    void failedStatusLeavesEveryValue()
    {
        juniper->fetchDetails();
        rig->emulator->setStatusValue("IP", "10.9.9.9");
        rig->emulator->setStatusValue("TELNETEN", "0");
        // The fault hits reports starting with 0x15, the byte of every text command, so STATUS and
        // the queries all fail. The changed IP and telnet values are never read, and every earlier
        // value stays.
        rig->device->injectFault(KelvaraRig::Fault::ErrorStatus, 100, 2, 0x15);
        juniper->fetchDetails();
        QCOMPARE(product()->getIPAddress(), QStringLiteral("192.168.1.20"));
        QVERIFY(juniper->telnetEnabled());
        QCOMPARE(juniper->roomPcHdmiInput()->EDIDModeValue(), 6);
    }

    // A revision that could not be read shows none; the controller version shows what the reads gave.
    void failedRegisterReads()
    {
        // A fault on the 0x09 reports makes the three register reads of a reading fail, while the
        // text exchanges still answer.
        rig->device->injectFault(KelvaraRig::Fault::ErrorStatus, 100, 2, 0x09);
        juniper->fetchDetails();
        QCOMPARE(firmware()->boardRevision(), QString());
        // Each part of the controller version that could not be read shows as -1.
        QCOMPARE(firmware()->USBControllerVersion(), QStringLiteral("-1.-1"));
    }

    // A node that shows another serial number is another device's: the switcher keeps what it knew
    // of itself and reads nothing through it.
    void uniqueIdIsTheReportedSerial()
    {
        auto identity = rig->device->identity();
        identity.serialNumber = QStringLiteral("HIDSTRING");
        rig->device->setIdentity(identity);
        // The open count before the identity calls, to prove they open nothing.
        const int opened = rig->device->openCount();
        QCOMPARE(juniper->uniqueID(), QStringLiteral("JNP00042"));
        QCOMPARE(juniper->serialNumber(), QStringLiteral("JNP00042"));
        // Both are what the device already knows: no node is opened to say them.
        QCOMPARE(rig->device->openCount(), opened);
    }

    void applySerialNumber_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("sent");
        // A serial is sent only with 1 to 32 ASCII characters and no CR, LF or NUL. The rows probe
        // each of those limits.
        QTest::newRow("plain") << "JNP00042" << true;
        QTest::newRow("32 characters") << QString(32, 'A') << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("33 characters") << QString(33, 'A') << false;
        QTest::newRow("line end") << "A1\r\nREBOOT" << false;
        QTest::newRow("NUL") << QString("A1") + QChar(0) << false;
        QTest::newRow("not ASCII") << QString::fromUtf8("J\u00dcN") << false;
    }
    void applySerialNumber()
    {
        QFETCH(QString, serial);
        QFETCH(bool, sent);
        // Entered while the switcher waited in a chip vendor's bootloader: its node shows none yet.
        auto identity = rig->device->identity();
        identity.serialNumber.clear();
        rig->device->setIdentity(identity);
        // Marks the descriptor's serial as entered, which is what applySerialNumber sends.
        rig->descriptor.serialNumber = serial;
        rig->descriptor.serialNumberEntered = true;
        Devices::DeviceFactory factory;
        std::unique_ptr<Devices::PeltraxDevice> device(factory.create(rig->descriptor, nullptr));
        if (!sent) {
            // A refused serial logs this warning and sends no command.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Serial number refused"));
        }
        QCOMPARE(device->applySerialNumber(), sent);
        // A sent serial goes out as one SERIALNUM command.
        QCOMPARE(rig->emulator->receivedCommands(),
                 sent ? QStringList{"SERIALNUM " + serial} : QStringList{});
    }

    void settersStoreAndNotifyOnChange()
    {
        QSignalSpy vout(juniper.get(), &PeltraxJuniper::voutLevelChanged);
        QSignalSpy cec(juniper.get(), &PeltraxJuniper::autoHdmiCecPwrChanged);
        QVERIFY(juniper->setProperty("voutLevel", int(PeltraxJuniper::VOUT_LOW)));
        // Setting the same value again emits nothing.
        QVERIFY(juniper->setProperty("voutLevel", int(PeltraxJuniper::VOUT_LOW)));
        // Off is a change from no state.
        juniper->setAutoHdmiCecPwr(false);
        // The second call with false emits nothing.
        juniper->setAutoHdmiCecPwr(false);
        QCOMPARE(vout.count(), 1);
        QCOMPARE(cec.count(), 1);
        QVERIFY(juniper->autoHdmiCecPwrKnown());
        // Setters only store the value and notify. No report reaches the node.
        QCOMPARE(rig->device->receivedCount(), 0);
    }

    void abortedReadStopsAtOnceAndAppliesNothing_data()
    {
        QTest::addColumn<int>("abortAtCommand");
        QTest::addColumn<bool>("repliesInPieces");
        QTest::addColumn<bool>("abortOnText");
        QTest::newRow("while STATUS runs") << 1 << false << false;
        QTest::newRow("STATUS reply left unread in pieces") << 1 << true << false;
        // Countdown 2 falls between the room PC's... rather, after STATUS, at the first EDID
        // query. Countdown 7 lands on the last of the seven queries of a reading.
        QTest::newRow("between EDID and HDCP queries") << 2 << false << false;
        QTest::newRow("at the last query") << 7 << false << false;
        // The text already sent goes out whole, its closing report too, and only then the read ends.
        QTest::newRow("while the STATUS text goes out") << 1 << false << true;
        QTest::newRow("while an EDID query's text goes out") << 2 << false << true;
    }
    void abortedReadStopsAtOnceAndAppliesNothing()
    {
        QFETCH(int, abortAtCommand);
        QFETCH(bool, repliesInPieces);
        QFETCH(bool, abortOnText);
        // Installed in the node and the fixture alike, so the abort subclass answers every
        // exchange of this reading.
        auto emulator = std::make_shared<AbortingJuniper>();
        rig->device->setPersonality(emulator);
        rig->emulator = emulator;
        emulator->abortAtCommand = abortAtCommand;
        emulator->abortOnText = abortOnText;
        if (repliesInPieces) {
            // The STATUS reply comes in 8-character pieces, so pieces remain unread in the device
            // when the reading stops.
            emulator->scriptNextReplyBoundaries({8, 8, 8, 8});
        }
        QSignalSpy details(product(), &DeviceDetail::Product::operationModeChanged);
        QSignalSpy version(firmware(), &DeviceDetail::Firmware::versionChanged);
        QSignalSpy video(juniper->usbcDpVideoInput(), &IOVideo::videoInputChanged);
        QSignalSpy vout(juniper.get(), &PeltraxJuniper::voutLevelChanged);

        juniper->fetchDetails(&emulator->abort);
        // Delivers anything the aborted reading might have queued, so the zero signal counts below
        // do mean nothing was applied.
        QCoreApplication::processEvents();
        QVERIFY(emulator->abort);
        // The exchange that saw the flag was the last one, but for the closing report of a text
        // that was going out.
        QCOMPARE(rig->device->receivedCount(), emulator->reportsAtAbort + (abortOnText ? 1 : 0));
        const QStringList commands = emulator->receivedCommands();
        // One command per countdown step: nothing was sent after the command that saw the flag.
        QCOMPARE(commands.size(), abortAtCommand);
        // The last command went out whole, as a single line with one line end.
        QVERIFY2(commands.last().endsWith(QLatin1String("\r\n")) &&
                     commands.last().count(QLatin1Char('\n')) == 1,
                 qPrintable(commands.last()));
        QCOMPARE(details.count(), 0);
        QCOMPARE(version.count(), 0);
        QCOMPARE(video.count(), 0);
        QCOMPARE(vout.count(), 0);

        // What the abandoned exchange left in the device does not spoil the next read.
        juniper->fetchDetails();
        // The full reading afterwards applies everything and emits once, so the leftovers of the
        // aborted exchange were not taken as its answer.
        QCOMPARE(details.count(), 1);
        QCOMPARE(product()->getOperationMode(), QStringLiteral("RoomPC with BYOD"));
        QCOMPARE(firmware()->version(), QStringLiteral("1.4"));
        QCOMPARE(juniper->voutLevel(), PeltraxJuniper::VOUT_HIGH);
    }

    // A reading that began before a write applies everything but the written setting; the next
    // reading brings the device's value again.
    void readingInFlightKeepsALaterWrite_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("deviceValue");
        QTest::addColumn<int>("written");
        // In every row the written value differs from the device's, so the test can tell which of
        // the two won.
        QTest::newRow("telnet") << "device"
                                << "telnetEnabled"
                                << "TELNETEN" << 1 << 0;
        QTest::newRow("http") << "device"
                              << "httpEnabled"
                              << "HTTPEN" << 0 << 1;
        QTest::newRow("gpi 1") << "device"
                               << "gpin1Mode"
                               << "GPI1FUNCTION" << 1 << 4;
        QTest::newRow("gpi 2") << "device"
                               << "gpin2Mode"
                               << "GPI2FUNCTION" << 3 << 0;
        QTest::newRow("vout") << "device"
                              << "voutLevel"
                              << "VOUT" << 2 << 1;
        QTest::newRow("baud rate") << "device"
                                   << "rs232BaudRate"
                                   << "BAUDRATE" << 3 << 0;
        QTest::newRow("room pc power") << "device"
                                       << "roompcDevVbusEnable"
                                       << "USBDEVEN0" << 7 << 5;
        QTest::newRow("usb-c power") << "device"
                                     << "usbcDevVbusEnable"
                                     << "USBDEVEN1" << 5 << 1;
        QTest::newRow("usb-b power") << "device"
                                     << "laptopDevVbusEnable"
                                     << "USBDEVEN2" << 3 << 2;
        QTest::newRow("no host power") << "device"
                                       << "noHostDevVbusEnable"
                                       << "USBDEVEN3" << 0 << 4;
        QTest::newRow("auto cec power") << "device"
                                        << "autoHdmiCecPwr"
                                        << "AUTOHDMICECPWR" << 1 << 0;
        QTest::newRow("operation mode") << "product"
                                        << "operationModeValue"
                                        << "OPMODE" << 0 << 2;
        QTest::newRow("usb host") << "product"
                                  << "USBHostValue"
                                  << "USBHOST" << 0 << 3;
        QTest::newRow("display source") << "product"
                                        << "selectedDisplaySourceValue"
                                        << "DISPLAYSRC" << 0 << 2;
        QTest::newRow("share source") << "product"
                                      << "selectedShareSourceValue"
                                      << "SHARESRC" << 1 << 3;
        QTest::newRow("usb switching") << "product"
                                       << "USBHostSwitchingModeValue"
                                       << "USBHOSTSWMODE" << 0 << 1;
        QTest::newRow("display switching") << "product"
                                           << "displaySwitchingModeValue"
                                           << "DISPLAYSWMODE" << 1 << 2;
        QTest::newRow("share switching") << "product"
                                         << "shareSwitchingModeValue"
                                         << "SHARESWMODE" << 2 << 0;
        QTest::newRow("usb-c 4k60") << "product"
                                    << "USBCSpeedValue"
                                    << "USBC4K60EN" << 1 << 0;
        QTest::newRow("ip mode") << "product"
                                 << "IPMode"
                                 << "DHCP" << 0 << 1;
        QTest::newRow("room pc edid") << "roompc"
                                      << "ioVideoEDIDModeValue"
                                      << "EDID" << 6 << 1;
        QTest::newRow("room pc hdcp") << "roompc"
                                      << "ioVideoHDCPSettingValue"
                                      << "HDCP" << 1 << 3;
    }

    void readingInFlightKeepsALaterWrite()
    {
        QFETCH(QString, object);
        QFETCH(QString, property);
        QFETCH(QString, key);
        QFETCH(int, deviceValue);
        QFETCH(int, written);
        QObject *target = settingHolder(object);
        // EDID and HDCP values come from their own queries, not from STATUS, so they are set
        // through the emulator's own calls for index 0.
        if (key == QLatin1String("EDID")) {
            rig->emulator->setEdidMode(0, deviceValue);
        } else if (key == QLatin1String("HDCP")) {
            rig->emulator->setHdcpSetting(0, deviceValue);
        } else {
            rig->emulator->setStatusValue(key, QString::number(deviceValue));
        }
        const QByteArray name = property.toLatin1();
        // A first reading on this thread makes the device's value the current one.
        juniper->fetchDetails();
        QCOMPARE(target->property(name).toInt(), deviceValue);

        // The poller's reading has ended; its values wait for the device's thread.
        QScopedPointer<QThread> poller(QThread::create([this] { juniper->fetchDetails(); }));
        poller->start();
        QVERIFY(poller->wait(10000));
        // The write lands after the poller's reading ended but before its values were applied.
        QVERIFY(target->setProperty(name, written));
        // Now the queued stale values are applied, and the written setting is left as written.
        QCoreApplication::processEvents();
        QCOMPARE(target->property(name).toInt(), written);

        // A reading begun after the write brings the device's value back, since the write sent no
        // command to the device.
        juniper->fetchDetails();
        QCOMPARE(target->property(name).toInt(), deviceValue);
    }

    // The stale reading still brings every value that nobody wrote.
    void readingInFlightAppliesTheRest()
    {
        juniper->fetchDetails();
        rig->emulator->setStatusValue(QStringLiteral("OPMODE"), QStringLiteral("1"));
        rig->emulator->setStatusValue(QStringLiteral("USBHOST"), QStringLiteral("2"));
        // The poller reads the new OPMODE and USBHOST values, but USBHOST is written before they
        // are applied.
        QScopedPointer<QThread> poller(QThread::create([this] { juniper->fetchDetails(); }));
        poller->start();
        QVERIFY(poller->wait(10000));
        QVERIFY(product()->setProperty("USBHostValue", 3));
        // QTRY_COMPARE keeps processing events until the queued reading arrives. Its operation
        // mode is applied, and its USB host value gives way to the write.
        QTRY_COMPARE(product()->property("operationModeValue").toInt(), 1);
        QCOMPARE(product()->property("USBHostValue").toInt(), 3);
    }

    // The page writes a setting and sends its command in one handler. A reading that asks the device
    // in between, while the command waits for the transaction, gets the old value: it must not come
    // back on screen, and the reading after the command shows what the device now holds.
    void readingBetweenWriteAndCommandKeepsTheWrite_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("command");
        QTest::newRow("operation mode") << "product"
                                        << "operationModeValue" << 2 << "OPMODE 2\r\n";
        QTest::newRow("room pc power") << "device"
                                       << "roompcDevVbusEnable" << 5 << "USBDEVEN 0 5\r\n";
        QTest::newRow("room pc edid") << "roompc"
                                      << "ioVideoEDIDModeValue" << 9 << "EDID 0 9\r\n";
    }
    void readingBetweenWriteAndCommandKeepsTheWrite()
    {
        QFETCH(QString, object);
        QFETCH(QString, property);
        QFETCH(int, written);
        QFETCH(QString, command);
        QObject *target = settingHolder(object);
        const QByteArray name = property.toLatin1();
        juniper->fetchDetails();
        QVERIFY(target->property(name).toInt() != written);

        // Written first. The poller then reads the device while it still holds the old value.
        QVERIFY(target->setProperty(name, written));
        QScopedPointer<QThread> poller(QThread::create([this] { juniper->fetchDetails(); }));
        poller->start();
        QVERIFY(poller->wait(10000));
        // The command reaches the device only after that stale reading ended.
        QVERIFY(juniper->writeUARTCommand(&command));
        QCoreApplication::processEvents();
        QCOMPARE(target->property(name).toInt(), written);

        juniper->fetchDetails();
        // The reading after the command finds the device holding the written value, so the value
        // stays the same.
        QCOMPARE(target->property(name).toInt(), written);
    }

    // A query that the device refuses or leaves unanswered keeps the last value read, or none
    // before the first answer, and says so in the log.
    void refusedVideoQueryKeepsTheLastValue_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("readBefore");
        const QString nack = QStringLiteral("NACK\r\n");
        QTest::newRow("EDID refused") << "EDID 0\r\n" << false << nack << true;
        QTest::newRow("HDCP refused") << "HDCPCTL 0\r\n" << false << nack << true;
        QTest::newRow("EDID unanswered") << "EDID 0\r\n" << true << nack << true;
        // A row whose readBefore is false has no earlier reading, so the refused first reading
        // leaves the value at -1.
        QTest::newRow("EDID refused at the first reading") << "EDID 0\r\n" << false << nack << false;
        QTest::newRow("HDCP refused at the first reading") << "HDCPCTL 0\r\n" << false << nack << false;
        QTest::newRow("EDID answered ACK alone") << "EDID 0\r\n" << false << "ACK\r\n" << true;
        QTest::newRow("HDCP answered ACK alone") << "HDCPCTL 0\r\n" << false << "ACK\r\n" << true;
        QTest::newRow("EDID answered ACK alone at the first reading") << "EDID 0\r\n"
                                                                      << false << "ACK\r\n"
                                                                      << false;
        // Unreadable or out-of-range numbers in an answer are treated like a refusal: the last
        // value stays.
        QTest::newRow("EDID answered with no number") << "EDID 0\r\n"
                                                      << false << "EDID=abc\r\nACK\r\n"
                                                      << true;
        QTest::newRow("EDID answered 70000") << "EDID 0\r\n" << false << "EDID=70000\r\nACK\r\n" << true;
        QTest::newRow("HDCP answered with no number") << "HDCPCTL 0\r\n"
                                                      << false << "HDCP=\r\nACK\r\n"
                                                      << true;
        QTest::newRow("HDCP answered 70000") << "HDCPCTL 0\r\n" << false << "HDCP=70000\r\nACK\r\n" << true;
    }
    void refusedVideoQueryKeepsTheLastValue()
    {
        QFETCH(QString, query);
        QFETCH(bool, silent);
        QFETCH(QString, answer);
        QFETCH(bool, readBefore);
        auto emulator = std::make_shared<RefusingJuniper>();
        rig->device->setPersonality(emulator);
        rig->emulator = emulator;
        // Keeps the unanswered row short, since the reading waits for the reply time limit before
        // giving up on a silent query.
        juniper->setReplyTimeLimit(300);
        IOVideo *video = juniper->roomPcHdmiInput();
        const bool edid = query.startsWith(QLatin1String("EDID"));
        const auto value = [&] { return edid ? video->EDIDModeValue() : video->HDCPSettingValue(); };
        // -1 before any reading: nothing has answered yet.
        QCOMPARE(value(), -1);
        if (readBefore) {
            juniper->fetchDetails();
            QCOMPARE(value(), edid ? 6 : 1);
        }
        // New values for index 0, the room PC. Only the query that is not refused will bring its
        // new value.
        emulator->setEdidMode(0, 2);
        emulator->setHdcpSetting(0, 3);
        emulator->refused = {query};
        emulator->silent = silent;
        emulator->answer = answer;
        // A NACK is logged as a refusal. Every other failure, an empty answer included, is logged
        // as an unusable answer to that query.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression((answer == QLatin1String("NACK\r\n") ? "refused \"" : "answer to \"") +
                               query.trimmed() + "\""));
        if (silent) {
            // A silent query also ends its exchange with the incomplete-reply warning.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("No complete reply"));
        }
        juniper->fetchDetails();
        QCOMPARE(value(), readBefore ? (edid ? 6 : 1) : -1);
        // The other query of the same input still answered.
        QCOMPARE(edid ? video->HDCPSettingValue() : video->EDIDModeValue(), edid ? 3 : 2);
        // For HDCP rows the new EDID mode 2 shows "4K60 EDID". For EDID rows the kept 6 shows
        // "1080P60 EDID", or "Undefined" when nothing was read before.
        QCOMPARE(video->property("ioVideoEDIDMode").toString(), !edid        ? QStringLiteral("4K60 EDID")
                                                                : readBefore ? QStringLiteral("1080P60 EDID")
                                                                             : QStringLiteral("Undefined"));
    }

    // A switcher that keeps failing a query is told of once for that query, not at every reading,
    // and once more when it fails again after an answer.
    void failingQueryIsLoggedOnceUntilAnswered()
    {
        auto emulator = std::make_shared<RefusingJuniper>();
        rig->device->setPersonality(emulator);
        rig->emulator = emulator;
        // Any warning not matched by a pending ignoreMessage fails the test, and each
        // ignoreMessage absorbs just one warning.
        QTest::failOnWarning(QRegularExpression("."));
        emulator->refused = {"EDID 0\r\n"};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused \"EDID 0\""));
        juniper->fetchDetails();
        // The second refusal of the same query logs nothing.
        juniper->fetchDetails();
        // Another query of the same input fails too, in another way; each is told of once.
        emulator->refused = {"EDID 0\r\n", "HDCPCTL 0\r\n"};
        emulator->answer = QStringLiteral("ACK\r\n");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("answer to \"HDCPCTL 0\""));
        // Three readings give one new warning, for HDCPCTL only, since EDID 0 was already
        // reported.
        for (int reading = 0; reading < 3; ++reading) {
            juniper->fetchDetails();
        }
        emulator->refused.clear();
        // A reading in which the query is answered resets its failure state.
        juniper->fetchDetails();
        QCOMPARE(juniper->roomPcHdmiInput()->EDIDModeValue(), 6);
        emulator->refused = {"EDID 0\r\n"};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("answer to \"EDID 0\""));
        // Failing again after that answer logs once more, and only once over these two readings.
        juniper->fetchDetails();
        juniper->fetchDetails();
    }

    void detailsFromAnotherThreadAreAppliedOnTheDevicesThread()
    {
        QSignalSpy opMode(product(), &DeviceDetail::Product::operationModeChanged);
        Qt::HANDLE emittedOn = nullptr;
        // A direct connection runs the lambda on whichever thread emits, which records where the
        // signal came from.
        connect(
            product(), &DeviceDetail::Product::operationModeChanged, this,
            [&] { emittedOn = QThread::currentThreadId(); }, Qt::DirectConnection);
        QScopedPointer<QThread> poller(QThread::create([this] { juniper->fetchDetails(); }));
        poller->start();
        QVERIFY(poller->wait(10000));
        QTRY_COMPARE(opMode.count(), 1);
        // The reading ran on the poller, yet the signal was emitted on the thread that owns the
        // device.
        QCOMPARE(emittedOn, QThread::currentThreadId());
        QCOMPARE(product()->getOperationMode(), QStringLiteral("RoomPC with BYOD"));
    }
};

// Runs the tests under a QCoreApplication, whose event loop the queued applications and
// QTRY_COMPARE need.
QTEST_GUILESS_MAIN(TestPeltraxJuniper)
#include "tst_peltraxjuniper.moc"
