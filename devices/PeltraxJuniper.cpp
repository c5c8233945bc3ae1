#include "PeltraxJuniper.h"

#include "CorvaneLogging.h"
#include "DeviceLogName.h"
#include "DeviceRegistrar.h"
#include "ExchangeAbort.h"
#include "PeltraxUsbIds.h"
#include "QueuedCall.h"
#include "SerialNumbers.h"
#include "WriteGeneration.h"

#include <QMutexLocker>
#include <QPointer>
#include <QThread>
#include <QtDebug>

#include <cstddef>
#include <type_traits>

namespace Peltrax::Devices {

using DeviceDetail::IOVideo;

namespace {

const DeviceRegistrar<PeltraxJuniper> registrar{PeltraxPID(Kelvara::DeviceLogic::PELTRAX_JUNIPER_PRODUCT_ID)};
const DeviceRegistrar<PeltraxJuniper> bootloaderRegistrar{
    PeltraxPID(Kelvara::DeviceLogic::PELTRAX_BOOTLOADER_PRODUCT_ID)};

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

// The table entry whose key is the line's, or none.
template<typename Entry, std::size_t N> const Entry *entryFor(const Entry (&table)[N], const QString &key)
{
    for (const Entry &entry : table) {
        if (key == QLatin1String(entry.key)) {
            return &entry;
        }
    }
    return nullptr;
}

// A STATUS line whose readable value goes to one setter of a detail object, and whose unreadable
// value makes it unknown.
template<typename Detail, typename Value> struct ReadOrUnknown
{
    const char *key;
    void (Detail::*set)(Value);
    void (Detail::*unknown)();
};

// One STATUS value in each form a setting takes: a number, a switch's state, a power mask.
struct LineValue
{
    short number;
    std::optional<bool> flag;
    int mask;

