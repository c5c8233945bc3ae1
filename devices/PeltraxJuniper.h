#pragma once

#include "CorvaneExport.h"
#include "IOVideo.h"
#include "PeltraxDevice.h"
#include "UARTTextProtocol.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <array>
#include <optional>

namespace Peltrax::Devices {

// The room switcher (product IDs 0x21 and 0xFE): read with one STATUS text exchange and the per-input
// EDID and HDCP queries. The setting properties only store values; the pages send the commands.
class CORVANE_EXPORT PeltraxJuniper : public PeltraxDevice
{
    Q_OBJECT
    Q_PROPERTY(Peltrax::DeviceDetail::IOVideo *UsbcDpVideoInput READ usbcDpVideoInput CONSTANT)
    Q_PROPERTY(Peltrax::DeviceDetail::IOVideo *LaptopHdmiVideoInput READ laptopHdmiVideoInput CONSTANT)
    Q_PROPERTY(Peltrax::DeviceDetail::IOVideo *RoomPChHDMIInput READ roomPcHdmiInput CONSTANT)
    Q_PROPERTY(Peltrax::DeviceDetail::IOVideo *DisplayVideoOutput READ displayVideoOutput CONSTANT)
    Q_PROPERTY(Peltrax::DeviceDetail::IOVideo *ShareVideoOutput READ shareVideoOutput CONSTANT)
    Q_PROPERTY(bool telnetEnabled READ telnetEnabled WRITE setTelnetEnabled NOTIFY telnetEnabledChanged)
    Q_PROPERTY(bool httpEnabled READ httpEnabled WRITE setHttpEnabled NOTIFY httpEnabledChanged)
    Q_PROPERTY(GpinMode gpin1Mode READ gpin1Mode WRITE setGpin1Mode NOTIFY gpin1ModeChanged)
    Q_PROPERTY(GpinMode gpin2Mode READ gpin2Mode WRITE setGpin2Mode NOTIFY gpin2ModeChanged)
    Q_PROPERTY(VoutLevel voutLevel READ voutLevel WRITE setVoutLevel NOTIFY voutLevelChanged)
    Q_PROPERTY(
        Rs232BaudRate rs232BaudRate READ rs232BaudRate WRITE setRs232BaudRate NOTIFY rs232BaudRateChanged)
    Q_PROPERTY(VbusBitmask roompcDevVbusEnable READ roompcDevVbusEnable WRITE setRoompcDevVbusEnable NOTIFY
                   roompcDevVbusEnableChanged)
    Q_PROPERTY(VbusBitmask usbcDevVbusEnable READ usbcDevVbusEnable WRITE setUsbcDevVbusEnable NOTIFY
                   usbcDevVbusEnableChanged)
    Q_PROPERTY(VbusBitmask laptopDevVbusEnable READ laptopDevVbusEnable WRITE setLaptopDevVbusEnable NOTIFY
                   laptopDevVbusEnableChanged)
    Q_PROPERTY(VbusBitmask noHostDevVbusEnable READ noHostDevVbusEnable WRITE setNoHostDevVbusEnable NOTIFY
                   noHostDevVbusEnableChanged)
    Q_PROPERTY(bool autoHdmiCecPwr READ autoHdmiCecPwr WRITE setAutoHdmiCecPwr NOTIFY autoHdmiCecPwrChanged)
    // Whether a switch has a state: a reading brought it, or a page wrote it. Until then its bool
    // reads false, and no page shows it on or off.
    Q_PROPERTY(bool telnetEnabledKnown READ telnetEnabledKnown NOTIFY telnetEnabledChanged)
    Q_PROPERTY(bool httpEnabledKnown READ httpEnabledKnown NOTIFY httpEnabledChanged)
    Q_PROPERTY(bool autoHdmiCecPwrKnown READ autoHdmiCecPwrKnown NOTIFY autoHdmiCecPwrChanged)

public:
    enum GpinMode : int
    {
        GPIN_DISABLED = 0,
        GPIN_BYOM_MODE_CTRL = 1,
        GPIN_USB_HOST_CTRL = 2,
        GPIN_DISPLAY_VIDEO_SRC_CTRL = 3,
        GPIN_SHARE_VIDEO_SRC_CTRL = 4
    };
    Q_ENUM(GpinMode)

