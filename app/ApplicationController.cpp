/*
 * Keeps the list of room switchers that the warehouse reports, the selected one and a pending
 * reboot, and checks every page command before it goes to a device. The device pointers are
 * QPointers, so a deleted device reads as null. The selection's destroyed signal becomes
 * selectedDeviceChanged, and each listed device's destroyed signal drops it from the list. A
 * command must pass commandTarget or textCommandTarget and isReachable; it then goes to
 * DeviceExchanges::of(target), which sends it on the device's own thread, and any reply comes back
 * as a signal. m_rebootDevice and m_rebootIntoFirmware decide whether a departure and a return are
 * handled at once or left to whoever asked for the reboot.
 */
#include "ApplicationController.h"

#include "AppLogging.h"
#include "DeviceExchanges.h"
#include "IDeviceWarehouse.h"
#include "PeltraxDevice.h"
#include "PeltraxUsbIds.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QtDebug>

using Kelvara::DeviceLogic::PELTRAX_BOOTLOADER_PRODUCT_ID;
using Kelvara::DeviceLogic::PELTRAX_JUNIPER_PRODUCT_ID;
using Peltrax::Devices::PeltraxDevice;

namespace {

// A user EDID file must be exactly this many bytes; any other size gives -2.
constexpr qint64 kEdidSize = 256;
// The return value for an EDID write that was queued. It is kept apart from -1, -2 and 0, and from
// the later 1 or 0 that customEdidWritten carries.
constexpr int kEdidHandedOver = 2;
// Valid video inputs run from 0 to this value, inclusive.
constexpr int kLastHdmiInput = 2;

// Only these two product IDs are handled. Every other device from the warehouse is ignored by the
// constructor and by both slots, and a null device gives false.
bool isRoomSwitcher(const PeltraxDevice *device)
{
    return device && (device->productID() == PELTRAX_JUNIPER_PRODUCT_ID ||
                      device->productID() == PELTRAX_BOOTLOADER_PRODUCT_ID);
}

// One trailing CRLF is removed first, and then any CR, LF or NUL left rejects the command.
// "VER\r\n" passes. "A\r\nB\r\n" becomes "A\r\nB" and fails on its CR. "VER\n" fails because a
// lone LF is not removed. An empty text passes.
bool isSingleCommand(const QString &command)
{
    QStringView body(command);
    if (body.endsWith(QLatin1String("\r\n")))
        body.chop(2);
    for (const QChar c : body) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.isNull())
            return false;
    }
    return true;
}

} // namespace

// The warehouse signals are connected before the devices it already holds are listed.
ApplicationController::ApplicationController(Peltrax::Infrastructure::IDeviceWarehouse *warehouse,
                                             QObject *parent)
    : QObject(parent), m_warehouse(warehouse)
{
    connect(m_warehouse, &Peltrax::Infrastructure::IDeviceWarehouse::deviceConnected, this,
            &ApplicationController::onDeviceConnected);
    connect(m_warehouse, &Peltrax::Infrastructure::IDeviceWarehouse::deviceDisconnected, this,
            &ApplicationController::onDeviceDisconnected);
    // Devices already present are listed without a connectedDevicesChanged signal. The contains
    // check keeps a device that appears twice to a single entry.
    for (PeltraxDevice *device : m_warehouse->connectedDevices()) {
        if (isRoomSwitcher(device) && !m_connectedDevices.contains(device))
            list(device);
    }
}

// Entries nulled by a deletion that dropDeletedDevices has not removed yet are skipped.
QList<PeltraxDevice *> ApplicationController::connectedDevices() const
{
    QList<PeltraxDevice *> devices;
    for (PeltraxDevice *device : m_connectedDevices) {
        if (device)
            devices.append(device);
    }
    return devices;
}

void ApplicationController::list(PeltraxDevice *device)
{
    m_connectedDevices.append(device);
    // UniqueConnection keeps a device that is listed again after a removeOne from getting a second
    // destroyed connection.
    connect(device, &QObject::destroyed, this, &ApplicationController::dropDeletedDevices,
            Qt::UniqueConnection);
}

