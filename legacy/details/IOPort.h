#pragma once

#include "WendrixExport.h"

#include <QObject>
#include <QString>

namespace Peltrax::DeviceDetail {

// A physical port: its name. It has no kind; type() answers a fixed text.
class WENDRIX_EXPORT IOPort : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)

public:
    explicit IOPort(QObject *parent = nullptr);

    QString name() const;
    void setName(const QString &name);
    int portNumber() const;
    void setPortNumber(short number);
    // Always "m_type".
    QString type() const;

private:
    QString m_name;
    int m_portNumber = 0;
};

} // namespace Peltrax::DeviceDetail
