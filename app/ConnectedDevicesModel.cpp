/*
 * Mirrors a list of devices as list-model rows held through QPointers. setSource compares the new
 * list with the rows and removes or appends one row at a time inside begin and end calls. Each
 * added device's destroyed signal drops its row right away. data reads the device's type and its
 * details for each role.
 */
#include "ConnectedDevicesModel.h"

#include "Details.h"
#include "Firmware.h"
#include "PeltraxDevice.h"
#include "Product.h"

using Peltrax::Devices::PeltraxDevice;

ConnectedDevicesModel::ConnectedDevicesModel(QObject *parent) : QAbstractListModel(parent)
{}

int ConnectedDevicesModel::rowCount(const QModelIndex &) const
{
    return static_cast<int>(m_rows.size());
}

QVariant ConnectedDevicesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return {};
    const PeltraxDevice *device = m_rows.at(index.row());
    // The row of a device deleted a moment ago gives an empty value until dropDeletedRows removes
    // it.
    if (!device)
        return {};
    Peltrax::DeviceDetail::Details *details = device->getDetails();
    switch (role) {
    case FriendlyNameRole:
        return device->type();
    case IpAddressRole:
        return details->product()->getIPAddress();
    case FirmwareVersionRole:
        return details->firmware()->version();
    default:
        return {};
    }
}

QHash<int, QByteArray> ConnectedDevicesModel::roleNames() const
{
    // Built once and shared by every call.
    static const QHash<int, QByteArray> names{
        {FriendlyNameRole, "friendlyName"},
        {IpAddressRole, "ipAddress"},
        {FirmwareVersionRole, "firmwareVersion"},
    };
    return names;
}

QList<PeltraxDevice *> ConnectedDevicesModel::source() const
{
    QList<PeltraxDevice *> devices;
    for (PeltraxDevice *device : m_rows) {
        if (device)
            devices.append(device);
    }
    return devices;
}

void ConnectedDevicesModel::setSource(const QList<PeltraxDevice *> &devices)
{
    // Runs backwards so that removing a row does not shift the rows still to be checked. With rows
    // [A, B, C] and a source [C], B is removed and then A, and C ends up at row 0.
    for (int row = static_cast<int>(m_rows.size()) - 1; row >= 0; --row) {
        if (m_rows.at(row) && devices.contains(m_rows.at(row).data()))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
    // New devices are appended in source order, and rows already present keep their places. Rows
    // [A, B] given the source [B, A] stay [A, B].
    for (PeltraxDevice *device : devices) {
        if (m_rows.contains(device))
            continue;
        const int row = static_cast<int>(m_rows.size());
        beginInsertRows(QModelIndex(), row, row);
        m_rows.append(device);
        endInsertRows();
        if (device)
            connect(device, &QObject::destroyed, this, &ConnectedDevicesModel::dropDeletedRows,
                    Qt::UniqueConnection);
    }
}

void ConnectedDevicesModel::dropDeletedRows()
{
    // Backwards for the same reason as in setSource. Any null row goes, including one from a null
    // in the source.
    for (int row = static_cast<int>(m_rows.size()) - 1; row >= 0; --row) {
        if (m_rows.at(row))
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
}
