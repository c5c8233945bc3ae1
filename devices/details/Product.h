/*
 * Holds a device's identity, network addresses and switching settings as Qt properties for QML.
 * Each network address lives in a fixed byte array paired with a known flag and its own
 * ...KnownChanged signal, so an all-zero address that was read differs from one never read. Each
 * switching setting is a qint16 shown twice, as text and as an int property, and the int
 * property's writer is private: QML reaches it through the meta-object, while C++ callers use the
 * public short setters. lastWrite reads one slot of m_lastWrite, indexed by Setting.
 */
#pragma once

#include "CorvaneExport.h"

#include <QObject>
#include <QString>

#include <array>
#include <atomic>

namespace Peltrax::DeviceDetail {

// Identity, network address and (room switcher) switching configuration of a device. Each setting has
// a display text and an int twin ending in "Value"; both share one change signal.
class CORVANE_EXPORT Product : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ productName CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString serialNumber READ serialNumber CONSTANT)
    Q_PROPERTY(QString MACAddress READ getMACAddress NOTIFY macAddressChanged)
    Q_PROPERTY(bool MACAddressKnown READ isMACAddressKnown NOTIFY macAddressKnownChanged)
    Q_PROPERTY(QString IPAddress READ getIPAddress NOTIFY ipAddressChanged)
    Q_PROPERTY(bool IPAddressKnown READ isIPAddressKnown NOTIFY ipAddressKnownChanged)
    Q_PROPERTY(QString productID READ productID CONSTANT)
    Q_PROPERTY(QString IPGateway READ getIPGateway NOTIFY ipDetailChanged)
    Q_PROPERTY(bool IPGatewayKnown READ isIPGatewayKnown NOTIFY ipDetailKnownChanged)
    Q_PROPERTY(QString IPSubnetMask READ getIPSubnetMask NOTIFY ipDetailChanged)
    Q_PROPERTY(bool IPSubnetMaskKnown READ isIPSubnetMaskKnown NOTIFY ipDetailKnownChanged)
    // An int to QML, which knows no short.
    Q_PROPERTY(int IPMode READ getIPMode WRITE writeIPMode NOTIFY ipModeChanged)
    Q_PROPERTY(QString USBHost READ getActifUSBHost NOTIFY usbHostChanged)
    Q_PROPERTY(int USBHostValue READ usbHostValue WRITE setUsbHostValue NOTIFY usbHostChanged)
    Q_PROPERTY(
        QString selectedDisplaySource READ getSelectedDisplaySource NOTIFY selectedDisplaySourceChanged)
    Q_PROPERTY(int selectedDisplaySourceValue READ selectedDisplaySourceValue WRITE
                   setSelectedDisplaySourceValue NOTIFY selectedDisplaySourceChanged)
    Q_PROPERTY(QString selectedShareSource READ getSelectedShareSource NOTIFY selectedShareSourceChanged)
    Q_PROPERTY(int selectedShareSourceValue READ selectedShareSourceValue WRITE setSelectedShareSourceValue
                   NOTIFY selectedShareSourceChanged)
    Q_PROPERTY(QString operationMode READ getOperationMode NOTIFY operationModeChanged)
    Q_PROPERTY(int operationModeValue READ operationModeValue WRITE setOperationModeValue NOTIFY
                   operationModeChanged)
    Q_PROPERTY(QString USBHostSwitchingMode READ getUSBHostSwitchingMode NOTIFY USBHostSwitchingModeChanged)
    Q_PROPERTY(int USBHostSwitchingModeValue READ usbHostSwitchingModeValue WRITE setUsbHostSwitchingModeValue
                   NOTIFY USBHostSwitchingModeChanged)
    Q_PROPERTY(QString displaySwitchingMode READ getDisplaySwitchingMode NOTIFY displaySwitchingModeChanged)
    Q_PROPERTY(int displaySwitchingModeValue READ displaySwitchingModeValue WRITE setDisplaySwitchingModeValue
                   NOTIFY displaySwitchingModeChanged)
    Q_PROPERTY(QString shareSwitchingMode READ getShareSwitchingMode NOTIFY shareSwitchingModeChanged)
    Q_PROPERTY(int shareSwitchingModeValue READ shareSwitchingModeValue WRITE setShareSwitchingModeValue
                   NOTIFY shareSwitchingModeChanged)
    Q_PROPERTY(QString USBCSpeed READ getUSBCPortSpeed NOTIFY USBCSpeedChanged)
    Q_PROPERTY(int USBCSpeedValue READ usbcSpeedValue WRITE setUsbcSpeedValue NOTIFY USBCSpeedChanged)

