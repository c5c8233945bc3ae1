/*
 * Holds a device's identity, network addresses and switching settings, and turns each stored
 * number into display text on every read. The plain set methods store a value and emit that
 * field's signal only when it changes. The Value setters and writeIPMode first stamp the setting's
 * write generation in m_lastWrite and then store the same way, so lastWrite returns the generation
 * of the latest such write. Addresses are kept as byte arrays beside known flags that have signals
 * of their own.
 */
#include "Product.h"

#include "CorvaneLogging.h"
#include "WriteGeneration.h"

#include <QtDebug>

#include <utility>

namespace Peltrax::DeviceDetail {

namespace {

// Stores first, then emits; nothing when unchanged.
template<typename Field, typename Signal> void store(Product *product, Field &field, int value, Signal signal)
{
    if (field == value) {
        return;
    }
    field = static_cast<qint16>(value);
    // Calls the signal through a member pointer, so this one helper serves every short setting.
    emit(product->*signal)();
}

// Shared by the display and share sources; any value outside 0 to 3 reads Undefined, which, unlike
// the tr texts here, is not translated.
QString sourceText(qint16 value)
{
    switch (value) {
    case 0:
        return QStringLiteral("RoomPC");
    case 1:
        return QStringLiteral("Laptop USB-C");
    case 2:
        return QStringLiteral("Laptop HDMI");
    case 3:
        return QStringLiteral("OFF");
    default:
        return QStringLiteral("Undefined");
    }
}

} // namespace

Product::Product(QObject *parent) : QObject(parent)
{}

void Product::setProductID(unsigned short productID)
{
    // Zero only logs a warning; it is still stored.
    if (productID == 0) {
        qCWarning(lcDevices) << "productID is invalid.";
    }
    m_productID = productID;
}

void Product::setVendorID(unsigned short vendorID)
{
    if (vendorID == 0) {
        qCWarning(lcDevices) << "vendorID is invalid.";
    }
    m_vendorID = vendorID;
}

void Product::setSerialNumber(const QString &serialNumber)
{
    m_serialNumber = serialNumber;
}

void Product::setType(const QString &type)
{
    m_type = type;
}

void Product::setProductName(const wchar_t *name)
{
    // A null pointer gives a null QString; anything else is converted from the wide characters.
    m_productName = name ? QString::fromWCharArray(name) : QString();
}

void Product::setManufacturerName(const wchar_t *name)
{
    m_manufacturerName = name ? QString::fromWCharArray(name) : QString();
}

void Product::setMACAddress(const unsigned char *mac)
{
    storeMACAddress(mac, true);
}

void Product::setMACAddressUnknown()
{
    // Zero bytes with known set to false, so getMACAddress then shows empty text and
    // isMACAddressKnown false.
    static const unsigned char none[MAC_ADDRESS_LENGTH] = {};
    storeMACAddress(none, false);
}

void Product::storeMACAddress(const unsigned char *mac, bool known)
{
    bool changed = false;
    // Copies only differing bytes and notes whether any did; mac must point to MAC_ADDRESS_LENGTH
    // bytes.
    for (int i = 0; i < MAC_ADDRESS_LENGTH; ++i) {
        if (m_mac[i] != mac[i]) {
            m_mac[i] = mac[i];
            changed = true;
        }
    }
    // std::exchange returns the old flag, so this is true only when the known state flips.
    const bool knownChanged = std::exchange(m_macKnown, known) != known;
    if (changed) {
        emit macAddressChanged();
    }
    if (knownChanged) {
        emit macAddressKnownChanged();
    }
}

bool Product::setFourParts(unsigned char *target, const short *values)
{
    bool changed = false;
    // Each part keeps its low 8 bits: {192, 168, 1, 10} over zeros writes all four bytes and
    // returns true.
    for (int i = 0; i < IP_ADDRESS_LENGTH; ++i) {
        if (static_cast<short>(target[i]) != values[i]) {
            target[i] = static_cast<unsigned char>(values[i] & 0xFF);
            changed = true;
        }
    }
    return changed;
}

void Product::setIPAddress(const short *address)
{
    const bool changed = setFourParts(m_ipAddress, address);
    // True only when the address was unknown before this call.
    const bool knownChanged = !std::exchange(m_ipAddressKnown, true);
    if (changed) {
        emit ipAddressChanged();
    }
    if (knownChanged) {
        emit ipAddressKnownChanged();
    }
}

void Product::setIPAddressUnknown()
{
    static const short none[IP_ADDRESS_LENGTH] = {};
    const bool changed = setFourParts(m_ipAddress, none);
    // True only when the address was known before this call.
    const bool knownChanged = std::exchange(m_ipAddressKnown, false);
    if (changed) {
        emit ipAddressChanged();
    }
    if (knownChanged) {
        emit ipAddressKnownChanged();
    }
}

void Product::setIPDetail(unsigned char *target, const short *detail)
{
    storeIPDetail(target, detail, true);
}

void Product::storeIPDetail(unsigned char *target, const short *detail, bool known)
{
    const bool changed = setFourParts(target, detail);
    // Four bytes that are neither the mask nor the gateway have no knowledge to keep.
    bool *const flag = target == m_subnetMask ? &m_subnetMaskKnown
                       : target == m_gateway  ? &m_gatewayKnown
                                              : nullptr;
    // For the mask or gateway, the flag is swapped and compared with its old value; any other
    // target leaves the known state and its signal alone.
    const bool knownChanged = flag != nullptr && std::exchange(*flag, known) != known;
    if (changed) {
        emit ipDetailChanged();
    }
    if (knownChanged) {
        emit ipDetailKnownChanged();
    }
}

void Product::setIPSubnetMask(const short *mask)
{
    setIPDetail(m_subnetMask, mask);
}

void Product::setIPGateway(const short *gateway)
{
    setIPDetail(m_gateway, gateway);
}

void Product::setIPSubnetMaskUnknown()
{
    static const short none[IP_DETAIL_LENGTH] = {};
    storeIPDetail(m_subnetMask, none, false);
}

void Product::setIPGatewayUnknown()
{
    static const short none[IP_DETAIL_LENGTH] = {};
    storeIPDetail(m_gateway, none, false);
}

void Product::setIPMode(short mode)
{
    store(this, m_ipMode, mode, &Product::ipModeChanged);
}

void Product::setActifUSBHost(short host)
{
    store(this, m_usbHost, host, &Product::usbHostChanged);
}

void Product::setSelectedDisplaySource(short source)
{
    store(this, m_selectedDisplaySource, source, &Product::selectedDisplaySourceChanged);
}

void Product::setSelectedShareSource(short source)
{
    store(this, m_selectedShareSource, source, &Product::selectedShareSourceChanged);
}

void Product::setOperationMode(short mode)
{
    store(this, m_operationMode, mode, &Product::operationModeChanged);
}

void Product::setUSBSwitchingMode(short mode)
{
    store(this, m_usbHostSwitchingMode, mode, &Product::USBHostSwitchingModeChanged);
}

void Product::setDisplaySwitchingMode(short mode)
{
    store(this, m_displaySwitchingMode, mode, &Product::displaySwitchingModeChanged);
}

void Product::setShareSwitchingMode(short mode)
{
    store(this, m_shareSwitchingMode, mode, &Product::shareSwitchingModeChanged);
}

void Product::setUSBCPortSpeed(short speed)
{
    store(this, m_usbcSpeed, speed, &Product::USBCSpeedChanged);
}

QString Product::getIPAddress() const
{
    return getIPDetail(m_ipAddress);
}

QString Product::getIPSubnetMask() const
{
    return getIPDetail(m_subnetMask);
}

QString Product::getIPGateway() const
{
    return getIPDetail(m_gateway);
}

QString Product::getIPDetail(const unsigned char *detail) const
{
    if (detail[0] == 0) {
        return {};
    }
    return QStringLiteral("%1.%2.%3.%4").arg(detail[0]).arg(detail[1]).arg(detail[2]).arg(detail[3]);
}

bool Product::isMACAddressKnown() const
{
    return m_macKnown;
}

bool Product::isIPAddressKnown() const
{
    return m_ipAddressKnown;
}

bool Product::isIPSubnetMaskKnown() const
{
    return m_subnetMaskKnown;
}

bool Product::isIPGatewayKnown() const
{
    return m_gatewayKnown;
}

QString Product::getMACAddress() const
{
    // All six bytes must be zero for empty text; otherwise each byte becomes two upper-case hex
    // digits, so 10 gives 0A.
    bool allZero = true;
    for (unsigned char byte : m_mac) {
        allZero = allZero && byte == 0;
    }
    if (allZero) {
        return {};
    }
    QString text = QStringLiteral("%1:%2:%3:%4:%5:%6");
    for (unsigned char byte : m_mac) {
        text = text.arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text.toUpper();
}

QString Product::productID() const
{
    // The whole text is upper-cased, prefix included, so 0x1a2b reads 0X1A2B.
    return QStringLiteral("0x%1").arg(m_productID, 0, 16).toUpper();
}

QString Product::getActifUSBHost() const
{
    // Read through load(); any value other than the four listed enumerators reads Undefined.
    switch (m_usbHost.load()) {
    case ROOMPC:
        return QStringLiteral("RoomPC");
    case LAPTOP_USBC:
        return QStringLiteral("Laptop USB-C");
    case LAPTOP_USBB:
        return QStringLiteral("Laptop USB-B");
    case OFF:
        return QStringLiteral("OFF");
    default:
        return QStringLiteral("Undefined");
    }
}

QString Product::getSelectedDisplaySource() const
{
    return sourceText(m_selectedDisplaySource);
}

QString Product::getSelectedShareSource() const
{
    return sourceText(m_selectedShareSource);
}

QString Product::getOperationMode() const
{
    // Values outside 0 to 2 give the translated Undefined.
    switch (m_operationMode) {
    case 0:
        return QStringLiteral("RoomPC with BYOD");
    case 1:
        return QStringLiteral("BYOM");
    case 2:
        return QStringLiteral("Custom");
    default:
        return tr("Undefined");
    }
}

namespace {

// Calls tr through the product, so these texts are translated in Product's context.
QString switchingModeText(const Product *product, qint16 value)
{
    switch (value) {
    case 0:
        return product->tr("Automatic");
    case 1:
        return product->tr("Manual");
    case 2:
        return product->tr("Manual with fallback");
    default:
        return product->tr("Undefined");
    }
}

} // namespace

QString Product::getUSBHostSwitchingMode() const
{
    return switchingModeText(this, m_usbHostSwitchingMode);
}

QString Product::getDisplaySwitchingMode() const
{
    return switchingModeText(this, m_displaySwitchingMode);
}

QString Product::getShareSwitchingMode() const
{
    return switchingModeText(this, m_shareSwitchingMode);
}

QString Product::getUSBCPortSpeed() const
{
    switch (m_usbcSpeed) {
    case 0:
        return QStringLiteral("USB 3.0");
    case 1:
        return QStringLiteral("USB 2.0");
    default:
        return tr("Undefined");
    }
}

Product::USBHost Product::getCurrentUSBHost() const
{
    // Passes through quint16, so a stored -1 comes out as the enumerator value 65535.
    return static_cast<USBHost>(static_cast<quint16>(m_usbHost));
}

short Product::getIPMode() const
{
    return m_ipMode;
}

QString Product::productName() const
{
    return m_productName;
}

QString Product::manufacturerName() const
{
    return m_manufacturerName;
}

QString Product::serialNumber() const
{
    return m_serialNumber;
}

QString Product::type() const
{
    return m_type;
}

quint64 Product::lastWrite(Setting setting) const
{
    // The Setting enumerator's value is the array index.
    return m_lastWrite[static_cast<int>(setting)];
}

void Product::stamp(Setting setting)
{
    m_lastWrite[static_cast<int>(setting)] = Devices::WriteGeneration::next();
}

void Product::writeIPMode(short mode)
{
    // The stamp comes before store, so the generation advances even when the value is unchanged
    // and no signal fires.
    stamp(Setting::IPMode);
    setIPMode(mode);
}

unsigned short Product::vendorID() const
{
    return m_vendorID;
}

int Product::usbHostValue() const
{
    return m_usbHost;
}

void Product::setUsbHostValue(int value)
{
    // Stamped first, so a write of the current value still counts as a write for lastWrite.
    stamp(Setting::USBHost);
    store(this, m_usbHost, value, &Product::usbHostChanged);
}

int Product::selectedDisplaySourceValue() const
{
    return m_selectedDisplaySource;
}

void Product::setSelectedDisplaySourceValue(int value)
{
    stamp(Setting::DisplaySource);
    store(this, m_selectedDisplaySource, value, &Product::selectedDisplaySourceChanged);
}

int Product::selectedShareSourceValue() const
{
    return m_selectedShareSource;
}

void Product::setSelectedShareSourceValue(int value)
{
    stamp(Setting::ShareSource);
    store(this, m_selectedShareSource, value, &Product::selectedShareSourceChanged);
}

int Product::operationModeValue() const
{
    return m_operationMode;
}

void Product::setOperationModeValue(int value)
{
    stamp(Setting::OperationMode);
    store(this, m_operationMode, value, &Product::operationModeChanged);
}

int Product::usbHostSwitchingModeValue() const
{
    return m_usbHostSwitchingMode;
}

void Product::setUsbHostSwitchingModeValue(int value)
{
    stamp(Setting::USBHostSwitchingMode);
    store(this, m_usbHostSwitchingMode, value, &Product::USBHostSwitchingModeChanged);
}

int Product::displaySwitchingModeValue() const
{
    return m_displaySwitchingMode;
}

void Product::setDisplaySwitchingModeValue(int value)
{
    stamp(Setting::DisplaySwitchingMode);
    store(this, m_displaySwitchingMode, value, &Product::displaySwitchingModeChanged);
}

int Product::shareSwitchingModeValue() const
{
    return m_shareSwitchingMode;
}

void Product::setShareSwitchingModeValue(int value)
{
    stamp(Setting::ShareSwitchingMode);
    store(this, m_shareSwitchingMode, value, &Product::shareSwitchingModeChanged);
}

int Product::usbcSpeedValue() const
{
    return m_usbcSpeed;
}

void Product::setUsbcSpeedValue(int value)
{
    stamp(Setting::USBCSpeed);
    store(this, m_usbcSpeed, value, &Product::USBCSpeedChanged);
}

} // namespace Peltrax::DeviceDetail