    template<typename Value> Value as() const
    {
        if constexpr (std::is_same_v<Value, std::optional<bool>>) {
            return flag;
        } else if constexpr (std::is_same_v<Value, PeltraxJuniper::VbusBitmask>) {
            return Value(mask);
        } else {
            return Value(number);
        }
    }
};

// Stores the value in the form of the member, with its change signal when it differs.
template<auto member, auto changed> void storeAs(PeltraxJuniper &device, const LineValue &value)
{
    using Value = std::remove_reference_t<decltype(device.*member)>;
    store(&device, device.*member, value.as<Value>(), changed);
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
    // No port's format or HDCP state is known before a reading brings it, nor an input's EDID mode
    // or HDCP setting before the device answers its queries.
    IOVideo::VideoInfo unknown;
    unknown.videoKnown = false;
    unknown.HDCPModeKnown = false;
    for (IOVideo *output : {m_displayVideoOutput, m_shareVideoOutput}) {
        output->setVideo(IOVideo::OUTPUT, unknown);
    }
    unknown.EDIDMode = -1;
    unknown.HDCPSetting = -1;
    for (IOVideo *input : {m_usbcDpVideoInput, m_laptopHdmiVideoInput, m_roomPcHdmiInput}) {
        input->setVideo(IOVideo::INPUT, unknown);
    }
    // Nor is the address mode, which the network menu would otherwise show as static.
    getDetails()->product()->setIPMode(UNKNOWN_SETTING);
    // What the device is, though, is known before any reading: a page shows it at once.
    applyIdentity();
}

DeviceDetail::Details *PeltraxJuniper::fetchDetails()
{
    return fetchDetails(nullptr);
}

DeviceDetail::Details *PeltraxJuniper::fetchDetails(const std::atomic_bool *abort)
{
    const auto aborted = [this, abort] { return isAbandoned(abort); };
    // Every wait of the read, the register reads' too, ends as soon as the read is given up; a
    // stop, though, lets a text command's reports go out whole.
    const Protocol::ExchangeAbort stopped([abort] { return abort && *abort; },
                                          Protocol::ExchangeAbort::Reach::BetweenCommands);
    const Protocol::ExchangeAbort revoked([this] { return isAbandoned(nullptr); });
    // Each exchange takes the transaction lock on its own, so that a command waits for one query at
    // most. A command that comes between two of them makes the values read before it stale: the
    // generation, taken before the first, lets no value undo a setting written since.
    Reading reading;
    reading.generation = WriteGeneration::current();
    readStatus(reading, abort);
    const auto registerValue = [&](const auto &read) {
        if (aborted()) {
            return short(-1);
        }
        QMutexLocker lock(&transactionLock());
        return static_cast<short>(read());
    };
    reading.boardRevision = registerValue([this] { return getUSBRegisterValue(5); });
    reading.usbControllerMajor =
        registerValue([this] { return getUSBControllerRegister(DeviceRegisters(0)); });
    reading.usbControllerMinor =
        registerValue([this] { return getUSBControllerRegister(DeviceRegisters(1)); });
    // A reading cut short would show half-old, half-missing values.
    if (aborted()) {
        return getDetails();
    }
    // The detail objects belong to the device's thread, where QML reads them.
    if (QThread::currentThread() == thread()) {
        apply(reading);
    } else {
        QMetaObject::invokeMethod(
            this, Kelvara::Platform::QueuedCall([self = QPointer<PeltraxJuniper>(this), reading] {
                if (self) {
                    self->apply(reading);
                }
            }),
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
        reading.video[index] =
            videoDetailsParser(line.value, videoKeys[index].input, reading.queried[index], abort);
        reading.hasVideo[index] = true;
    }
    return answered && !stopped;
}

IOVideo::VideoInfo PeltraxJuniper::videoDetailsParser(const QString &value, int input, Queried &queried,
                                                      const std::atomic_bool *abort)
{
    IOVideo::VideoInfo info;
    info.HDCPSetting = -1;
    if (input >= 0) {
        const auto mode = query(UARTTextProtocol::edidQuery(input), UARTTextProtocol::parseEDIDMode, abort);
        queried.edidMode = mode.has_value();
        info.EDIDMode = mode.value_or(info.EDIDMode);
        const auto setting =
            query(UARTTextProtocol::hdcpQuery(input), UARTTextProtocol::parseHDCPSetting, abort);
        queried.hdcpSetting = setting.has_value();
        info.HDCPSetting = setting.value_or(info.HDCPSetting);
    }
    UARTTextProtocol::parseVideoValue(value, info);
    return info;
}

std::optional<qint16> PeltraxJuniper::query(const QString &text, QueryParser parse,
                                            const std::atomic_bool *abort)
{
    // One query: its exchange and the note of how it went.
    QMutexLocker lock(&transactionLock());
    QString command = text;
    QString reply;
    const bool answered = readWriteUARTCommand(&command, &reply, UARTTextProtocol::READS_PER_CHUNK, abort);
    const std::optional<qint16> value = answered ? parse(reply) : std::nullopt;
    if (value) {
        m_failingQueries.remove(text);
        return value;
    }
    // An aborted reading is thrown away whole. A failed query keeps what was shown; a device that
    // keeps failing it is told once, until it answers again.
    if (!isAbandoned(abort) && !m_failingQueries.contains(text)) {
        m_failingQueries.insert(text);
        const auto name = Kelvara::DeviceLogic::nameDevice(lcDevicesDevice(), *bridge(), *descriptor());
        if (answered) {
            qCWarning(lcDevices) << name << "The device's answer to" << text.trimmed()
                                 << "holds no readable value: the last value read stays";
        } else {
            qCWarning(lcDevices) << name << "The device refused" << text.trimmed()
                                 << "or gave no complete answer:"
                                 << "the last value read stays";
        }
    }
    return std::nullopt;
}

void PeltraxJuniper::apply(const Reading &reading)
{
    IOVideo *const videos[5] = {m_usbcDpVideoInput, m_laptopHdmiVideoInput, m_roomPcHdmiInput,
                                m_displayVideoOutput, m_shareVideoOutput};
    for (const auto &line : reading.lines) {
        const int index = videoIndex(line.key);
        if (index >= 0) {
            IOVideo *video = videos[index];
            IOVideo::VideoInfo info = reading.video[index];
            // Outputs are not queried. On an input, a mode or setting chosen since the reading began
            // stays, and so does the last value read when the device refused its query.
            const bool input = videoKeys[index].input >= 0;
            const Queried &queried = reading.queried[index];
            if (input && (!queried.edidMode || video->edidModeWritten() > reading.generation)) {
                info.EDIDMode = static_cast<qint16>(video->EDIDModeValue());
            }
            if (input && (!queried.hdcpSetting || video->hdcpSettingWritten() > reading.generation)) {
                info.HDCPSetting = static_cast<qint16>(video->HDCPSettingValue());
            }
            video->setVideo(videoKeys[index].input < 0 ? IOVideo::OUTPUT : IOVideo::INPUT, info);
        } else {
            applyLine(line, reading.generation);
        }
    }
    applyIdentity();
    auto *firmware = getDetails()->firmware();
    firmware->setUSBSpeed(2);
    firmware->setBoardRevision(reading.boardRevision);
    firmware->setUSBControllerVersion(reading.usbControllerMajor, reading.usbControllerMinor);
}

void PeltraxJuniper::applyIdentity()
{
    auto *product = getDetails()->product();
    product->setType(type());
    product->setSerialNumber(descriptor()->serialNumber);
    product->setProductID(productID());
}

void PeltraxJuniper::applyLine(const UARTTextProtocol::StatusLine &line, quint64 generation)
{
    using DeviceDetail::Firmware;
    using DeviceDetail::Product;
    auto *product = getDetails()->product();
    auto *firmware = getDetails()->firmware();
    const QString &key = line.key;
    // A value that cannot be read (no number, or one out of its setting's range) is unknown: -1,
    // which no choice of a page stands for, and no state for a switch; an unreadable firmware
    // version, MAC address, IP address, mask or gateway is none.
    const std::optional<int> read = UARTTextProtocol::toNumber(line.value);
    LineValue value;
    value.number = static_cast<short>(read.value_or(UNKNOWN_SETTING));
    value.flag = read ? std::optional<bool>(*read != 0) : std::nullopt;
    // A power mask keeps every one of the 16 bits the device has.
    value.mask = UARTTextProtocol::toNumber(line.value, 0, 0xFFFF).value_or(UNKNOWN_SETTING);

    static constexpr ReadOrUnknown<Firmware, short> versions[] = {
        {"MAJOR", &Firmware::setMajorVersion, &Firmware::setMajorVersionUnknown},
        {"MINOR", &Firmware::setMinorVersion, &Firmware::setMinorVersionUnknown}};
    static constexpr ReadOrUnknown<Product, const short *> addresses[] = {
        {"IP", &Product::setIPAddress, &Product::setIPAddressUnknown},
        {"SUBNET", &Product::setIPSubnetMask, &Product::setIPSubnetMaskUnknown},
        {"GATEWAY", &Product::setIPGateway, &Product::setIPGatewayUnknown}};
    // The product's settings, each left alone when written since the reading began.
    struct ProductSetting
    {
        const char *key;
        Product::Setting setting;
        void (Product::*set)(short);
    };
    static constexpr ProductSetting productSettings[] = {
        {"DHCP", Product::Setting::IPMode, &Product::setIPMode},
        {"OPMODE", Product::Setting::OperationMode, &Product::setOperationMode},
        {"USBHOST", Product::Setting::USBHost, &Product::setActifUSBHost},
        {"DISPLAYSRC", Product::Setting::DisplaySource, &Product::setSelectedDisplaySource},
        {"SHARESRC", Product::Setting::ShareSource, &Product::setSelectedShareSource},
        {"USBHOSTSWMODE", Product::Setting::USBHostSwitchingMode, &Product::setUSBSwitchingMode},
        {"DISPLAYSWMODE", Product::Setting::DisplaySwitchingMode, &Product::setDisplaySwitchingMode},
        {"SHARESWMODE", Product::Setting::ShareSwitchingMode, &Product::setShareSwitchingMode},
        {"USBC4K60EN", Product::Setting::USBCSpeed, &Product::setUSBCPortSpeed}};
    // The device's own settings, likewise.
    struct OwnSetting
    {
        const char *key;
        Setting setting;
        void (*store)(PeltraxJuniper &, const LineValue &);
    };
    static constexpr OwnSetting ownSettings[] = {
        {"TELNETEN", TELNET,
         storeAs<&PeltraxJuniper::m_telnetEnabled, &PeltraxJuniper::telnetEnabledChanged>},
        {"HTTPEN", HTTP, storeAs<&PeltraxJuniper::m_httpEnabled, &PeltraxJuniper::httpEnabledChanged>},
        {"GPI1FUNCTION", GPIN1, storeAs<&PeltraxJuniper::m_gpin1Mode, &PeltraxJuniper::gpin1ModeChanged>},
        {"GPI2FUNCTION", GPIN2, storeAs<&PeltraxJuniper::m_gpin2Mode, &PeltraxJuniper::gpin2ModeChanged>},
        {"VOUT", VOUT, storeAs<&PeltraxJuniper::m_voutLevel, &PeltraxJuniper::voutLevelChanged>},
        {"BAUDRATE", BAUDRATE,
         storeAs<&PeltraxJuniper::m_rs232BaudRate, &PeltraxJuniper::rs232BaudRateChanged>},
        {"USBDEVEN0", VBUS_ROOMPC,
         storeAs<&PeltraxJuniper::m_roompcDevVbusEnable, &PeltraxJuniper::roompcDevVbusEnableChanged>},
        {"USBDEVEN1", VBUS_USBC,
         storeAs<&PeltraxJuniper::m_usbcDevVbusEnable, &PeltraxJuniper::usbcDevVbusEnableChanged>},
        {"USBDEVEN2", VBUS_LAPTOP,
         storeAs<&PeltraxJuniper::m_laptopDevVbusEnable, &PeltraxJuniper::laptopDevVbusEnableChanged>},
        {"USBDEVEN3", VBUS_NO_HOST,
         storeAs<&PeltraxJuniper::m_noHostDevVbusEnable, &PeltraxJuniper::noHostDevVbusEnableChanged>},
        {"AUTOHDMICECPWR", AUTO_CEC_POWER,
         storeAs<&PeltraxJuniper::m_autoHdmiCecPwr, &PeltraxJuniper::autoHdmiCecPwrChanged>}};

    if (const auto *version = entryFor(versions, key)) {
        if (read) {
            (firmware->*version->set)(value.number);
        } else {
            (firmware->*version->unknown)();
        }
    } else if (const auto *address = entryFor(addresses, key)) {
        if (const auto detail = UARTTextProtocol::parseIPDetail(line.value)) {
            (product->*address->set)(detail->data());
        } else {
            (product->*address->unknown)();
        }
    } else if (key == QLatin1String("MAC")) {
        std::array<quint8, 6> mac{};
        if (UARTTextProtocol::parseMACAddress(line.value, mac)) {
            product->setMACAddress(mac.data());
        } else {
            product->setMACAddressUnknown();
        }
    } else if (const auto *setting = entryFor(productSettings, key)) {
        // Whether no setter wrote the setting since the reading began.
        if (product->lastWrite(setting->setting) <= generation) {
            (product->*setting->set)(value.number);
        }
    } else if (const auto *setting = entryFor(ownSettings, key)) {
        if (m_lastWrite[setting->setting] <= generation) {
            setting->store(*this, value);
        }
    }
}

int PeltraxJuniper::expectedBootDelay() const
{
    return BOOT_DELAY_MS;
}

bool PeltraxJuniper::applySerialNumber()
{
    const QString serial = descriptor()->serialNumber;
    // The serial goes into a text command: nothing that could end it or start another.
    if (!Kelvara::DeviceLogic::SerialNumbers::isPrintableAscii(serial, 1, SERIAL_NUMBER_MAX_LENGTH)) {
        qCWarning(lcDevices) << Kelvara::DeviceLogic::nameDevice(lcDevicesDevice(), *bridge(), *descriptor())
                             << "Serial number refused: not 1 to" << SERIAL_NUMBER_MAX_LENGTH
                             << "printable ASCII characters";
        return false;
    }
    QString command = UARTTextProtocol::serialNumberCommand(serial);
    return writeUARTCommand(&command);
}

bool PeltraxJuniper::writeUARTCommand(QString *text)
{
    // A reading that asks the device between the send and this still counts the writes as open
    // and keeps them: one reading late, never wrong.
    const bool sent = PeltraxDevice::writeUARTCommand(text);
    WriteGeneration::commandSent();
    return sent;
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
    return m_telnetEnabled.value_or(false);
}

bool PeltraxJuniper::httpEnabled() const
{
    return m_httpEnabled.value_or(false);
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
    return m_autoHdmiCecPwr.value_or(false);
}

bool PeltraxJuniper::telnetEnabledKnown() const
{
    return m_telnetEnabled.has_value();
}

bool PeltraxJuniper::httpEnabledKnown() const
{
    return m_httpEnabled.has_value();
}

bool PeltraxJuniper::autoHdmiCecPwrKnown() const
{
    return m_autoHdmiCecPwr.has_value();
}

void PeltraxJuniper::setTelnetEnabled(bool enabled)
{
    m_lastWrite[TELNET] = WriteGeneration::next();
    store(this, m_telnetEnabled, std::optional<bool>(enabled), &PeltraxJuniper::telnetEnabledChanged);
}

void PeltraxJuniper::setHttpEnabled(bool enabled)
{
    m_lastWrite[HTTP] = WriteGeneration::next();
    store(this, m_httpEnabled, std::optional<bool>(enabled), &PeltraxJuniper::httpEnabledChanged);
}

void PeltraxJuniper::setGpin1Mode(GpinMode mode)
{
    m_lastWrite[GPIN1] = WriteGeneration::next();
    store(this, m_gpin1Mode, mode, &PeltraxJuniper::gpin1ModeChanged);
}

void PeltraxJuniper::setGpin2Mode(GpinMode mode)
{
    m_lastWrite[GPIN2] = WriteGeneration::next();
    store(this, m_gpin2Mode, mode, &PeltraxJuniper::gpin2ModeChanged);
}

void PeltraxJuniper::setVoutLevel(VoutLevel level)
{
    m_lastWrite[VOUT] = WriteGeneration::next();
    store(this, m_voutLevel, level, &PeltraxJuniper::voutLevelChanged);
}

void PeltraxJuniper::setRs232BaudRate(Rs232BaudRate rate)
{
    m_lastWrite[BAUDRATE] = WriteGeneration::next();
    store(this, m_rs232BaudRate, rate, &PeltraxJuniper::rs232BaudRateChanged);
}

void PeltraxJuniper::setRoompcDevVbusEnable(VbusBitmask mask)
{
    m_lastWrite[VBUS_ROOMPC] = WriteGeneration::next();
    store(this, m_roompcDevVbusEnable, mask, &PeltraxJuniper::roompcDevVbusEnableChanged);
}

void PeltraxJuniper::setUsbcDevVbusEnable(VbusBitmask mask)
{
    m_lastWrite[VBUS_USBC] = WriteGeneration::next();
    store(this, m_usbcDevVbusEnable, mask, &PeltraxJuniper::usbcDevVbusEnableChanged);
}

void PeltraxJuniper::setLaptopDevVbusEnable(VbusBitmask mask)
{
    m_lastWrite[VBUS_LAPTOP] = WriteGeneration::next();
    store(this, m_laptopDevVbusEnable, mask, &PeltraxJuniper::laptopDevVbusEnableChanged);
}

void PeltraxJuniper::setNoHostDevVbusEnable(VbusBitmask mask)
{
    m_lastWrite[VBUS_NO_HOST] = WriteGeneration::next();
    store(this, m_noHostDevVbusEnable, mask, &PeltraxJuniper::noHostDevVbusEnableChanged);
}

void PeltraxJuniper::setAutoHdmiCecPwr(bool enabled)
{
    m_lastWrite[AUTO_CEC_POWER] = WriteGeneration::next();
    store(this, m_autoHdmiCecPwr, std::optional<bool>(enabled), &PeltraxJuniper::autoHdmiCecPwrChanged);
}

} // namespace Peltrax::Devices
