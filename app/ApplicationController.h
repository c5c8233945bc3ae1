#pragma once

#include "PeltraxDevice.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

namespace Peltrax::Infrastructure {
class IDeviceWarehouse;
}

// The hub between the pages and the device layer: the list of connected room switchers, the
// selected one, the busy flag, the device a reboot is pending for, and the commands the pages send
// to the device.
// Lives on the GUI thread and never waits on a device: what it asks of one (a selection's or a
// return's details read, a command, a user EDID) it hands to the device's own exchange thread
// (DeviceExchanges), and what it reads of one (product ID, name, serial number) the device already
// knows. The warehouse owns every device listed here, and may delete one that is away whatever the
// controller does (another device taking its identity): a deleted device leaves the list and the
// selection at once, with their change signals.
class ApplicationController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Peltrax::Devices::PeltraxDevice *> connectedDevices READ connectedDevices NOTIFY
                   connectedDevicesChanged)
    Q_PROPERTY(bool isInIdleState READ isInIdleState NOTIFY connectedDevicesChanged)
    Q_PROPERTY(
        Peltrax::Devices::PeltraxDevice *selectedDevice READ selectedDevice NOTIFY selectedDeviceChanged)
    Q_PROPERTY(bool isDeviceOnPeltraxBootloaderMode READ isDeviceOnPeltraxBootloaderMode WRITE
                   setDeviceOnPeltraxBootloaderMode NOTIFY currentDeviceModeChanged)

public:
    ApplicationController(Peltrax::Infrastructure::IDeviceWarehouse *warehouse, QObject *parent = nullptr);

    QList<Peltrax::Devices::PeltraxDevice *> connectedDevices() const;
    bool isInIdleState() const;
    Peltrax::Devices::PeltraxDevice *selectedDevice() const;
    bool isDeviceOnPeltraxBootloaderMode() const;
    void setDeviceOnPeltraxBootloaderMode(bool inBootloaderMode);

signals:
    void connectedDevicesChanged();
    void idleStateChanged();
    void selectedDeviceChanged();
    void applicationBusyStateChanged(bool isBusy);
    void currentDeviceModeChanged(bool inBootloaderMode);
    // The end of a user EDID's write that sendCustomEdidCommandTo handed over: result 1 written, 0
    // not (the write failed, or the device left). device is null once it is gone.
    void customEdidWritten(Peltrax::Devices::PeltraxDevice *device, int hdmiInput, int result);
    // The answer to a setting command that sendSettingTo handed over: taken when the device's reply
    // ended in ACK; not taken when it refused it, answered something else or nothing, or the
    // command could not be sent. device is null once it is gone.
    void settingAnswered(Peltrax::Devices::PeltraxDevice *device, const QString &command, bool taken);

public:
    // Shows the device at once, with what is known of it, and has it read in the background; ends
    // the read of the device selected before.
    Q_INVOKABLE void select(int index);
    Q_INVOKABLE void markApplicationAsBusy(bool isBusy);
    // A reboot of the selected device whose return the caller awaits itself (an update's): that
    // device stays listed while it is away, and a return in the maker's bootloader is left to the
    // caller. Every other device's departure is handled at once.
    Q_INVOKABLE void rebootRequested();
    // A reboot of the selected device into the normal firmware that nothing else awaits: that device
    // stays listed while it is away, and its return ends the reboot in whatever mode. Back in the
    // maker's bootloader, it is shown as found there.
    Q_INVOKABLE void rebootIntoFirmwareRequested();
    // Hands one text command for the selected device over, unchanged, and returns at once: true once
    // handed over. It goes after the commands handed over before it, ends a details read of the
    // device in progress (read again after it), and reaches that device or none. Refuses (false,
    // nothing sent) without a selection, a text with CR, LF or NUL anywhere but in one trailing
    // "\r\n", so a page value cannot smuggle a second command, every text to a device in the
    // maker's bootloader, and one to a device that left (with a log line).
    Q_INVOKABLE bool sendUartCommand(const QString &command);
    // As sendUartCommand, for a command begun for one device: handed over only while that device is
    // the selected one, so that a command never reaches a device it was not meant for.
    Q_INVOKABLE bool sendUartCommandTo(Peltrax::Devices::PeltraxDevice *device, const QString &command);
    // As sendUartCommand, for a command that changes a setting: its reply is looked at and told with
    // settingAnswered, and once the device has answered every setting handed over, it is read again
    // (DeviceExchanges::sendSetting).
    Q_INVOKABLE bool sendSetting(const QString &command);
    Q_INVOKABLE bool sendSettingTo(Peltrax::Devices::PeltraxDevice *device, const QString &command);
    // Hands a 256-byte user EDID file for video input 0, 1 or 2 over as sendUartCommand does.
    // Returns 2 handed over (its result follows with customEdidWritten), 0 not handed over (no
    // device, a device in the maker's bootloader or one that left), -1 bad input, missing or
    // unreadable file, -2 wrong size.
    Q_INVOKABLE int sendCustomEdidCommand(int hdmiInput, const QString &edidFilePath);
    // As sendCustomEdidCommand, handed over only while device is the selected one (0 otherwise).
    Q_INVOKABLE int sendCustomEdidCommandTo(Peltrax::Devices::PeltraxDevice *device, int hdmiInput,
                                            const QString &edidFilePath);
    // Ends a pending reboot. A selected device that is back in its bootloader by then is shown as
    // one found there, as selecting it would.
    Q_INVOKABLE void cancelReboot();
    Q_INVOKABLE void checkApplicationState();

private:
    void onDeviceConnected(Peltrax::Devices::PeltraxDevice *device);
    void onDeviceDisconnected(Peltrax::Devices::PeltraxDevice *device);
    void list(Peltrax::Devices::PeltraxDevice *device);
    // Drops the listed devices that were deleted, whose pointers are null by now.
    void dropDeletedDevices();
    // The selection, whose deletion is announced as its change.
    void setSelectedDevice(Peltrax::Devices::PeltraxDevice *device);
    // The selected device is in the maker's bootloader: the mode and its signal, as select gives them.
    void showSelectedInBootloader();
    // The selected device, when it may take a text command: null without one, and (with a warning)
    // for a device in the maker's bootloader.
    Peltrax::Devices::PeltraxDevice *textCommandTarget() const;
    // The device a text command begun for device goes to, or null (with a log line where one tells
    // why).
    Peltrax::Devices::PeltraxDevice *commandTarget(Peltrax::Devices::PeltraxDevice *device,
                                                   const QString &command) const;
    // A command can reach the device: it has not left (else a log line tells of the command).
    static bool isReachable(const Peltrax::Devices::PeltraxDevice *device, const QString &command);
    // A reboot is pending for this device, which is then expected back.
    bool rebootPendingFor(const Peltrax::Devices::PeltraxDevice *device) const;

    QList<QPointer<Peltrax::Devices::PeltraxDevice>> m_connectedDevices;
    Peltrax::Infrastructure::IDeviceWarehouse *m_warehouse;
    QPointer<Peltrax::Devices::PeltraxDevice> m_selectedDevice;
    QMetaObject::Connection m_selectionDeleted;
    bool m_busy = false;
    // The device whose reboot is pending, null when none is: what one device is doing holds no
    // other.
    QPointer<Peltrax::Devices::PeltraxDevice> m_rebootDevice;
    // The pending reboot came from rebootIntoFirmwareRequested.
    bool m_rebootIntoFirmware = false;
    bool m_bootloaderMode = false;
};
