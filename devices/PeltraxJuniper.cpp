#include "PeltraxJuniper.h"

#include "DeviceRegistrar.h"

#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QtDebug>

namespace Peltrax::Devices {

using DeviceDetail::IOVideo;

namespace {

const DeviceRegistrar<PeltraxJuniper> registrar(PeltraxPID(0x21));
const DeviceRegistrar<PeltraxJuniper> bootloaderRegistrar(PeltraxPID(0xFE));

// The video keys of a STATUS reply, in the order of the video members, with the input number that
// the EDID and HDCP queries take (-1: an output, not queried).
struct VideoKey
{
    const char *key;
    int input;
};
constexpr VideoKey videoKeys[5] = {
    {"LAPTOP-USBC", 1}, {"LAPTOP-HDMI", 2}, {"ROOMPC", 0}, {"DISPLAY-OUT", -1}, {"SHARE-OUT", -1}};

int videoIndex(const QString &key)
{
    for (int i = 0; i < 5; ++i) {
        if (key == QLatin1String(videoKeys[i].key)) {
            return i;
        }
    }
    return -1;
}

template<typename Owner, typename Value, typename Signal>
void store(Owner *owner, Value &member, Value value, Signal signal)
{
    if (member == value) {
        return;
    }
    member = value;
    emit(owner->*signal)();
}

bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            return false;
        }
    }
    return true;
}

} // namespace

PeltraxJuniper::PeltraxJuniper(QSharedPointer<DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge,
                               QObject *parent)
    : PeltraxDevice(QStringLiteral("Juniper"), std::move(descriptor), bridge, parent),
      m_usbcDpVideoInput(new IOVideo(this)), m_laptopHdmiVideoInput(new IOVideo(this)),
      m_roomPcHdmiInput(new IOVideo(this)), m_displayVideoOutput(new IOVideo(this)),
      m_shareVideoOutput(new IOVideo(this))
{
    setHIDDeviceInterruptTransfertFlag(true);
    auto *inputs = getDetails()->getIOVideoDetailsInputs();
    inputs->appendInput(m_usbcDpVideoInput);
    inputs->appendInput(m_laptopHdmiVideoInput);
    inputs->appendInput(m_roomPcHdmiInput);
    auto *outputs = getDetails()->getIOVideoDetailsOutputs();
    outputs->appendInput(m_displayVideoOutput);
    outputs->appendInput(m_shareVideoOutput);
}

DeviceDetail::Details *PeltraxJuniper::fetchDetails()
{
    return fetchDetails(nullptr);
}

DeviceDetail::Details *PeltraxJuniper::fetchDetails(const std::atomic_bool *abort)
{
    const auto aborted = [abort] { return abort && *abort; };
    Reading reading;
    {
        QMutexLocker lock(&transactionLock());
        readStatus(reading, abort);
        if (!aborted()) {
            reading.boardRevision = static_cast<short>(getUSBRegisterValue(5));
        }
        if (!aborted()) {
            reading.usbControllerMajor = static_cast<short>(getUSBControllerRegister(DeviceRegisters(0)));
        }
        if (!aborted()) {
            reading.usbControllerMinor = static_cast<short>(getUSBControllerRegister(DeviceRegisters(1)));
        }
    }
    // A reading cut short would show half-old, half-missing values.
    if (aborted()) {
        return getDetails();
    }
    // The detail objects belong to the device's thread, where QML reads them.
    if (QThread::currentThread() == thread()) {
        apply(reading);
    } else {
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<PeltraxJuniper>(this), reading] {
                if (self) {
                    self->apply(reading);
                }
            },
            Qt::QueuedConnection);
    }
    return getDetails();
}

bool PeltraxJuniper::readStatus(Reading &reading, const std::atomic_bool *abort)
{
    QString command = UARTTextProtocol::statusCommand();
    QString reply;
    const bool answered = readWriteUARTCommand(&command, &reply, UARTTextProtocol::READS_PER_CHUNK, abort);
    bool stopped = false;
    reading.lines = UARTTextProtocol::parseStatus(reply, &stopped);
    for (const auto &line : std::as_const(reading.lines)) {
        const int index = videoIndex(line.key);
        if (index < 0) {
            continue;
        }
        const int input = videoKeys[index].input;
        reading.video[index] = input < 0 ? videoDetailsParser(line.value, {}, {}, abort)
                                         : videoDetailsParser(line.value, UARTTextProtocol::edidQuery(input),
                                                              UARTTextProtocol::hdcpQuery(input), abort);
        reading.hasVideo[index] = true;
    }
    return answered && !stopped;
}

IOVideo::VideoInfo PeltraxJuniper::videoDetailsParser(const QString &value, const QString &edidQuery,
                                                      const QString &hdcpQuery, const std::atomic_bool *abort)
{
    IOVideo::VideoInfo info;
    info.HDCPSetting = -1;
    if (!edidQuery.isEmpty()) {
        QString query = edidQuery;
        QString reply;
        if (readWriteUARTCommand(&query, &reply, UARTTextProtocol::READS_PER_CHUNK, abort)) {
            info.EDIDMode = UARTTextProtocol::parseEDIDMode(reply);
        }
    }
    if (!hdcpQuery.isEmpty()) {
        info.HDCPSetting = getIOVideoHDCPSetting(hdcpQuery, abort);
    }
    UARTTextProtocol::parseVideoValue(value, info);
    return info;
}

