/*
 * Holds a peripheral's name and an embedded IOPort; setPort fills the port's name and type, and
 * port() points into this object.
 */
#include "Peripheral.h"

namespace Peltrax::DeviceDetail {

Peripheral::Peripheral(QObject *parent) : QObject(parent)
{}

QString Peripheral::name() const
{
    return m_name;
}

void Peripheral::setName(const QString &name)
{
    m_name = name;
}

const IOPort *Peripheral::port() const
{
    return &m_port;
}

void Peripheral::setPort(const QString &name, IOPort::PortType type)
{
    m_port.setName(name);
    m_port.setType(type);
}

} // namespace Peltrax::DeviceDetail