// Connected to each listed device before any selection of it, so the list change goes out first.
void ApplicationController::dropDeletedDevices()
{
    const auto deleted = [](const QPointer<PeltraxDevice> &device) { return device.isNull(); };
    // removeIf returns how many entries it removed, so the signal fires only when at least one
    // went.
    if (m_connectedDevices.removeIf(deleted) > 0)
        emit connectedDevicesChanged();
}

void ApplicationController::setSelectedDevice(PeltraxDevice *device)
{
    // The old selection's destroyed connection is cut first, so deleting a device that is no
    // longer selected emits nothing. Disconnecting an invalid connection (the first selection)
    // does nothing.
    disconnect(m_selectionDeleted);
    m_selectedDevice = device;
    if (device)
        m_selectionDeleted =
            connect(device, &QObject::destroyed, this, &ApplicationController::selectedDeviceChanged);
}

bool ApplicationController::isInIdleState() const
{
    return m_connectedDevices.isEmpty();
}

PeltraxDevice *ApplicationController::selectedDevice() const
{
    return m_selectedDevice;
}

bool ApplicationController::isDeviceOnPeltraxBootloaderMode() const
{
    return m_bootloaderMode;
}

void ApplicationController::setDeviceOnPeltraxBootloaderMode(bool inBootloaderMode)
{
    // Emits only on a real change, unlike select, which always emits.
    if (m_bootloaderMode == inBootloaderMode)
        return;
    m_bootloaderMode = inBootloaderMode;
    emit currentDeviceModeChanged(inBootloaderMode);
}

void ApplicationController::select(int index)
{
    // An index out of range, or one whose device is already deleted, is ignored.
    if (index < 0 || index >= m_connectedDevices.size())
        return;
    PeltraxDevice *device = m_connectedDevices.at(index);
    if (!device)
        return;
    // Selections are compared by uniqueID, not by pointer. A new object with the selected device's
    // identity therefore does not reselect or restart reads.
    if (m_selectedDevice && m_selectedDevice->uniqueID() == device->uniqueID())
        return;
    // The device shown before is read no more; the one shown now is read on its own thread, and
    // shows what is known of it until its reading comes.
    if (m_selectedDevice)
        DeviceExchanges::of(m_selectedDevice)->endReads();
    setSelectedDevice(device);
    const bool inBootloader = device->isOnPeltraxBootloaderMode();
    if (!inBootloader)
        DeviceExchanges::of(device)->read();
    // The mode is set and signalled even when unchanged, before selectedDeviceChanged, so
    // listeners see the mode that goes with the new selection.
    m_bootloaderMode = inBootloader;
    emit currentDeviceModeChanged(inBootloader);
    emit selectedDeviceChanged();
}

void ApplicationController::showSelectedInBootloader()
{
    m_bootloaderMode = true;
    emit currentDeviceModeChanged(true);
}

PeltraxDevice *ApplicationController::textCommandTarget() const
{
    // A null selection falls through and returns null with no warning.
    if (m_selectedDevice && m_selectedDevice->isOnPeltraxBootloaderMode()) {
        qCWarning(lcApp)
            << "Refused a text command to a device in the maker's bootloader, which answers none";
        return nullptr;
    }
    return m_selectedDevice;
}

// Static. Callers pass a non-null device, because textCommandTarget has already filtered out null.
bool ApplicationController::isReachable(const PeltraxDevice *device, const QString &command)
{
    if (device->isConnected())
        return true;
    qCWarning(lcApp) << "Dropped a command for a device that left:" << command.trimmed();
    return false;
}

bool ApplicationController::rebootPendingFor(const PeltraxDevice *device) const
{
    // Null never matches, so with no selection and no pending reboot this is false.
    return device && m_rebootDevice == device;
}

void ApplicationController::markApplicationAsBusy(bool isBusy)
{
    m_busy = isBusy;
    emit applicationBusyStateChanged(isBusy);
}

