/*
 * Declares an audio port record whose QML properties are constant, since none of its setters emit
 * a signal.
 */
#pragma once

#include "CorvaneExport.h"
#include "IOPort.h"

#include <QObject>
#include <QString>

namespace Peltrax::DeviceDetail {

// One audio port. No device model fills it yet.
class CORVANE_EXPORT IOAudio : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(float sampleRate READ sampleRate CONSTANT)
    Q_PROPERTY(const Peltrax::DeviceDetail::IOPort *port READ port CONSTANT)

public:
    // INPUT and OUTPUT are exported to QML through Q_ENUM; a new object starts as INPUT.
    enum AudioDirection : int
    {
        INPUT = 0,
        OUTPUT = 1
    };
    Q_ENUM(AudioDirection)

    explicit IOAudio(QObject *parent = nullptr);

    QString name() const;
    void setName(const QString &name);
    float sampleRate() const;
    void setSampleRate(float sampleRate);
    const IOPort *port() const;
    void setPort(const QString &name, IOPort::PortType type);
    AudioDirection direction() const;
    void setDirection(AudioDirection direction);
    bool isSignalValid() const;
    void setSignalValidity(bool valid);

private:
    // May stay null; name() then shows the port's name instead.
    QString m_name;
    float m_sampleRate = 0;
    IOPort m_port;
    // False until setSignalValidity(true) is called.
    bool m_signalValid = false;
    AudioDirection m_direction = INPUT;
};

} // namespace Peltrax::DeviceDetail
