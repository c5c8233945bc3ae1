#pragma once

#include "DiscoveredSwitcher.h"
#include "RigHelper.h"
#include "UpdateRig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantList>

#include <memory>

// A room switcher with the maker's bootloader for the system page's firmware update, on the rig's
// warehouse and controllers: QML plugs it, in its normal firmware or already in the bootloader,
// writes packages, scripts the bootloader's faults and reads what it received.
class UpdateRigHelper : public QObject
{
    Q_OBJECT

public:
    explicit UpdateRigHelper(RigHelper &rig) : m_rig(rig) {}
    ~UpdateRigHelper() override { unplug(); }

    Q_INVOKABLE QObject *plug(bool inBootloader)
    {
        unplug();
        m_switcher =
            std::make_unique<DiscoveredSwitcher>(m_rig.events(), QStringLiteral("JNP00077"), inBootloader);
        m_rig.events().plugIn(m_switcher->descriptor());
        return m_rig.device();
    }

    // The switcher leaves for good, and the controller is left as a fresh start has it.
    Q_INVOKABLE void unplug()
    {
        m_rig.unplug();
        if (m_switcher)
            m_rig.events().plugOut(m_switcher->descriptor());
        m_switcher.reset();
    }

    // The switcher leaves the bus and discovery reports it; the rig's own switcher stays.
    Q_INVOKABLE void leave()
    {
        if (!m_switcher)
            return;
        KelvaraRig::EmulatedBus::instance().unplug(m_switcher->descriptor().hidPath);
        m_rig.events().plugOut(m_switcher->descriptor());
        m_switcher.reset();
    }

    // Whether the listed switcher's device object is connected.
    Q_INVOKABLE bool connected() const
    {
        const auto *device = qobject_cast<Peltrax::Devices::PeltraxDevice *>(m_rig.device());
        return device && device->isConnected();
    }

    // A valid package holding the image of this size, as a file URL.
    Q_INVOKABLE QString packageUrl(int imageSize, const QString &name = QStringLiteral("update.zip"))
    {
        return QUrl::fromLocalFile(UpdateRig::writePackage(m_dir.path(), UpdateRig::image(imageSize), name)
                                       .absoluteFilePath())
            .toString();
    }

    // A file named like a package that is no zip archive, as a file URL.
    Q_INVOKABLE QString brokenPackageUrl()
    {
        const QString path = m_dir.filePath(QStringLiteral("broken.zip"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("not a zip archive");
        return QUrl::fromLocalFile(path).toString();
    }

    // Whether the bootloader installed exactly the image of a package of this size.
    Q_INVOKABLE bool installed(int imageSize) const
    {
        return m_switcher && m_switcher->bootloader->installedImage() == UpdateRig::image(imageSize);
    }

    Q_INVOKABLE QVariantList rebootTargets() const
    {
        QVariantList targets;
        if (m_switcher) {
            for (const quint8 target : m_switcher->bootloader->rebootTargets())
                targets << int(target);
        }
        return targets;
    }

    Q_INVOKABLE int blocksReceived() const
    {
        return m_switcher ? int(m_switcher->bootloader->blockOffsets().size()) : 0;
    }

    Q_INVOKABLE int preparations() const { return m_switcher ? m_switcher->bootloader->preparations() : 0; }
    Q_INVOKABLE bool inBootloader() const { return m_switcher && m_switcher->bootloader->inBootloader(); }
    Q_INVOKABLE QStringList commands() const
    {
        return m_switcher ? m_switcher->normal->receivedCommands() : QStringList();
    }
    // Reports of the text path the switcher received, whatever runs on it: the bootloader drops them.
    Q_INVOKABLE int textReportCount() const
    {
        if (!m_switcher)
            return 0;
        int count = 0;
        for (const quint8 command : {kUartWrite, kUartRead, kClearUart})
            count += m_switcher->hid->receivedCount(command);
        return count;
    }

    // Faults and timing.
    Q_INVOKABLE void setReturns(bool returns) { m_switcher->bootloader->setReturns(returns); }
    // Every reboot comes back in the bootloader, the one into the normal firmware too.
    Q_INVOKABLE void setBackInBootloader(bool always) { m_switcher->bootloader->setBackInBootloader(always); }
    Q_INVOKABLE void setReturnDelay(int milliseconds)
    {
        m_switcher->bootloader->setReturnDelay(milliseconds);
    }
    Q_INVOKABLE void setBlockStatus(int block, int status)
    {
        m_switcher->bootloader->scriptBlockStatus(block, status);
    }
    Q_INVOKABLE void setLinkLatency(int microseconds)
    {
        m_switcher->bootloader->setLinkLatency(std::chrono::microseconds(microseconds));
    }
    // The device's reboot timer gives up on a device that stays away.
    Q_INVOKABLE void reportReturnFailed()
    {
        if (auto *device = qobject_cast<Peltrax::Devices::PeltraxDevice *>(m_rig.device()))
            emit device->deviceReconnectionFailed(device->uniqueID());
    }

private:
    static constexpr quint8 kUartWrite = 0x0A;
    static constexpr quint8 kUartRead = 0x0B;
    static constexpr quint8 kClearUart = 0x15;

    RigHelper &m_rig;
    QTemporaryDir m_dir;
    std::unique_ptr<DiscoveredSwitcher> m_switcher;
};