void ApplicationController::rebootRequested()
{
    // The reboot is bound to the selection at the moment of the call. With no selection,
    // m_rebootDevice becomes null, which means no pending reboot.
    m_rebootDevice = m_selectedDevice;
    m_rebootIntoFirmware = false;
}

void ApplicationController::rebootIntoFirmwareRequested()
{
    m_rebootDevice = m_selectedDevice;
    m_rebootIntoFirmware = true;
}

void ApplicationController::cancelReboot()
{
    // Read before m_rebootDevice is cleared, because afterwards it is always false.
    const bool wasPending = rebootPendingFor(m_selectedDevice);
    m_rebootDevice = nullptr;
    m_rebootIntoFirmware = false;
    // The reboot is over without the device's return to its normal firmware: back in its
    // bootloader, it is shown as a device found there.
    if (wasPending && m_selectedDevice && m_selectedDevice->isConnected() &&
        m_selectedDevice->isOnPeltraxBootloaderMode())
        showSelectedInBootloader();
}

bool ApplicationController::sendUartCommand(const QString &command)
{
    return sendUartCommandTo(m_selectedDevice, command);
}

bool ApplicationController::sendUartCommandTo(PeltraxDevice *device, const QString &command)
{
    PeltraxDevice *target = commandTarget(device, command);
    if (!target)
        return false;
    DeviceExchanges::of(target)->send(command);
    return true;
}

bool ApplicationController::sendSetting(const QString &command)
{
    return sendSettingTo(m_selectedDevice, command);
}

bool ApplicationController::sendSettingTo(PeltraxDevice *device, const QString &command)
{
    PeltraxDevice *target = commandTarget(device, command);
    if (!target)
        return false;
    // The answer runs with this controller as context. The device is captured as a QPointer, so
    // settingAnswered carries null if the device was deleted before it answered.
    DeviceExchanges::of(target)->sendSetting(
        command, this, [this, answered = QPointer<PeltraxDevice>(target), command](bool taken) {
            if (!taken)
                qCInfo(lcApp) << "The device did not take a setting:" << command.trimmed();
            emit settingAnswered(answered, command, taken);
        });
    return true;
}

// The checks run in this order: a selection exists, the text is a single command, device is still
// the selection, the selection is not in the bootloader, and it has not left. Only the first check
// refuses without a log line.
PeltraxDevice *ApplicationController::commandTarget(PeltraxDevice *device, const QString &command) const
{
    if (!m_selectedDevice)
        return nullptr;
    if (!isSingleCommand(command)) {
        qCWarning(lcApp) << "Refused a device command holding a line break or NUL inside:" << command;
        return nullptr;
    }
    if (device != m_selectedDevice) {
        qCWarning(lcApp) << "Refused a command begun for a device that is no longer selected:" << command;
        return nullptr;
    }
    PeltraxDevice *target = textCommandTarget();
    if (!target || !isReachable(target, command))
        return nullptr;
    return target;
}

int ApplicationController::sendCustomEdidCommand(int hdmiInput, const QString &edidFilePath)
{
    return sendCustomEdidCommandTo(m_selectedDevice, hdmiInput, edidFilePath);
}

