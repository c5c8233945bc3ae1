/*
 * Returns the list by reference so that callers fill it in place.
 */
#include "PeripheralDetails.h"

namespace Peltrax::DeviceDetail {

PeripheralDetails::PeripheralDetails(QObject *parent) : QObject(parent)
{}

QList<Peripheral *> &PeripheralDetails::inputs()
{
    return m_inputs;
}

} // namespace Peltrax::DeviceDetail
