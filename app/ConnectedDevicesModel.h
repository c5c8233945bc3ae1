#pragma once

#include "PeltraxDevice.h"

#include <QAbstractListModel>
#include <QList>

// One row per device of its source list, for the window's device list. A new source changes the
// rows one at a time (removals, then appends) so a view keeps its current item and delegates.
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
    QList<Peltrax::Devices::PeltraxDevice *> m_rows;
};
