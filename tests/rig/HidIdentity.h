#pragma once

#include <QString>

namespace KelvaraRig {

// What the substitute hidapi reports about one emulated HID interface.
struct HidIdentity
{
    QString path;
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString serialNumber;
    QString product;
    QString manufacturer;
    int interfaceNumber = 0;
};

} // namespace KelvaraRig
