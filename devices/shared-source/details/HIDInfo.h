#pragma once

#include "DeviceDetailExport.h"

#include <QObject>
#include <QString>

namespace Peltrax::DeviceDetail {

// HID interface record of a device. No device model fills it.
class DEVICE_DETAIL_EXPORT HIDInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString usage READ usage CONSTANT)
    Q_PROPERTY(QString usagePage READ usagePage CONSTANT)
    Q_PROPERTY(int interfaceNumber READ interfaceNumber CONSTANT)

public:
    explicit HIDInfo(QObject *parent = nullptr);

    // Throws std::invalid_argument("path is invalid.") for a null or empty path.
    void setPath(const char *path);
    // Stored as a one-character text whose character code is the number.
    void setUsage(unsigned short usage);
    void setUsagePage(unsigned short usagePage);
    void setInterfaceNumber(int number);

    QString path() const;
    QString usage() const;
    QString usagePage() const;
    int interfaceNumber() const;

private:
    QString m_path;
    QString m_usagePage;
    QString m_usage;
    int m_interfaceNumber = 0;
};

} // namespace Peltrax::DeviceDetail
