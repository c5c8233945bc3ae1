#pragma once

#include "CorvaneExport.h"
#include "IOVideo.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>

namespace Peltrax::DeviceDetail {

// Ordered list of a device's video ports. It does not own them: each port is a child of its device.
class CORVANE_EXPORT IOVideoDetails : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<Peltrax::DeviceDetail::IOVideo> inputs READ inputs CONSTANT)

public:
    explicit IOVideoDetails(QObject *parent = nullptr);

    QQmlListProperty<IOVideo> inputs();
    void appendInput(IOVideo *input);
    // index must be below inputsCount().
    const IOVideo *input(qsizetype index) const;
    qsizetype inputsCount() const;

private:
    QList<IOVideo *> m_inputs;
};

} // namespace Peltrax::DeviceDetail