    enum VoutLevel : int
    {
        VOUT_FIRMWARE_CONTROLLED = 0,
        VOUT_LOW = 1,
        VOUT_HIGH = 2
    };
    Q_ENUM(VoutLevel)

    enum Rs232BaudRate : int
    {
        BAUD_9600 = 0,
        BAUD_19200 = 1,
        BAUD_38400 = 2,
        BAUD_115200 = 3
    };
    Q_ENUM(Rs232BaudRate)

    enum VbusBitmask : int
    {
        VBUS_NONE = 0,
        VBUS_DEV1 = 1,
        VBUS_DEV2 = 2,
        VBUS_DEV1_DEV2 = 3,
        VBUS_DEV3 = 4,
        VBUS_DEV1_DEV3 = 5,
        VBUS_DEV2_DEV3 = 6,
        VBUS_ALL = 7
    };
    Q_ENUM(VbusBitmask)

    static constexpr int BOOT_DELAY_MS = 60000;
    // What a setting holds before a reading has brought it, and after a reading whose value for it
    // could not be read.
    static constexpr int UNKNOWN_SETTING = -1;
    // The serial numbers applySerialNumber sends: printable ASCII, 1 to 32 characters.
    static constexpr int SERIAL_NUMBER_MAX_LENGTH = 32;

    PeltraxJuniper(QSharedPointer<DeviceDescriptor> descriptor, Protocol::IDeviceBridge *bridge,
                   QObject *parent = nullptr);

    // Reads the device on the calling thread and applies the values on the device's own thread: at
    // once when called there, else by a queued call. The transaction lock is taken query by query.
    DeviceDetail::Details *fetchDetails() override;
    // Checks *abort before each text exchange and register read; a read so ended applies nothing.
    DeviceDetail::Details *fetchDetails(const std::atomic_bool *abort) override;
    int expectedBootDelay() const override;
    bool applySerialNumber() override;
    // Sends the text; the setting the page wrote before it is then done (WriteGeneration).
    bool writeUARTCommand(QString *text) override;

    DeviceDetail::IOVideo *usbcDpVideoInput() const;
    DeviceDetail::IOVideo *laptopHdmiVideoInput() const;
    DeviceDetail::IOVideo *roomPcHdmiInput() const;
    DeviceDetail::IOVideo *displayVideoOutput() const;
    DeviceDetail::IOVideo *shareVideoOutput() const;

    bool telnetEnabled() const;
    bool httpEnabled() const;
    GpinMode gpin1Mode() const;
    GpinMode gpin2Mode() const;
    VoutLevel voutLevel() const;
    Rs232BaudRate rs232BaudRate() const;
    VbusBitmask roompcDevVbusEnable() const;
    VbusBitmask usbcDevVbusEnable() const;
    VbusBitmask laptopDevVbusEnable() const;
    VbusBitmask noHostDevVbusEnable() const;
    bool autoHdmiCecPwr() const;
    bool telnetEnabledKnown() const;
    bool httpEnabledKnown() const;
    bool autoHdmiCecPwrKnown() const;

    void setTelnetEnabled(bool enabled);
    void setHttpEnabled(bool enabled);
    void setGpin1Mode(GpinMode mode);
    void setGpin2Mode(GpinMode mode);
    void setVoutLevel(VoutLevel level);
    void setRs232BaudRate(Rs232BaudRate rate);
    void setRoompcDevVbusEnable(VbusBitmask mask);
    void setUsbcDevVbusEnable(VbusBitmask mask);
    void setLaptopDevVbusEnable(VbusBitmask mask);
    void setNoHostDevVbusEnable(VbusBitmask mask);
    void setAutoHdmiCecPwr(bool enabled);

signals:
    void telnetEnabledChanged();
    void httpEnabledChanged();
    void gpin1ModeChanged();
    void gpin2ModeChanged();
    void voutLevelChanged();
    void rs232BaudRateChanged();
    void roompcDevVbusEnableChanged();
    void usbcDevVbusEnableChanged();
    void laptopDevVbusEnableChanged();
    void noHostDevVbusEnableChanged();
    void autoHdmiCecPwrChanged();

private:
    // Which per-input queries the device answered in full.
    struct Queried
    {
        bool edidMode = false;
        bool hdcpSetting = false;
    };

