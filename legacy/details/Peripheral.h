#pragma once

#include "IOPort.h"
#include "WendrixExport.h"

#include <QObject>
#include <QString>

namespace Peltrax::DeviceDetail {

// A peripheral attached to a device port. No device model fills it.
class WENDRIX_EXPORT Peripheral : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(Peltrax::DeviceDetail::IOPort *port READ port CONSTANT)

public:
    explicit Peripheral(QObject *parent = nullptr);

    QString name() const;
    void setName(const QString &name);
    IOPort *port();

private:
    QString m_name;
    IOPort m_port;
};

} // namespace Peltrax::DeviceDetail