int ApplicationController::sendCustomEdidCommandTo(PeltraxDevice *device, int hdmiInput,
                                                   const QString &edidFilePath)
{
    // The input is checked first, so a bad input gives -1 without touching the file.
    if (hdmiInput < 0 || hdmiInput > kLastHdmiInput)
        return -1;
    // Accepts only a URL with a file scheme. A bare path such as "/tmp/e.bin" has no scheme, gives
    // an empty local file and returns -1.
    const QString path = QUrl(edidFilePath).toLocalFile();
    if (path.isEmpty())
        return -1;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return -1;
    // The size is checked before opening the file. The read below checks it again, since the file
    // may change between the two.
    if (info.size() != kEdidSize)
        return -2;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray edid = file.read(kEdidSize);
    if (edid.size() != kEdidSize)
        return -2;
    // The device check comes after the file checks, so a wrong file reports -1 or -2 even for a
    // device that is no longer selected.
    if (device != m_selectedDevice) {
        if (m_selectedDevice)
            qCWarning(lcApp) << "Refused a user EDID chosen for a device that is no longer selected";
        return 0;
    }
    // The 256 bytes become 512 upper-case hex digits; bytes 0x0A 0xFF give "0AFF". The command is
    // "EDIDUSR <input> <hex>\r\n".
    const QString command =
        QStringLiteral("EDIDUSR %1 %2\r\n").arg(hdmiInput).arg(QString::fromLatin1(edid.toHex().toUpper()));
    PeltraxDevice *target = textCommandTarget();
    // isReachable is given only the command head, so a log line for a device that left does not
    // carry the 512 hex digits.
    if (!target || !isReachable(target, QStringLiteral("EDIDUSR %1").arg(hdmiInput)))
        return 0;
    // Sent unchecked, with no reply read. The result reported is 1 when the write succeeded and 0
    // otherwise, and the device becomes null once it is deleted.
    DeviceExchanges::of(target)->send(
        command, this, [this, written = QPointer<PeltraxDevice>(target), hdmiInput](bool sent) {
            emit customEdidWritten(written, hdmiInput, sent ? 1 : 0);
        });
    return kEdidHandedOver;
}

void ApplicationController::checkApplicationState()
{
    // Acts only when the selected device has gone away, the application is not busy and no reboot
    // is pending for it.
    if (!m_selectedDevice || m_selectedDevice->isConnected() || m_busy || rebootPendingFor(m_selectedDevice))
        return;
    PeltraxDevice *device = m_selectedDevice;
    // The identity is copied first, because the warehouse deletes the device by this ID after the
    // controller has let go of it.
    const QString uniqueID = device->uniqueID();
    // Everything that shows the device lets go of it before the object is deleted.
    m_connectedDevices.removeOne(device);
    emit connectedDevicesChanged();
    setSelectedDevice(nullptr);
    emit selectedDeviceChanged();
    m_warehouse->deleteDevice(uniqueID);
}

void ApplicationController::onDeviceConnected(PeltraxDevice *device)
{
    if (!isRoomSwitcher(device))
        return;
    // Matched by uniqueID, because the returning device may be a new object.
    if (m_selectedDevice && m_selectedDevice->uniqueID() == device->uniqueID()) {
        // The selected device is back from a reboot. In its bootloader, it is where an update takes
        // it while the update's reboot is pending; otherwise (no reboot pending, or one meant for
        // the normal firmware) it is shown as a device found there.
        if (device->isOnPeltraxBootloaderMode()) {
            // A pending reboot from rebootRequested stays pending and keeps the old mode, leaving
            // the bootloader return to its caller. With no reboot pending, or one into the
            // firmware, the reboot is cleared and the device is shown in the bootloader.
            if (!rebootPendingFor(m_selectedDevice) || m_rebootIntoFirmware) {
                m_rebootDevice = nullptr;
                m_rebootIntoFirmware = false;
                showSelectedInBootloader();
            }
            return;
        }
        m_rebootDevice = nullptr;
        m_rebootIntoFirmware = false;
        // Read once, on the device's own thread: a device back before its text side answers holds
        // nothing here.
        DeviceExchanges::of(m_selectedDevice)->read();
        m_bootloaderMode = false;
        emit currentDeviceModeChanged(false);
        return;
    }
    // A device object that is already listed is not listed twice.
    if (m_connectedDevices.contains(device))
        return;
    list(device);
    emit connectedDevicesChanged();
}

void ApplicationController::onDeviceDisconnected(PeltraxDevice *device)
{
    // Only the device that a reboot is pending for is expected back.
    if (!isRoomSwitcher(device) || rebootPendingFor(device))
        return;
    if (m_connectedDevices.removeOne(device))
        emit connectedDevicesChanged();
    if (device == m_selectedDevice) {
        setSelectedDevice(nullptr);
        emit selectedDeviceChanged();
    }
    // The device is deleted only after the list and the selection have let go of it.
    m_warehouse->deleteDevice(device->uniqueID());
}