    // What one details read brought back, as plain values.
    struct Reading
    {
        QList<UARTTextProtocol::StatusLine> lines;
        // Indexed like the video members: USB-C, HDMI, room PC, display, share.
        DeviceDetail::IOVideo::VideoInfo video[5];
        bool hasVideo[5] = {};
        Queried queried[5];
        short boardRevision = -1;
        short usbControllerMajor = -1;
        short usbControllerMinor = -1;
        // The write generation when the reading began: later writes of a setting win over it.
        quint64 generation = 0;
    };

    // The device's own settings, each stamped by its setter.
    enum Setting : int
    {
        TELNET,
        HTTP,
        GPIN1,
        GPIN2,
        VOUT,
        BAUDRATE,
        VBUS_ROOMPC,
        VBUS_USBC,
        VBUS_LAPTOP,
        VBUS_NO_HOST,
        AUTO_CEC_POWER,
        SETTING_COUNT
    };

    bool readStatus(Reading &reading, const std::atomic_bool *abort);
    // The format of one video key's value; an input's EDID mode and HDCP setting from its queries.
    DeviceDetail::IOVideo::VideoInfo videoDetailsParser(const QString &value, int input, Queried &queried,
                                                        const std::atomic_bool *abort);
    using QueryParser = std::optional<qint16> (*)(const QString &reply);
    // One text query's value; nothing when the device refused it, did not finish or gave no readable
    // value. A failure is logged unless aborted, once until the query is answered again.
    std::optional<qint16> query(const QString &text, QueryParser parse, const std::atomic_bool *abort);
    void apply(const Reading &reading);
    // The type, serial number and product ID, which the descriptor gives.
    void applyIdentity();
    void applyLine(const UARTTextProtocol::StatusLine &line, quint64 generation);

    DeviceDetail::IOVideo *m_usbcDpVideoInput;
    DeviceDetail::IOVideo *m_laptopHdmiVideoInput;
    DeviceDetail::IOVideo *m_roomPcHdmiInput;
    DeviceDetail::IOVideo *m_displayVideoOutput;
    DeviceDetail::IOVideo *m_shareVideoOutput;
    // Unknown until a reading brings them: no page shows a choice for them or derives a command
    // from a value the device never gave.
    std::optional<bool> m_telnetEnabled;
    std::optional<bool> m_httpEnabled;
    GpinMode m_gpin1Mode = GpinMode(UNKNOWN_SETTING);
    GpinMode m_gpin2Mode = GpinMode(UNKNOWN_SETTING);
    VoutLevel m_voutLevel = VoutLevel(UNKNOWN_SETTING);
    Rs232BaudRate m_rs232BaudRate = Rs232BaudRate(UNKNOWN_SETTING);
    VbusBitmask m_roompcDevVbusEnable = VbusBitmask(UNKNOWN_SETTING);
    VbusBitmask m_usbcDevVbusEnable = VbusBitmask(UNKNOWN_SETTING);
    VbusBitmask m_laptopDevVbusEnable = VbusBitmask(UNKNOWN_SETTING);
    VbusBitmask m_noHostDevVbusEnable = VbusBitmask(UNKNOWN_SETTING);
    std::optional<bool> m_autoHdmiCecPwr;
    std::array<quint64, SETTING_COUNT> m_lastWrite{};
    // The queries that failed at their last asking; used under the transaction lock.
    QSet<QString> m_failingQueries;
};

} // namespace Peltrax::Devices
