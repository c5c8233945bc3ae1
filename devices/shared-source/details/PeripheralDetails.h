/*
 * Exposes peripheral pointers to QML as a CONSTANT property, so QML reads the list once; callers
 * fill it through the non-const reference.
 */
#pragma once

#include "DeviceDetailExport.h"
#include "Peripheral.h"

#include <QList>
#include <QObject>

namespace Peltrax::DeviceDetail {

// List of peripherals (not owned).
class DEVICE_DETAIL_EXPORT PeripheralDetails : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Peltrax::DeviceDetail::Peripheral *> inputs READ inputs CONSTANT)

public:
    explicit PeripheralDetails(QObject *parent = nullptr);

    QList<Peripheral *> &inputs();

private:
    QList<Peripheral *> m_inputs;
};

} // namespace Peltrax::DeviceDetail
