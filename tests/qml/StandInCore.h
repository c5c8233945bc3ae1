#pragma once

#include "PeltraxDevice.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

// Stand-ins for the QML-facing core types (URI "Kelvara" 1.0) with the same names, properties and
// invokables, so the window and the header run in a test over real device objects. Every call that
// reaches them is written into one call log that the tests read as ApplicationController.calls.
class CallLog
{
public:
    static QStringList &calls()
    {
        static QStringList log;
        return log;
    }
};

class StandInApplicationController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *selectedDevice READ selectedDevice NOTIFY selectedDeviceChanged)
    Q_PROPERTY(QVariantList connectedDevices READ connectedDevices NOTIFY connectedDevicesChanged)
    Q_PROPERTY(bool isInIdleState READ isInIdleState NOTIFY connectedDevicesChanged)
    Q_PROPERTY(bool isDeviceOnPeltraxBootloaderMode READ isDeviceOnPeltraxBootloaderMode NOTIFY
                   currentDeviceModeChanged)
    Q_PROPERTY(QStringList calls READ calls NOTIFY callsChanged)
public:
    QObject *selectedDevice() const { return m_selected; }
    // Builds a new list on each read; a device object destroyed since it was added appears as a
    // null entry, because the QPointer has gone null.
    QVariantList connectedDevices() const
    {
        QVariantList list;
        for (const auto &device : m_devices)
            list.append(QVariant::fromValue<QObject *>(device));
        return list;
    }
    // Idle means no device is listed, including entries whose objects were destroyed but not
    // removed.
    bool isInIdleState() const { return m_devices.isEmpty(); }
    bool isDeviceOnPeltraxBootloaderMode() const { return m_bootloader; }
    QStringList calls() const { return CallLog::calls(); }

    // The call is logged before the range check, so with two devices select 3 still records
    // "select 3" but leaves the selection as it was.
    Q_INVOKABLE void select(quint8 row)
    {
        log(QStringLiteral("select %1").arg(row));
        if (row < m_devices.size())
            setSelected(m_devices.at(row));
    }
    Q_INVOKABLE void markApplicationAsBusy(bool isBusy)
    {
        log(isBusy ? QStringLiteral("busy true") : QStringLiteral("busy false"));
        emit applicationBusyStateChanged(isBusy);
    }
    Q_INVOKABLE void rebootRequested() { log(QStringLiteral("rebootRequested")); }
    // Returns false when nothing is selected or the selection is not a PeltraxDevice; the call is
    // logged in every case.
    Q_INVOKABLE bool sendUartCommand(QString command)
    {
        log(QStringLiteral("send ") + command);
        auto *device = qobject_cast<Peltrax::Devices::PeltraxDevice *>(m_selected.data());
        return device && device->writeUARTCommand(&command);
    }

    // Test controls.
    Q_INVOKABLE void addDevice(QObject *device)
    {
        m_devices.append(device);
        emit connectedDevicesChanged();
    }
    // The list change is emitted before the selection is cleared, so handlers of
    // connectedDevicesChanged still see the removed device as selected.
    Q_INVOKABLE void removeDevice(QObject *device)
    {
        m_devices.removeAll(device);
        emit connectedDevicesChanged();
        if (m_selected == device)
            setSelected(nullptr);
    }
    Q_INVOKABLE void setBootloaderMode(bool inBootloaderMode)
    {
        m_bootloader = inBootloaderMode;
        emit currentDeviceModeChanged(inBootloaderMode);
    }
    // Emits every change, so bindings on devices, selection and calls all re-read.
    Q_INVOKABLE void reset()
    {
        m_devices.clear();
        m_selected = nullptr;
        m_bootloader = false;
        emit connectedDevicesChanged();
        emit selectedDeviceChanged();
        CallLog::calls().clear();
        emit callsChanged();
    }
    Q_INVOKABLE void clearCalls()
    {
        CallLog::calls().clear();
        emit callsChanged();
    }
    void log(const QString &call)
    {
        CallLog::calls().append(call);
        emit callsChanged();
    }