short PeltraxJuniper::getIOVideoHDCPSetting(const QString &query, const std::atomic_bool *abort)
{
    QString command = query;
    QString reply;
    if (!readWriteUARTCommand(&command, &reply, UARTTextProtocol::READS_PER_CHUNK, abort)) {
        return 0;
    }
    return UARTTextProtocol::parseHDCPSetting(reply);
}

void PeltraxJuniper::apply(const Reading &reading)
{
    IOVideo *const videos[5] = {m_usbcDpVideoInput, m_laptopHdmiVideoInput, m_roomPcHdmiInput,
                                m_displayVideoOutput, m_shareVideoOutput};
    for (const auto &line : reading.lines) {
        const int index = videoIndex(line.key);
        if (index >= 0) {
            videos[index]->setVideo(videoKeys[index].input < 0 ? IOVideo::OUTPUT : IOVideo::INPUT,
                                    reading.video[index]);
        } else {
            applyLine(line);
        }
    }
    auto *product = getDetails()->product();
    product->setType(type());
    product->setSerialNumber(descriptor()->serialNumber);
    product->setProductID(productID());
    auto *firmware = getDetails()->firmware();
    firmware->setUSBSpeed(2);
    firmware->setBoardRevision(reading.boardRevision);
    firmware->setUSBControllerVersion(reading.usbControllerMajor, reading.usbControllerMinor);
}

void PeltraxJuniper::applyLine(const UARTTextProtocol::StatusLine &line)
{
    auto *product = getDetails()->product();
    auto *firmware = getDetails()->firmware();
    const QString &key = line.key;
    const short number = UARTTextProtocol::toNumber(line.value);
    if (key == QLatin1String("MAJOR")) {
        firmware->setMajorVersion(number);
    } else if (key == QLatin1String("MINOR")) {
        firmware->setMinorVersion(number);
    } else if (key == QLatin1String("MAC")) {
        std::array<quint8, 6> mac{};
        if (UARTTextProtocol::parseMACAddress(line.value, mac)) {
            product->setMACAddress(mac.data());
        }
    } else if (key == QLatin1String("DHCP")) {
        product->setIPMode(number);
    } else if (key == QLatin1String("IP")) {
        product->setIPAddress(UARTTextProtocol::parseIPDetail(line.value).data());
    } else if (key == QLatin1String("SUBNET")) {
        product->setIPSubnetMask(UARTTextProtocol::parseIPDetail(line.value).data());
    } else if (key == QLatin1String("GATEWAY")) {
        product->setIPGateway(UARTTextProtocol::parseIPDetail(line.value).data());
    } else if (key == QLatin1String("OPMODE")) {
        product->setOperationMode(number);
    } else if (key == QLatin1String("USBHOST")) {
        product->setActifUSBHost(number);
    } else if (key == QLatin1String("DISPLAYSRC")) {
        product->setSelectedDisplaySource(number);
    } else if (key == QLatin1String("SHARESRC")) {
        product->setSelectedShareSource(number);
    } else if (key == QLatin1String("USBHOSTSWMODE")) {
        product->setUSBSwitchingMode(number);
    } else if (key == QLatin1String("DISPLAYSWMODE")) {
        product->setDisplaySwitchingMode(number);
    } else if (key == QLatin1String("SHARESWMODE")) {
        product->setShareSwitchingMode(number);
    } else if (key == QLatin1String("USBC4K60EN")) {
        product->setUSBCPortSpeed(number);
    } else if (key == QLatin1String("TELNETEN")) {
        setTelnetEnabled(number != 0);
    } else if (key == QLatin1String("HTTPEN")) {
        setHttpEnabled(number != 0);
    } else if (key == QLatin1String("GPI1FUNCTION")) {
        setGpin1Mode(GpinMode(number));
    } else if (key == QLatin1String("GPI2FUNCTION")) {
        setGpin2Mode(GpinMode(number));
    } else if (key == QLatin1String("VOUT")) {
        setVoutLevel(VoutLevel(number));
    } else if (key == QLatin1String("BAUDRATE")) {
        setRs232BaudRate(Rs232BaudRate(number));
    } else if (key == QLatin1String("USBDEVEN0")) {
        setRoompcDevVbusEnable(VbusBitmask(number));
    } else if (key == QLatin1String("USBDEVEN1")) {
        setUsbcDevVbusEnable(VbusBitmask(number));
    } else if (key == QLatin1String("USBDEVEN2")) {
        setLaptopDevVbusEnable(VbusBitmask(number));
    } else if (key == QLatin1String("USBDEVEN3")) {
        setNoHostDevVbusEnable(VbusBitmask(number));
    } else if (key == QLatin1String("AUTOHDMICECPWR")) {
        setAutoHdmiCecPwr(number != 0);
    }
}

int PeltraxJuniper::expectedBootDelay() const
{
    return BOOT_DELAY_MS;
}