public:
    // The numbers a host selection takes; -1, the start value of m_usbHost, matches none of them.
    enum USBHost : int
    {
        ROOMPC = 0,
        LAPTOP_USBC = 1,
        LAPTOP_USBB = 2,
        OFF = 3
    };
    // Registers the enumerator names with the meta-object system, so QML can use names such as
    // Product.LAPTOP_USBC in place of the bare numbers.
    Q_ENUM(USBHost)

    // The settings that the pages write, each stamped with the write generation of its last write
    // through its property (the setters named after a STATUS key are the reading's and stamp nothing).
    enum class Setting : int
    {
        USBHost,
        DisplaySource,
        ShareSource,
        OperationMode,
        USBHostSwitchingMode,
        DisplaySwitchingMode,
        ShareSwitchingMode,
        USBCSpeed,
        IPMode,
        // Not a setting: its value, 9, is the number of settings and sizes m_lastWrite, so a new
        // setting must go before it.
        Count
    };

    // Byte counts of the arrays below: six bytes for a MAC address and four for each IPv4 address.
    static constexpr quint16 MAC_ADDRESS_LENGTH = 6;
    static constexpr quint16 IP_ADDRESS_LENGTH = 4;
    // Used for both the subnet mask and the gateway.
    static constexpr quint16 IP_DETAIL_LENGTH = 4;

    explicit Product(QObject *parent = nullptr);

    void setProductID(unsigned short productID);
    void setVendorID(unsigned short vendorID);
    void setSerialNumber(const QString &serialNumber);
    void setType(const QString &type);
    void setProductName(const wchar_t *name);
    void setManufacturerName(const wchar_t *name);
    void setMACAddress(const unsigned char *mac);
    // The device gave a MAC address that cannot be read: none is known, and none is kept.
    void setMACAddressUnknown();
    void setIPAddress(const short *address);
    void setIPDetail(unsigned char *target, const short *detail);
    void setIPSubnetMask(const short *mask);
    void setIPGateway(const short *gateway);
    // The device gave an address that cannot be read: none is known, and none is kept. An address
    // of none (0.0.0.0) that the device reports is known.
    void setIPAddressUnknown();
    void setIPSubnetMaskUnknown();
    void setIPGatewayUnknown();
    void setIPMode(short mode);
    void setActifUSBHost(short host);
    void setSelectedDisplaySource(short source);
    void setSelectedShareSource(short source);
    void setOperationMode(short mode);
    void setUSBSwitchingMode(short mode);
    void setDisplaySwitchingMode(short mode);
    void setShareSwitchingMode(short mode);
    void setUSBCPortSpeed(short speed);

    QString getIPAddress() const;
    QString getIPSubnetMask() const;
    QString getIPGateway() const;
    QString getIPDetail(const unsigned char *detail) const;
    QString getMACAddress() const;
    // Whether a MAC address was read (all zeros included); false until one is.
    bool isMACAddressKnown() const;
    // Likewise for the IP address, the mask and the gateway.
    bool isIPAddressKnown() const;
    bool isIPSubnetMaskKnown() const;
    bool isIPGatewayKnown() const;
    QString productID() const;
    QString getActifUSBHost() const;
    QString getSelectedDisplaySource() const;
    QString getSelectedShareSource() const;
    QString getOperationMode() const;
    QString getUSBHostSwitchingMode() const;
    QString getDisplaySwitchingMode() const;
    QString getShareSwitchingMode() const;
    QString getUSBCPortSpeed() const;
    USBHost getCurrentUSBHost() const;
    short getIPMode() const;
    QString productName() const;
    QString manufacturerName() const;
    QString serialNumber() const;
    QString type() const;
    unsigned short vendorID() const;
    // The write generation of the last write of the setting through its property; 0 when none.
    quint64 lastWrite(Setting setting) const;

