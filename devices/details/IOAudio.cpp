/*
 * Holds one audio port's fields; every setter stores silently, and name() falls back to the
 * embedded port's name.
 */
#include "IOAudio.h"

namespace Peltrax::DeviceDetail {

IOAudio::IOAudio(QObject *parent) : QObject(parent)
{}

QString IOAudio::name() const
{
    // A null or whitespace-only name counts as none, so a name of two spaces shows the port's
    // name.
    if (m_name.isNull() || m_name.trimmed().isEmpty()) {
        return m_port.name();
    }
    return m_name;
}

void IOAudio::setName(const QString &name)
{
    m_name = name;
}

float IOAudio::sampleRate() const
{
    return m_sampleRate;
}

void IOAudio::setSampleRate(float sampleRate)
{
    m_sampleRate = sampleRate;
}

const IOPort *IOAudio::port() const
{
    // Points into this object, so it stays valid as long as the object does.
    return &m_port;
}

void IOAudio::setPort(const QString &name, IOPort::PortType type)
{
    m_port.setName(name);
    m_port.setType(type);
}

IOAudio::AudioDirection IOAudio::direction() const
{
    return m_direction;
}

void IOAudio::setDirection(AudioDirection direction)
{
    m_direction = direction;
}

bool IOAudio::isSignalValid() const
{
    return m_signalValid;
}

void IOAudio::setSignalValidity(bool valid)
{
    m_signalValid = valid;
}

} // namespace Peltrax::DeviceDetail
