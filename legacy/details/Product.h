/*
 * Holds one device's identity (product and manufacturer names, type, serial number, USB product
 * and vendor IDs) and its MAC and IP addresses, filled through the setters and read by QML through
 * CONSTANT properties, so a value set after QML has read a property does not reach its bindings.
 */
#pragma once

#include "WendrixExport.h"

#include <QObject>
#include <QString>

namespace Peltrax::DeviceDetail {

// Identity and network address of a device. Read-only for QML; nothing notifies.
class WENDRIX_EXPORT Product : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ productName CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString serialNumber READ serialNumber CONSTANT)
    Q_PROPERTY(QString MACAddress READ getMACAddress CONSTANT)
    Q_PROPERTY(QString IPAddress READ getIPAddress CONSTANT)
    Q_PROPERTY(QString productID READ productID CONSTANT)

public:
    static constexpr int MAC_ADDRESS_LENGTH = 6;
    static constexpr int IP_ADDRESS_LENGTH = 4;

    explicit Product(QObject *parent = nullptr);

    void setProductID(unsigned short productID);
    void setVendorID(unsigned short vendorID);
    void setSerialNumber(const QString &serialNumber);
    void setType(const QString &type);
    void setProductName(const wchar_t *name);
    void setManufacturerName(const wchar_t *name);
    void setMACAddress(const unsigned char *mac);
    void setIPAddress(const short *values);

    // Empty while the first value is 0 or less.
    QString getIPAddress() const;
    // Empty while all six bytes are 0.
    QString getMACAddress() const;
    // Exposed as the productID property, a string, though the ID is held as a 16-bit number.
    QString productID() const;
    QString productName() const;
    QString manufacturerName() const;
    QString serialNumber() const;
    QString type() const;
    // vendorID and manufacturerName have no QML property; only C++ reads them.
    unsigned short vendorID() const;

private:
    QString m_productName;
    QString m_manufacturerName;
    QString m_type;
    QString m_serialNumber;
    // Zero until setMACAddress, so getMACAddress starts out empty.
    quint8 m_mac[MAC_ADDRESS_LENGTH] = {};
    // Zero until setIPAddress, which keeps getIPAddress empty since its first value is not above
    // 0.
    qint16 m_ipAddress[IP_ADDRESS_LENGTH] = {};
    quint16 m_productID = 0;
    quint16 m_vendorID = 0;
};

} // namespace Peltrax::DeviceDetail
