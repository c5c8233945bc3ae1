#pragma once

#include "DeviceFactory.h"
#include "EmulatedBus.h"
#include "JuniperEmulator.h"
#include "PeltraxDevice.h"

#include <QObject>
#include <QStringList>

#include <memory>

// One emulated room switcher and its real device object, for the page suites: QML plugs it,
// changes what its STATUS reply says, refreshes its details and reads the commands it received.
class RigHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *device READ device NOTIFY deviceChanged)
public:
    QObject *device() const { return m_device.get(); }

    Q_INVOKABLE QObject *plug()
    {
        unplug();
        m_emulator = std::make_shared<KelvaraRig::JuniperEmulator>();
        KelvaraRig::HidIdentity identity;
        identity.path = QStringLiteral("/dev/hidraw-page0");
        identity.vendorId = 0x2B89;
        identity.productId = 0x21;
        identity.serialNumber = QStringLiteral("JNP00042");
        identity.product = QStringLiteral("Juniper Room Switcher");
        identity.manufacturer = QStringLiteral("Peltrax");
        KelvaraRig::EmulatedBus::instance().plug(identity, m_emulator);
        Peltrax::Devices::DeviceDescriptor descriptor;
        descriptor.hardwareLocationPath = QStringLiteral("PCIROOT(0)#USB(1)");
        descriptor.vendorID = identity.vendorId;
        descriptor.productID = identity.productId;
        descriptor.productName = identity.product;
        descriptor.serialNumber = identity.serialNumber;
        descriptor.hidPath = identity.path;
        m_device.reset(m_factory.create(descriptor, nullptr));
        emit deviceChanged();
        return m_device.get();
    }

    Q_INVOKABLE void unplug()
    {
        m_device.reset();
        m_emulator.reset();
        KelvaraRig::EmulatedBus::instance().clear();
        emit deviceChanged();
    }

    Q_INVOKABLE void fetch()
    {
        if (m_device)
            m_device->fetchDetails();
    }

    Q_INVOKABLE void setStatus(const QString &key, const QString &value)
    {
        if (m_emulator)
            m_emulator->setStatusValue(key, value);
    }

    Q_INVOKABLE QStringList commands() const
    {
        return m_emulator ? m_emulator->receivedCommands() : QStringList();
    }

signals:
    void deviceChanged();

private:
    Peltrax::Devices::DeviceFactory m_factory;
    std::shared_ptr<KelvaraRig::JuniperEmulator> m_emulator;
    std::unique_ptr<Peltrax::Devices::PeltraxDevice> m_device;
};
