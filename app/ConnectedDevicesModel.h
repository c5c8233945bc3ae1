#pragma once

#include "PeltraxDevice.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

// One row per device of its source list, for the window's device list. A new source changes the
// rows one at a time (removals, then appends) so a view keeps its current item and delegates. The
// row of a device that is deleted goes at once, whether or not a new source follows.
class ConnectedDevicesModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QList<Peltrax::Devices::PeltraxDevice *> source READ source WRITE setSource NOTIFY
                   connectedDevicesChanged)

public:
    enum Role
    {
        FriendlyNameRole = Qt::UserRole + 1,
        IpAddressRole,
        FirmwareVersionRole
    };

    explicit ConnectedDevicesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<Peltrax::Devices::PeltraxDevice *> source() const;
    void setSource(const QList<Peltrax::Devices::PeltraxDevice *> &devices);

signals:
    // Declared for the property's sake; a new source is announced by the row signals.
    void connectedDevicesChanged();

private:
    // Removes the rows of deleted devices, whose pointers are null by now.
    void dropDeletedRows();

    QList<QPointer<Peltrax::Devices::PeltraxDevice>> m_rows;
};
