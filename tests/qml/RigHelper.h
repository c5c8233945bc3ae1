#pragma once

#include "ApplicationController.h"
#include "ControllerFixture.h"
#include "DetailsPoller.h"
#include "DeviceExchanges.h"
#include "DeviceUpdaterFactory.h"
#include "QmlTypes.h"
#include "QueryRefusingSwitcher.h"

#include <QFile>
#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <QVariantMap>

#include <memory>

// The program's core over one emulated room switcher, for the page suites: the real warehouse,
// device factory and controllers, registered for QML as the program registers them. QML plugs and
// unplugs the switcher (as discovery reports it), changes what its STATUS reply says, refreshes its
// details and reads the commands and reports it received.
class RigHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *device READ device NOTIFY deviceChanged)
public:
    RigHelper() : m_warehouse(&m_events, &m_factory, false), m_controller(&m_warehouse)
    {
        connect(&m_controller, &ApplicationController::connectedDevicesChanged, this,
                &RigHelper::deviceChanged);
    }

    void registerTypes() { QmlTypes::registerAll(&m_controller, &m_updaterFactory); }
    // Where discovery's reports enter the warehouse, for switchers of other kinds.
    FakeConnectionEvents &events() { return m_events; }

    QObject *device() const { return current(); }

    // The switcher arrives; it is listed by the controller once the warehouse has made its object.
    Q_INVOKABLE QObject *plug()
    {
        unplug();
        const auto descriptor = m_bus.add(kSerial);
        m_switcher = std::make_shared<QueryRefusingSwitcher>();
        m_bus.devices.value(kSerial)->setPersonality(m_switcher);
        m_bus.emulators[kSerial] = m_switcher;
        m_events.plugIn(descriptor);
        return current();
    }

    // Another switcher arrives beside the first, with its own product string and STATUS values.
    Q_INVOKABLE QObject *plugAnother(const QString &serial, const QString &productName,
                                     const QVariantMap &status)
    {
        // Discovery reports the product string the switcher shows, which the program shows as its name.
        auto descriptor = m_bus.add(serial);
        descriptor.productName = productName;
        const auto device = m_bus.devices.value(serial);
        KelvaraRig::HidIdentity identity = device->identity();
        identity.product = productName;
        device->setIdentity(identity);
        for (auto it = status.cbegin(); it != status.cend(); ++it)
            m_bus.emulators.value(serial)->setStatusValue(it.key(), it.value().toString());
        m_events.plugIn(descriptor);
        const auto devices = m_controller.connectedDevices();
        return devices.isEmpty() ? nullptr : devices.last();
    }

    // Every switcher leaves, and leaves the controller in the state a fresh start has.
    Q_INVOKABLE void unplug()
    {
        m_controller.cancelReboot();
        m_controller.markApplicationAsBusy(false);
        m_controller.setDeviceOnPeltraxBootloaderMode(false);
        for (const QString &serial : m_bus.emulators.keys()) {
            if (serial != kSerial)
                m_events.plugOut(EmulatedRoomSwitchers::descriptor(serial));
        }
        disconnect();
        m_bus.emulators.clear();
        m_bus.devices.clear();
        m_switcher.reset();
        KelvaraRig::EmulatedBus::instance().clear();
    }

    // Discovery reports the switcher gone, with the emulated device left on the bus.
    Q_INVOKABLE void disconnect()
    {
        if (m_bus.emulators.contains(kSerial))
            m_events.plugOut(EmulatedRoomSwitchers::descriptor(kSerial));
    }

    // Discovery reports the switcher back, as after a reboot into its normal firmware, or still in
    // the maker's bootloader.
    Q_INVOKABLE void reconnect(bool inMakersBootloader = false)
    {
        if (m_bus.emulators.contains(kSerial))
            m_events.plugIn(EmulatedRoomSwitchers::descriptor(kSerial, 0x21, inMakersBootloader));
    }

    // The switcher shows this product string, and discovery reports it again with it (as after a
    // reboot): the program shows it as the switcher's name.
    Q_INVOKABLE void setProductName(const QString &name)
    {
        const auto device = m_bus.devices.value(kSerial);
        if (!device)
            return;
        KelvaraRig::HidIdentity identity = device->identity();
        identity.product = name;
        device->setIdentity(identity);
        auto descriptor = EmulatedRoomSwitchers::descriptor(kSerial);
        descriptor.productName = name;
        m_events.plugIn(descriptor);
    }

    // Waits until what was handed to each listed switcher so far is done, the reading that the
    // answers to setting commands hand over included. A switcher that never gets there fails the
    // running test here, as what the caller reads next would be cut short.
    Q_INVOKABLE bool settle()
    {
        // The answers come before the end of the first round, and the reading they hand over ends
        // within the second.
        for (int round = 0; round < 2; ++round) {
            QObject context;
            int pending = 0;
            for (Peltrax::Devices::PeltraxDevice *device : m_controller.connectedDevices()) {
                ++pending;
                DeviceExchanges::of(device)->whenDone(&context, [&pending](bool) { --pending; });
            }
            if (!QTest::qWaitFor([&pending] { return pending == 0; }, 30000)) {
                QTest::qFail("A switcher's exchanges were not done within 30 s", __FILE__, __LINE__);
                return false;
            }
        }
        return true;
    }

    Q_INVOKABLE void fetch()
    {
        if (auto *device = current())
            device->fetchDetails();
    }

    // A details reading on another thread that has ended; its values wait for the event loop.
    Q_INVOKABLE void fetchOnWorker()
    {
        auto *device = current();
        if (!device)
            return;
        QScopedPointer<QThread> worker(QThread::create([device] { device->fetchDetails(); }));
        worker->start();
        worker->wait();
    }

    // What the switcher's EDID and HDCP queries answer for one input.
    Q_INVOKABLE void setEdidMode(int input, int mode)
    {
        if (const auto emulator = m_bus.emulators.value(kSerial))
            emulator->setEdidMode(input, mode);
    }

    Q_INVOKABLE void setHdcpSetting(int input, int setting)
    {
        if (const auto emulator = m_bus.emulators.value(kSerial))
            emulator->setHdcpSetting(input, setting);
    }

    // A file of size bytes 0, 1, 2, ... (modulo 256) in a folder of the rig; returns its URL.
    Q_INVOKABLE QUrl writeFile(const QString &name, int size)
    {
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i & 0xFF);
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }

    Q_INVOKABLE bool removeFile(const QString &name) { return QFile::remove(m_files.filePath(name)); }

    // The switcher answers these text commands (line end included) with a NACK from now on.
    Q_INVOKABLE void refuse(const QStringList &commands)
    {
        if (m_switcher)
            m_switcher->setRefused(commands);
    }

    // The switcher answers this text command with this reply from now on; an empty one runs it again.
    Q_INVOKABLE void answer(const QString &command, const QString &reply)
    {
        if (m_switcher)
            m_switcher->setAnswer(command, reply);
    }

    Q_INVOKABLE void setStatus(const QString &key, const QString &value)
    {
        if (const auto emulator = m_bus.emulators.value(kSerial))
            emulator->setStatusValue(key, value);
    }

    // The text commands the switcher received, once what was handed to it is done (see settle).
    Q_INVOKABLE QStringList commands()
    {
        settle();
        const auto emulator = m_bus.emulators.value(kSerial);
        return emulator ? emulator->receivedCommands() : QStringList();
    }

    // What a switcher plugged by plugAnother received, as commands() tells it.
    Q_INVOKABLE QStringList commandsOf(const QString &serial)
    {
        settle();
        const auto emulator = m_bus.emulators.value(serial);
        return emulator ? emulator->receivedCommands() : QStringList();
    }

    // Discovery reports a switcher plugged by plugAnother gone.
    Q_INVOKABLE void unplugAnother(const QString &serial)
    {
        if (m_bus.emulators.contains(serial))
            m_events.plugOut(EmulatedRoomSwitchers::descriptor(serial));
    }

    Q_INVOKABLE int statusReads() const
    {
        const auto emulator = m_bus.emulators.value(kSerial);
        return emulator ? static_cast<int>(emulator->receivedCommands().count(QStringLiteral("STATUS\r\n")))
                        : 0;
    }

    // The text of each UART write report of the commands the switcher received, in order, once
    // what was handed to it is done (see settle); the empty report that closes a command reads as an
    // empty text. The queries of a details reading are left out, with their closing reports.
    Q_INVOKABLE QStringList textReports()
    {
        settle();
        static const QRegularExpression query(QStringLiteral("^(STATUS|EDID \\d|HDCPCTL \\d)\r\n$"));
        QStringList texts;
        bool closesQuery = false;
        if (const auto device = m_bus.devices.value(kSerial)) {
            for (const QByteArray &report : device->receivedReports()) {
                if (report.size() <= kUartData || static_cast<quint8>(report.at(2)) != kUartWrite)
                    continue;
                const QString text =
                    QString::fromLatin1(report.mid(kUartData, static_cast<quint8>(report.at(3))));
                const bool skipped = (closesQuery && text.isEmpty()) || query.match(text).hasMatch();
                closesQuery = !text.isEmpty() && skipped;
                if (!skipped)
                    texts << text;
            }
        }
        return texts;
    }

    // The switcher answers the next count UART write reports with an error status and runs none.
    Q_INVOKABLE void refuseUartWrites(int count)
    {
        if (const auto device = m_bus.devices.value(kSerial))
            device->injectFault(KelvaraRig::Fault::ErrorStatus, count, kRefusedStatus, kUartWrite);
    }

    // Forgets the reports received so far.
    Q_INVOKABLE void clearReports()
    {
        if (const auto device = m_bus.devices.value(kSerial))
            device->clearLog();
    }

    // Reports received that are not text commands, in hex, as textReports tells them. An exchange
    // carries its sequence number where these carry their marker, so the marker alone would take the
    // text path's 187th report for one of them: the text path's command bytes tell the two apart.
    Q_INVOKABLE QStringList otherReports()
    {
        settle();
        QStringList reports;
        if (const auto device = m_bus.devices.value(kSerial)) {
            for (const QByteArray &report : device->receivedReports()) {
                if (report.size() > 2 && static_cast<quint8>(report.at(1)) == kOtherReportMarker &&
                    !kTextPathCommands.contains(static_cast<quint8>(report.at(2))))
                    reports << QString::fromLatin1(report.left(kOtherReportShown).toHex());
            }
        }
        return reports;
    }

    // Whether the window's details poller polls.
    Q_INVOKABLE bool polling(QObject *window) const
    {
        const auto *poller = window ? window->findChild<DetailsPoller *>() : nullptr;
        return poller && poller->isPolling();
    }

signals:
    void deviceChanged();

private:
    static constexpr quint8 kOtherReportMarker = 0xBB;
    // UART write, UART read and clear UART buffer.
    static inline const QSet<quint8> kTextPathCommands{0x0A, 0x0B, 0x15};
    static constexpr int kOtherReportShown = 6;
    // A UART write report: report ID, sequence, command 0x0A, length, four more bytes, the text.
    static constexpr quint8 kUartWrite = 0x0A;
    static constexpr int kUartData = 8;
    static constexpr int kRefusedStatus = 2;
    inline static const QString kSerial = QStringLiteral("JNP00042");

    Peltrax::Devices::PeltraxDevice *current() const
    {
        const auto devices = m_controller.connectedDevices();
        return devices.isEmpty() ? nullptr : devices.first();
    }

    EmulatedRoomSwitchers m_bus;
    std::shared_ptr<QueryRefusingSwitcher> m_switcher;
    FakeConnectionEvents m_events;
    Peltrax::Devices::DeviceFactory m_factory;
    Peltrax::Infrastructure::DeviceWarehouse m_warehouse;
    ApplicationController m_controller;
    DeviceUpdaterFactory m_updaterFactory;
    QTemporaryDir m_files;
};
