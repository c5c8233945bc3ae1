#include "EmulatedBus.h"
#include "HIDDeviceBridge.h"
#include "JuniperEmulator.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include <hidapi.h>

using namespace KelvaraRig;

class TestRig : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<EmulatedHidDevice>
    plug(const QString &path = QStringLiteral("/dev/hidraw-rig0"),
         std::shared_ptr<JuniperEmulator> emulator = std::make_shared<JuniperEmulator>())
    {
        HidIdentity identity{path,
                             0x2F8A,
                             0x21,
                             QStringLiteral("SERIAL1"),
                             QStringLiteral("Juniper"),
                             QStringLiteral("Peltrax"),
                             0};
        return EmulatedBus::instance().plug(identity, std::move(emulator));
    }

private slots:
    void cleanup() { EmulatedBus::instance().clear(); }

    void corvaneReachesTheSubstitute()
    {
        // A path the bus does not know: the real hidapi would try the node, the substitute records it.
        auto descriptor = QSharedPointer<Peltrax::Devices::DeviceDescriptor>::create();
        descriptor->hidPath = QStringLiteral("/dev/hidraw0");
        Peltrax::HIDProtocol::HIDDeviceBridge bridge(descriptor);
        QTest::ignoreMessage(QtWarningMsg, "Device not accessible by HID interface");
        QCOMPARE(bridge.getFX3Register(Peltrax::Devices::DeviceRegisters(0)), -1);
        QCOMPARE(EmulatedBus::instance().unknownOpenAttempts(), QStringList{"/dev/hidraw0"});
    }

    void nullHandleCallsAreRecorded()
    {
        // The real hidapi crashes on them; the substitute answers -1 and keeps a note.
        unsigned char report[64] = {};
        QCOMPARE(hid_get_input_report(nullptr, report, 64), -1);
        QCOMPARE(hid_write(nullptr, report, 64), -1);
        QCOMPARE(EmulatedBus::instance().nullHandleCalls(),
                 (QStringList{"hid_get_input_report", "hid_write"}));
    }

    void hidrawSemanticsOfBothReplyPaths()
    {
        auto device = plug();
        hid_device *handle = hid_open_path("/dev/hidraw-rig0");
        QVERIFY(handle);
        unsigned char request[64] = {0x00, 0x07, 0x09, 0x01, 0x05};
        QCOMPARE(hid_write(handle, request, 64), 64);
        unsigned char reply[64] = {};
        // An interrupt read delivers the report without its ID byte.
        QCOMPARE(hid_read_timeout(handle, reply, 63, 100), 63);
        QCOMPARE(reply[0], 0x07);
        QCOMPARE(reply[1], 0x09);
        QCOMPARE(reply[3], 0x00);
        QCOMPARE(hid_write(handle, request, 64), 64);
        // An input report keeps byte 0 as the ID and counts it.
        unsigned char input[64] = {0x00};
        QCOMPARE(hid_get_input_report(handle, input, 64), 64);
        QCOMPARE(input[1], 0x07);
        QCOMPARE(input[4], 0x00);
        QCOMPARE(input[5], 2);
        // Nothing waiting: the read times out, the input report fails.
        QCOMPARE(hid_read_timeout(handle, reply, 63, 10), 0);
        QCOMPARE(hid_get_input_report(handle, input, 64), -1);
        wchar_t text[8] = {};
        QCOMPARE(hid_get_serial_number_string(handle, text, 8), 0);
        QCOMPARE(QString::fromWCharArray(text), QStringLiteral("SERIAL1"));
        hid_close(handle);
        QCOMPARE(device->openCount(), 1);
        QCOMPARE(device->closeCount(), 1);
        QCOMPARE(device->receivedCount(0x09), 2);
    }

    void recordsCanBeReadWhileTheDeviceRecords()
    {
        // Tests read a device's records while the program's own thread goes on talking to it; the
        // thread sanitizer build is where a copy that still shares the device's storage shows.
        auto emulator = std::make_shared<JuniperEmulator>();
        auto device = plug(QStringLiteral("/dev/hidraw-rig0"), emulator);
        hid_device *handle = hid_open_path("/dev/hidraw-rig0");
        QVERIFY(handle);
        constexpr int commands = 400;
        const QByteArray text("PING\r\n");
        std::atomic<bool> reading{false};
        std::atomic<bool> finished{false};
        std::thread program([&] {
            while (!reading) {
                std::this_thread::yield();
            }
            for (int i = 0; i < commands; ++i) {
                unsigned char part[64] = {0x00, quint8(2 * i), 0x0A, quint8(text.size())};
                std::memcpy(part + 8, text.constData(), text.size());
                hid_write(handle, part, 64);
                unsigned char end[64] = {0x00, quint8(2 * i + 1), 0x0A, 0x00};
                hid_write(handle, end, 64);
            }
            finished = true;
        });
        bool onlyWhatWasSent = true;
        qsizetype reportsSeen = 0;
        // One more look once the thread is done, so a thread that outruns every look still leaves
        // its records to be seen.
        for (bool done = false; !done;) {
            done = finished;
            reading = true;
            const QStringList received = emulator->receivedCommands();
            onlyWhatWasSent = onlyWhatWasSent && std::all_of(received.cbegin(), received.cend(),
                                                             [&](const QString &c) { return c == text; });
            for (const auto &entry : device->log()) {
                reportsSeen += entry.report.isEmpty() ? 0 : 1;
            }
        }
        program.join();
        QVERIFY(onlyWhatWasSent);
        QCOMPARE(emulator->receivedCommands().size(), commands);
        QVERIFY(reportsSeen > 0);
        hid_close(handle);
    }

    void removedDevicesFailLikeUnpluggedOnes()
    {
        auto device = plug();
        hid_device *handle = hid_open_path("/dev/hidraw-rig0");
        QVERIFY(handle);
        EmulatedBus::instance().unplug(QStringLiteral("/dev/hidraw-rig0"));
        unsigned char request[64] = {};
        QCOMPARE(hid_write(handle, request, 64), -1);
        QVERIFY(hid_error(handle) != nullptr);
        // Plugged again: the old handle stays dead, a new one works.
        EmulatedBus::instance().plug(device);
        QCOMPARE(hid_write(handle, request, 64), -1);
        hid_device *fresh = hid_open_path("/dev/hidraw-rig0");
        QVERIFY(fresh);
        QCOMPARE(hid_write(fresh, request, 64), 64);
        hid_close(fresh);
        hid_close(handle);
    }

    void openFailureAndEnumeration()
    {
        auto device = plug();
        plug(QStringLiteral("/dev/hidraw-rig1"));
        device->injectFault(Fault::OpenFailure, 1);
        QVERIFY(!hid_open_path("/dev/hidraw-rig0"));
        hid_device *handle = hid_open_path("/dev/hidraw-rig0");
        QVERIFY(handle);
        hid_close(handle);
        hid_device_info *list = hid_enumerate(0x2F8A, 0x21);
        int count = 0;
        for (hid_device_info *info = list; info; info = info->next) {
            ++count;
        }
        hid_free_enumeration(list);
        QCOMPARE(count, 2);
    }
};

QTEST_GUILESS_MAIN(TestRig)
#include "tst_rig.moc"
