#pragma once

#include "CorvaneExport.h"

#include <QObject>
#include <QString>

namespace Peltrax::DeviceDetail {

// A physical port: its name and kind.
class CORVANE_EXPORT IOPort : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)

public:
    enum PortType : int
    {
        USB2 = 0,
        USB3 = 1,
        HDMI = 2,
        SDI = 3
    };
    Q_ENUM(PortType)

    explicit IOPort(QObject *parent = nullptr);

    QString name() const;
    void setName(const QString &name);
    int portNumber() const;
    void setPortNumber(short number);
    // The enumerator's name; empty for a value that is none of them.
    QString type() const;
    void setType(PortType type);

private:
    QString m_name;
    int m_portNumber = 0;
    PortType m_type = USB2;
};

} // namespace Peltrax::DeviceDetail
