// The log's categories: a line goes out under its library's category at its own level, every level
// by default; rules turn a category off and on; a line about one device names the device at its head
// while a category of its own, off unless turned on, is on.
#include "DeviceFactory.h"
#include "DeviceLookup.h"
#include "DeviceMatching.h"
#include "HIDDeviceBridge.h"
#include "JuniperFixture.h"
#include "MemoryDeviceSystem.h"
#include "PeltraxDevice.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QtTest>

#include <memory>

using namespace Peltrax;
using KelvaraRig::Fault;
namespace Matching = Kelvara::DeviceLogic::DeviceMatching;

namespace {

// Set in the environment of the program that writes the lines for the rules test.
constexpr char kWriteLines[] = "KELVARA_LOG_WRITE_LINES";

// Has the code under test write, once, the device line that which names.
void writeLine(const QString &which)
{
    // A fresh fixture and bridge for each line, so each call writes its line alone.
    JuniperFixture rig;
    HIDProtocol::HIDDeviceBridge bridge(rig.shared());
    bridge.setInterruptFlag(true);
    if (which == QLatin1String("raw read refused")) {
        // One byte over the raw read limit, so the read is refused with a warning; the reply is
        // not used.
        std::unique_ptr<QByteArray> reply(bridge.read(HIDProtocol::HIDDeviceBridge::RAW_READ_MAX_LENGTH + 1));
    } else if (which == QLatin1String("reply of another request")) {
        // A reply with a wrong echo gives the id validation warning inside an exchange.
        rig.device->injectFault(Fault::BadEcho);
        bridge.getFX3Register(Devices::DeviceRegisters(5));
    } else if (which == QLatin1String("request refused")) {
        // One byte over the register read limit, refused before anything is sent.
        bridge.getFPGARegister(Devices::DeviceRegisters(0), Devices::FPGARegisterControlByte(1),
                               HIDProtocol::HIDDeviceBridge::REGISTER_READ_MAX_LENGTH + 1);
    } else if (which == QLatin1String("serial number refused")) {
        // Without a serial number the device is named by its location instead.
        rig.descriptor.serialNumber.clear();
        Devices::DeviceFactory factory;
        std::unique_ptr<Devices::PeltraxDevice> device(factory.create(rig.descriptor, nullptr));
        device->applySerialNumber();
    } else if (which == QLatin1String("arrival matched")) {
        Matching::KnownDevice known;
        known.uniqueID = QStringLiteral("JNP00077");
        Matching::ReportedDevice arriving;
        arriving.serialNumber = QStringLiteral("JNP00042");
        arriving.hardwareLocationPath = QStringLiteral("PCIROOT(0)#USB(2)");
        // The arriving serial number differs from the known device's, and the look-up logs at
        // debug level.
        Matching::arrival({known}, arriving);
    } else if (which == QLatin1String("HID interface not opened")) {
        Kelvara::Testing::MemoryDeviceSystem system;
        // A device with one HID interface on /dev/hidraw9, whose open fails with the 13 that shows
        // in the expected line.
        system.addUsbDevice(QStringLiteral("USB\\VID_2F8A&PID_0021\\JNP00042"), QString(), QString());
        system.addInterface(QStringLiteral("USB\\VID_2F8A&PID_0021\\JNP00042"),
                            {QStringLiteral("/dev/hidraw9"), 0xFFA0, {}, {}, 13});
        Kelvara::DeviceLogic::DeviceLookup::open_device(system, QStringLiteral("/dev/hidraw9"));
    } else {
        // An unknown name stops the program, so a misspelled row cannot pass with no line.
        qFatal("no line %s", qPrintable(which));
    }
}

// The lines the child program writes for environmentRules, one from the bridge at warning level
// and one from the look-up at debug level.
const QStringList kWrittenByTheProgram = {QStringLiteral("raw read refused"),
                                          QStringLiteral("arrival matched")};

// Points at the test's m_lines between init and cleanup, and is null outside them.
QStringList *captured = nullptr;

// Every message but Qt's own, as "category level: text".
void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const QString category = QString::fromLatin1(context.category);
    // Qt's own categories are dropped so that only the code's lines are compared.
    if (category.startsWith(QLatin1String("qt.")))
        return;
    static const QHash<QtMsgType, QString> levels = {{QtDebugMsg, QStringLiteral("debug")},
                                                     {QtInfoMsg, QStringLiteral("info")},
                                                     {QtWarningMsg, QStringLiteral("warning")},
                                                     {QtCriticalMsg, QStringLiteral("critical")}};
    // For example "kelvara.bridge warning: Raw read of 65 bytes refused".
    captured->append(QStringLiteral("%1 %2: %3").arg(category, levels.value(type), text));
}

} // namespace

