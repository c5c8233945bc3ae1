/*
 * Stores a name and owns its IOPort by value; port() returns that member's address, valid while
 * the Peripheral lives.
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

IOPort *Peripheral::port()
{
    return &m_port;
}

} // namespace Peltrax::DeviceDetail
