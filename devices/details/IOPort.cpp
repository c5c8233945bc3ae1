/*
 * Stores a port's name, number and kind; type() turns the kind into text through Qt's meta-enum,
 * so a port set to HDMI reads as HDMI.
 */
#include "IOPort.h"

#include <QMetaEnum>

namespace Peltrax::DeviceDetail {

IOPort::IOPort(QObject *parent) : QObject(parent)
{}

QString IOPort::name() const
{
    return m_name;
}

void IOPort::setName(const QString &name)
{
    m_name = name;
}

int IOPort::portNumber() const
{
    return m_portNumber;
}

void IOPort::setPortNumber(short number)
{
    m_portNumber = number;
}

QString IOPort::type() const
{
    return QString::fromLatin1(QMetaEnum::fromType<PortType>().valueToKey(m_type));
}

void IOPort::setType(PortType type)
{
    m_type = type;
}

} // namespace Peltrax::DeviceDetail