QString PeltraxJuniper::uniqueID() const
{
    return isOnBootloaderMode() ? descriptor()->hardwareLocationPath : descriptor()->serialNumber;
}

bool PeltraxJuniper::applySerialNumber()
{
    const QString serial = descriptor()->serialNumber;
    // The serial goes into a text command: nothing that could end it or start another.
    if (serial.isEmpty() || serial.size() > SERIAL_NUMBER_MAX_LENGTH || !isPrintableAscii(serial)) {
        qWarning() << "Serial number refused: not 1 to" << SERIAL_NUMBER_MAX_LENGTH
                   << "printable ASCII characters";
        return false;
    }
    QString command = UARTTextProtocol::serialNumberCommand(serial);
    return writeUARTCommand(&command);
}

IOVideo *PeltraxJuniper::usbcDpVideoInput() const
{
    return m_usbcDpVideoInput;
}

IOVideo *PeltraxJuniper::laptopHdmiVideoInput() const
{
    return m_laptopHdmiVideoInput;
}

IOVideo *PeltraxJuniper::roomPcHdmiInput() const
{
    return m_roomPcHdmiInput;
}

IOVideo *PeltraxJuniper::displayVideoOutput() const
{
    return m_displayVideoOutput;
}

IOVideo *PeltraxJuniper::shareVideoOutput() const
{
    return m_shareVideoOutput;
}

bool PeltraxJuniper::telnetEnabled() const
{
    return m_telnetEnabled;
}

bool PeltraxJuniper::httpEnabled() const
{
    return m_httpEnabled;
}

PeltraxJuniper::GpinMode PeltraxJuniper::gpin1Mode() const
{
    return m_gpin1Mode;
}

PeltraxJuniper::GpinMode PeltraxJuniper::gpin2Mode() const
{
    return m_gpin2Mode;
}

PeltraxJuniper::VoutLevel PeltraxJuniper::voutLevel() const
{
    return m_voutLevel;
}

PeltraxJuniper::Rs232BaudRate PeltraxJuniper::rs232BaudRate() const
{
    return m_rs232BaudRate;
}

PeltraxJuniper::VbusBitmask PeltraxJuniper::roompcDevVbusEnable() const
{
    return m_roompcDevVbusEnable;
}

PeltraxJuniper::VbusBitmask PeltraxJuniper::usbcDevVbusEnable() const
{
    return m_usbcDevVbusEnable;
}

PeltraxJuniper::VbusBitmask PeltraxJuniper::laptopDevVbusEnable() const
{
    return m_laptopDevVbusEnable;
}

PeltraxJuniper::VbusBitmask PeltraxJuniper::noHostDevVbusEnable() const
{
    return m_noHostDevVbusEnable;
}

bool PeltraxJuniper::autoHdmiCecPwr() const
{
    return m_autoHdmiCecPwr;
}

void PeltraxJuniper::setTelnetEnabled(bool enabled)
{
    store(this, m_telnetEnabled, enabled, &PeltraxJuniper::telnetEnabledChanged);
}

void PeltraxJuniper::setHttpEnabled(bool enabled)
{
    store(this, m_httpEnabled, enabled, &PeltraxJuniper::httpEnabledChanged);
}

void PeltraxJuniper::setGpin1Mode(GpinMode mode)
{
    store(this, m_gpin1Mode, mode, &PeltraxJuniper::gpin1ModeChanged);
}

void PeltraxJuniper::setGpin2Mode(GpinMode mode)
{
    store(this, m_gpin2Mode, mode, &PeltraxJuniper::gpin2ModeChanged);
}

void PeltraxJuniper::setVoutLevel(VoutLevel level)
{
    store(this, m_voutLevel, level, &PeltraxJuniper::voutLevelChanged);
}

void PeltraxJuniper::setRs232BaudRate(Rs232BaudRate rate)
{
    store(this, m_rs232BaudRate, rate, &PeltraxJuniper::rs232BaudRateChanged);
}

void PeltraxJuniper::setRoompcDevVbusEnable(VbusBitmask mask)
{
    store(this, m_roompcDevVbusEnable, mask, &PeltraxJuniper::roompcDevVbusEnableChanged);
}

void PeltraxJuniper::setUsbcDevVbusEnable(VbusBitmask mask)
{
    store(this, m_usbcDevVbusEnable, mask, &PeltraxJuniper::usbcDevVbusEnableChanged);
}

void PeltraxJuniper::setLaptopDevVbusEnable(VbusBitmask mask)
{
    store(this, m_laptopDevVbusEnable, mask, &PeltraxJuniper::laptopDevVbusEnableChanged);
}

void PeltraxJuniper::setNoHostDevVbusEnable(VbusBitmask mask)
{
    store(this, m_noHostDevVbusEnable, mask, &PeltraxJuniper::noHostDevVbusEnableChanged);
}

void PeltraxJuniper::setAutoHdmiCecPwr(bool enabled)
{
    store(this, m_autoHdmiCecPwr, enabled, &PeltraxJuniper::autoHdmiCecPwrChanged);
}

} // namespace Peltrax::Devices