signals:
    void selectedDeviceChanged();
    void connectedDevicesChanged();
    void applicationBusyStateChanged(bool isBusy);
    void currentDeviceModeChanged(bool inBootloaderMode);
    void callsChanged();

private:
    // Emits only on a real change, so selecting the device already selected emits nothing.
    void setSelected(QObject *device)
    {
        if (m_selected == device)
            return;
        m_selected = device;
        emit selectedDeviceChanged();
    }

    QList<QPointer<QObject>> m_devices;
    QPointer<QObject> m_selected;
    bool m_bootloader = false;
};

class StandInConnectedDevicesModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QVariantList source READ source WRITE setSource NOTIFY sourceChanged)
public:
    enum Role
    {
        FriendlyName = Qt::UserRole + 1
    };
    QVariantList source() const { return m_source; }
    // Rows leave and arrive by row signals, as a list view sees devices come and go.
    void setSource(const QVariantList &source)
    {
        for (int row = m_source.size() - 1; row >= 0; --row) {
            if (!source.contains(m_source.at(row))) {
                beginRemoveRows({}, row, row);
                m_source.removeAt(row);
                endRemoveRows();
            }
        }
        for (const QVariant &device : source) {
            if (!m_source.contains(device)) {
                beginInsertRows({}, m_source.size(), m_source.size());
                m_source.append(device);
                endInsertRows();
            }
        }
        emit sourceChanged();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_source.size();
    }
    // A dynamic "standInType" property, when set, replaces type() so a test can show any name; an
    // out-of-range row, another role or a non-PeltraxDevice gives an empty value.
    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *device =
            qobject_cast<Peltrax::Devices::PeltraxDevice *>(m_source.value(index.row()).value<QObject *>());
        if (role != FriendlyName || !device)
            return {};
        return device->property("standInType").isValid() ? device->property("standInType") : device->type();
    }
    QHash<int, QByteArray> roleNames() const override { return {{FriendlyName, "friendlyName"}}; }

signals:
    void sourceChanged();

private:
    QVariantList m_source;
};

class StandInDetailsPoller : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *device MEMBER m_device NOTIFY deviceChanged)
public:
    // These only record the call; the device property is a plain member that nothing here reads.
    Q_INVOKABLE void start() { CallLog::calls().append(QStringLiteral("poller start")); }
    Q_INVOKABLE void stop() { CallLog::calls().append(QStringLiteral("poller stop")); }
    Q_INVOKABLE void runOnceInBackground() { CallLog::calls().append(QStringLiteral("poller once")); }
signals:
    void deviceChanged();

private:
    QObject *m_device = nullptr;
};

class StandInJuniperController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *device MEMBER m_device NOTIFY deviceChanged)
public:
    // Emits deviceChanged even when the same device is set again.
    Q_INVOKABLE void setDevice(QObject *device)
    {
        CallLog::calls().append(QStringLiteral("controller setDevice"));
        m_device = device;
        emit deviceChanged();
    }
    // Always reports success after logging.
    Q_INVOKABLE bool reboot()
    {
        CallLog::calls().append(QStringLiteral("controller reboot"));
        return true;
    }
signals:
    void deviceChanged();

private:
    QObject *m_device = nullptr;
};

inline StandInApplicationController *registerStandInCore()
{
    // A function-local static, so each call returns the same controller that QML reaches as the
    // singleton; registration must happen before an engine loads the window.
    static StandInApplicationController controller;
    qmlRegisterSingletonInstance("Kelvara", 1, 0, "ApplicationController", &controller);
    qmlRegisterType<StandInConnectedDevicesModel>("Kelvara", 1, 0, "ConnectedDevicesModel");
    qmlRegisterType<StandInDetailsPoller>("Kelvara", 1, 0, "DetailsPoller");
    qmlRegisterType<StandInJuniperController>("Kelvara", 1, 0, "JuniperController");
    return &controller;
}