signals:
    void ipAddressChanged();
    void macAddressChanged();
    // Shared by IPGateway and IPSubnetMask, so a change to either makes QML re-read both
    // properties.
    void ipDetailChanged();
    void ipModeChanged();
    // Notifies both USBHost and USBHostValue, so the text and the int stay in step in QML.
    void usbHostChanged();
    void selectedShareSourceChanged();
    void selectedDisplaySourceChanged();
    void operationModeChanged();
    void USBHostSwitchingModeChanged();
    void displaySwitchingModeChanged();
    void shareSwitchingModeChanged();
    void USBCSpeedChanged();
    void macAddressKnownChanged();
    void ipAddressKnownChanged();
    // Shared by the known flags of the gateway and the mask, as ipDetailChanged is by their
    // values.
    void ipDetailKnownChanged();

private:
    void stamp(Setting setting);
    void storeMACAddress(const unsigned char *mac, bool known);
    void storeIPDetail(unsigned char *target, const short *detail, bool known);
    // Writer of the IPMode property; although private, it is reachable from QML because the
    // moc-generated code that calls it is a member of this class.
    void writeIPMode(short mode);
    // The int twins below are private for the same reason: they exist only as the READ and WRITE
    // functions of the ...Value properties.
    int usbHostValue() const;
    void setUsbHostValue(int value);
    int selectedDisplaySourceValue() const;
    void setSelectedDisplaySourceValue(int value);
    int selectedShareSourceValue() const;
    void setSelectedShareSourceValue(int value);
    int operationModeValue() const;
    void setOperationModeValue(int value);
    int usbHostSwitchingModeValue() const;
    void setUsbHostSwitchingModeValue(int value);
    int displaySwitchingModeValue() const;
    void setDisplaySwitchingModeValue(int value);
    int shareSwitchingModeValue() const;
    void setShareSwitchingModeValue(int value);
    int usbcSpeedValue() const;
    void setUsbcSpeedValue(int value);

    bool setFourParts(unsigned char *target, const short *values);

    quint16 m_productID = 0;
    // Zero-filled until a MAC address is read; only m_macKnown tells a read all-zero address from
    // none.
    unsigned char m_mac[MAC_ADDRESS_LENGTH] = {};
    bool m_macKnown = false;
    unsigned char m_ipAddress[IP_ADDRESS_LENGTH] = {};
    bool m_ipAddressKnown = false;
    unsigned char m_subnetMask[IP_DETAIL_LENGTH] = {};
    bool m_subnetMaskKnown = false;
    unsigned char m_gateway[IP_DETAIL_LENGTH] = {};
    bool m_gatewayKnown = false;
    quint16 m_vendorID = 0;
    QString m_manufacturerName;
    QString m_productName;
    QString m_serialNumber;
    QString m_type;
    // Starts at 0, unlike the switching settings below, which start at -1.
    qint16 m_ipMode = 0;
    qint16 m_selectedDisplaySource = -1;
    qint16 m_selectedShareSource = -1;
    // Read by the update worker for its reboot target.
    std::atomic<qint16> m_usbHost{-1};
    qint16 m_operationMode = -1;
    qint16 m_displaySwitchingMode = -1;
    qint16 m_shareSwitchingMode = -1;
    qint16 m_usbHostSwitchingMode = -1;
    qint16 m_usbcSpeed = -1;
    // Value-initialized to all zeros, which is why lastWrite gives 0 for a setting never written;
    // indexed by static_cast<int>(Setting).
    std::array<quint64, static_cast<int>(Setting::Count)> m_lastWrite{};
};

} // namespace Peltrax::DeviceDetail
