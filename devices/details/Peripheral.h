#pragma once

#include "CorvaneExport.h"
#include "IOPort.h"

#include <QObject>
#include <QString>

namespace Peltrax::DeviceDetail {

// A peripheral attached to a device port. No device model fills it yet.
class CORVANE_EXPORT Peripheral : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(const Peltrax::DeviceDetail::IOPort *port READ port CONSTANT)

public:
    explicit Peripheral(QObject *parent = nullptr);

    QString name() const;
    void setName(const QString &name);
    const IOPort *port() const;
    void setPort(const QString &name, IOPort::PortType type);

private:
    QString m_name;
    IOPort m_port;
};

} // namespace Peltrax::DeviceDetail