class TestLogCategories : public QObject
{
    Q_OBJECT

private:
    QStringList m_lines;
    // Handler in place before init, put back in cleanup.
    QtMessageHandler m_previous = nullptr;

    // The lines written while the device line of the row is made, under rules.
    QStringList linesUnder(const QString &rules, const QString &which)
    {
        // The rules are set before the line is written, so they decide whether it goes out and
        // how.
        QLoggingCategory::setFilterRules(rules);
        m_lines.clear();
        writeLine(which);
        return m_lines;
    }

private slots:
    void init()
    {
        captured = &m_lines;
        // From here on, every message lands in m_lines through capture.
        m_previous = qInstallMessageHandler(capture);
    }
    void cleanup()
    {
        qInstallMessageHandler(m_previous);
        captured = nullptr;
        // Empty rules bring back the defaults for the next test.
        QLoggingCategory::setFilterRules(QString());
    }

    void deviceLines_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("deviceCategory");
        QTest::addColumn<QString>("name");
        const QString bySerial = QStringLiteral("Device with serial number JNP00042:");
        QTest::newRow("bridge, outside an exchange") << "raw read refused"
                                                     << "kelvara.bridge warning: Raw read of 65 bytes refused"
                                                     << "kelvara.bridge.device" << bySerial;
        QTest::newRow("bridge, inside an exchange")
            << "reply of another request"
            << "kelvara.bridge warning: HID Device message id validation issue"
            << "kelvara.bridge.device" << bySerial;
        QTest::newRow("bridge, a request its report cannot carry")
            << "request refused"
            << "kelvara.bridge warning: Video-processor register read of 17 bytes refused"
            << "kelvara.bridge.device" << bySerial;
        // Named by location, since the serial number was cleared.
        QTest::newRow("device model, without a serial number")
            << "serial number refused"
            << "kelvara.devices warning: Serial number refused: not 1 to 32 printable ASCII characters"
            << "kelvara.devices.device"
            << "Device at location PCIROOT(0)#USB(1):";
        QTest::newRow("look-up, at debug level")
            << "arrival matched"
            << "kelvara.lookup debug: find already created when peltrax mode ..."
            << "kelvara.lookup.device" << bySerial;
        // A line of its own spacing: the name is parted from it all the same.
        QTest::newRow("look-up, a line written without spaces")
            << "HID interface not opened"
            << "kelvara.lookup debug:  error when opening a device :: 13"
            << "kelvara.lookup.device"
            << "Device on HID node /dev/hidraw9:";
    }
    // By default each line goes out under its category, and the line that names its device does not.
    void deviceLines()
    {
        QFETCH(QString, which);
        QFETCH(QString, line);
        // No rules: the defaults.
        QCOMPARE(linesUnder(QString(), which), QStringList{line});
    }

    void ruleTurnsItsCategoryOffAndOn_data() { deviceLines_data(); }
    void ruleTurnsItsCategoryOffAndOn()
    {
        QFETCH(QString, which);
        QFETCH(QString, line);
        // The first word of the line, "kelvara.bridge" in the first row.
        const QString category = line.section(QLatin1Char(' '), 0, 0);
        QCOMPARE(linesUnder(category + QStringLiteral("=false"), which), QStringList());
        QCOMPARE(linesUnder(category + QStringLiteral("=true"), which), QStringList{line});
        // Another category's rule leaves it be.
        QCOMPARE(linesUnder(QStringLiteral("kelvara.update=false"), which), QStringList{line});
    }

    // The name is in the line's own message, so that no line of another device's thread comes
    // between them; the line's text follows it whole.
    void deviceCategoryNamesTheDeviceWhenOn_data() { deviceLines_data(); }
    void deviceCategoryNamesTheDeviceWhenOn()
    {
        QFETCH(QString, which);
        QFETCH(QString, line);
        QFETCH(QString, deviceCategory);
        QFETCH(QString, name);
        // Just after the first ": ", so with "kelvara.bridge warning: Raw read…" the name goes
        // before "Raw".
        const qsizetype textAt = line.indexOf(QLatin1String(": ")) + 2;
        const QString named = line.left(textAt) + name + QLatin1Char(' ') + line.mid(textAt);
        // With the device category on, the one line carries the name; with it off, the plain line
        // stays.
        QCOMPARE(linesUnder(deviceCategory + QStringLiteral(".info=true"), which), QStringList{named});
        QCOMPARE(linesUnder(deviceCategory + QStringLiteral(".info=false"), which), QStringList{line});
    }

    // QT_LOGGING_RULES as a user sets it for the program, and the lines as they show on its standard
    // error.
    void environmentRules_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // Qt's default format to standard error: the category, a colon, then the text, with no
        // level.
        const QString bridge = QStringLiteral("kelvara.bridge: Raw read of 65 bytes refused");
        const QString lookup = QStringLiteral("kelvara.lookup: find already created when peltrax mode ...");
        const QString named = QStringLiteral(
            "kelvara.bridge: Device with serial number JNP00042: Raw read of 65 bytes refused");
        // No rules: both plain lines show, while the named line stays hidden because the device
        // category is off by default.
        QTest::newRow("none") << QString() << QStringList{bridge, lookup} << QStringList{named};
        QTest::newRow("debug lines off")
            << "kelvara.*.debug=false" << QStringList{bridge} << QStringList{lookup, named};
        QTest::newRow("one category off")
            << "kelvara.bridge=false" << QStringList{lookup} << QStringList{bridge, named};
        // With the bridge's device category on, its named line takes the plain line's place.
        QTest::newRow("the bridge's device lines on")
            << "kelvara.bridge.device.info=true" << QStringList{named, lookup} << QStringList{bridge};
        QTest::newRow("two categories off") << "kelvara.lookup=false;kelvara.bridge.warning=false"
                                            << QStringList() << QStringList{bridge, lookup, named};
        QTest::newRow("two rules") << "kelvara.bridge.device.info=true;kelvara.lookup=false"
                                   << QStringList{named} << QStringList{bridge, lookup};
    }
    void environmentRules()
    {
        QFETCH(QString, rules);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child sees this variable and writes the lines instead of running the tests.
        environment.insert(QString::fromLatin1(kWriteLines), QStringLiteral("1"));
        // Removed so the child writes in Qt's default format, the one the rows expect.
        environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        if (rules.isEmpty())
            environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        else
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), rules);
        QProcess program;
        program.setProcessEnvironment(environment);
        // The child is this same program, started with no arguments.
        program.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(program.waitForFinished(60000));
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitCode(), 0);
        // A newline in front lets the first line match too; each expected line must stand whole
        // between two newlines.
        const QString lines = QLatin1Char('\n') + errors;
        for (const QString &line : shown)
            QVERIFY2(lines.contains(QLatin1Char('\n') + line + QLatin1Char('\n')), qPrintable(errors));
        for (const QString &line : hidden)
            QVERIFY2(!lines.contains(QLatin1Char('\n') + line + QLatin1Char('\n')), qPrintable(errors));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // In the child, only the listed lines are written, with no capture handler, so they reach
    // standard error under the environment's rules.
    if (qEnvironmentVariableIsSet(kWriteLines)) {
        for (const QString &which : kWrittenByTheProgram)
            writeLine(which);
        return 0;
    }
    // Otherwise the tests run as usual.
    TestLogCategories test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logcategories.moc"
