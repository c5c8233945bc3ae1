/*
 * Stores the fields of an HID interface record for read-only QML properties, turning raw numbers
 * into text.
 */
#include "HIDInfo.h"

#include <stdexcept>

namespace Peltrax::DeviceDetail {

HIDInfo::HIDInfo(QObject *parent) : QObject(parent)
{}

void HIDInfo::setPath(const char *path)
{
    // Checks the pointer before reading its first character, so both null and "" are rejected.
    if (path == nullptr || *path == '\0') {
        throw std::invalid_argument("path is invalid.");
    }
    m_path = QString::fromLocal8Bit(path);
}

void HIDInfo::setUsage(unsigned short usage)
{
    // The number becomes one character: 65 gives "A", not "65".
    m_usage = QString(QChar(usage));
}

void HIDInfo::setUsagePage(unsigned short usagePage)
{
    m_usagePage = QString(QChar(usagePage));
}

void HIDInfo::setInterfaceNumber(int number)
{
    m_interfaceNumber = number;
}

QString HIDInfo::path() const
{
    return m_path;
}

QString HIDInfo::usage() const
{
    return m_usage;
}

QString HIDInfo::usagePage() const
{
    return m_usagePage;
}

int HIDInfo::interfaceNumber() const
{
    return m_interfaceNumber;
}

} // namespace Peltrax::DeviceDetail
