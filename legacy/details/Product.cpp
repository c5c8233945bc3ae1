/*
 * Holds a device's identity and network address as raw values and formats them as text on read;
 * IDs of zero are logged but still stored.
 */
#include "Product.h"

#include "WendrixLogging.h"

#include <QtDebug>

#include <algorithm>

namespace Peltrax::DeviceDetail {

Product::Product(QObject *parent) : QObject(parent)
{}

void Product::setProductID(unsigned short productID)
{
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
    // A null pointer clears the name instead of being read.
    m_productName = name ? QString::fromWCharArray(name) : QString();
}

void Product::setManufacturerName(const wchar_t *name)
{
    m_manufacturerName = name ? QString::fromWCharArray(name) : QString();
}

void Product::setMACAddress(const unsigned char *mac)
{
    // Copies exactly MAC_ADDRESS_LENGTH bytes; the caller's buffer must hold that many.
    std::copy_n(mac, MAC_ADDRESS_LENGTH, m_mac);
}

void Product::setIPAddress(const short *values)
{
    std::copy_n(values, IP_ADDRESS_LENGTH, m_ipAddress);
}

QString Product::getIPAddress() const
{
    if (m_ipAddress[0] <= 0) {
        return {};
    }
    return QStringLiteral("%1.%2.%3.%4")
        .arg(m_ipAddress[0])
        .arg(m_ipAddress[1])
        .arg(m_ipAddress[2])
        .arg(m_ipAddress[3]);
}

QString Product::getMACAddress() const
{
    if (std::all_of(std::begin(m_mac), std::end(m_mac), [](quint8 byte) { return byte == 0; })) {
        return {};
    }
    QString text = QStringLiteral("%1:%2:%3:%4:%5:%6");
    for (quint8 byte : m_mac) {
        // Each arg fills the lowest remaining placeholder, so bytes go in order as two hex digits,
        // e.g. 0x0a becomes "0a" before upper-casing.
        text = text.arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text.toUpper();
}

QString Product::productID() const
{
    // No padding, and toUpper covers the prefix too: product ID 0x21 gives "0X21".
    return QStringLiteral("0x%1").arg(m_productID, 0, 16).toUpper();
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

unsigned short Product::vendorID() const
{
    return m_vendorID;
}

} // namespace Peltrax::DeviceDetail
