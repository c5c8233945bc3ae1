#include "JuniperUpdater.h"

#include "DeviceUpdaterRegistrar.h"
#include "PeltraxUsbIds.h"
#include "UpdateLogging.h"
#include "UpdateReport.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMutexLocker>
#include <QTimer>

#include <memory>

using Kelvara::DeviceLogic::PELTRAX_BOOTLOADER_PRODUCT_ID;
using Kelvara::DeviceLogic::PELTRAX_JUNIPER_PRODUCT_ID;
using Peltrax::Devices::DeviceLease;
using Peltrax::Devices::PeltraxDevice;
using Peltrax::Devices::PeltraxPID;

namespace {
const DeviceUpdaterRegistrar<JuniperUpdater> normalMode{PeltraxPID(PELTRAX_JUNIPER_PRODUCT_ID)};
const DeviceUpdaterRegistrar<JuniperUpdater> bootloaderMode{PeltraxPID(PELTRAX_BOOTLOADER_PRODUCT_ID)};

constexpr int replyLength = 50;
constexpr int statusIndex = 3;
constexpr quint32 slotReady = 3;
constexpr int slotPollPauseMs = 1000;
// The exit code of a pause that ran its time or that the device's signals ended; a cancel and the
// thread's quit end it with another.
constexpr int pauseOver = 1;

// Keeps every other user out while reports and their replies are in flight, and keeps the device
// object alive until the transaction ends.
class DeviceTransaction
{
public:
    explicit DeviceTransaction(const QSharedPointer<DeviceLease> &lease) : m_hold(lease)
    {
        if (m_hold)
            m_hold->transactionLock().lock();
    }
    ~DeviceTransaction()
    {
        if (m_hold)
            m_hold->transactionLock().unlock();
    }
    DeviceTransaction(const DeviceTransaction &) = delete;
    DeviceTransaction &operator=(const DeviceTransaction &) = delete;

private:
    const DeviceLease::Hold m_hold;
};

quint32 bigEndian32(const QByteArray &data, int at)
{
    return quint32(quint8(data[at])) << 24 | quint32(quint8(data[at + 1])) << 16 |
           quint32(quint8(data[at + 2])) << 8 | quint32(quint8(data[at + 3]));
}

QString extractionStep()
{
    return JuniperUpdater::tr("Firmware package extraction...");
}
QString bootloaderRebootStep()
{
    return JuniperUpdater::tr("Reboot device in Peltrax Bootloader Mode");
}
QString prepareStep()
{
    return JuniperUpdater::tr("Preparing device for update...");
}
QString uploadStep()
{
    return JuniperUpdater::tr("Uploading firmware into device...");
}
QString installStep()
{
    return JuniperUpdater::tr("Installing update on device...");
}
QString normalRebootStep()
{
    return JuniperUpdater::tr("Reboot device in Peltrax Juniper Mode");
}
} // namespace

JuniperUpdater::JuniperUpdater() = default;

JuniperUpdater::~JuniperUpdater() = default;

void JuniperUpdater::setDevice(PeltraxDevice *device)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_deviceConnections))
        disconnect(connection);
    m_deviceConnections.clear();

    m_lease = device ? device->lease() : nullptr;
    if (!device)
        return;
    m_deviceConnections << connect(device, &PeltraxDevice::deviceConnected, this,
                                   [this] {
                                       m_deviceReturned = true;
                                       emit resume();
                                   })
                        << connect(device, &PeltraxDevice::deviceReconnectionFailed, this,
                                   [this] {
                                       m_rebootFailed = true;
                                       emit resume();
                                   })
                        // A device object the application forgets will not come back.
                        << connect(device, &QObject::destroyed, this, [this] {
                               m_rebootFailed = true;
                               emit resume();
                           });
}

void JuniperUpdater::setPackage(QFileInfo *package)
{
    m_package = package;
}

void JuniperUpdater::reset()
{
    m_progress = 0;
    QMutexLocker locker(&m_mutex);
    m_cancelRequested = false;
}

void JuniperUpdater::cancel()
{
    QMutexLocker locker(&m_mutex);
    m_cancelRequested = true;
    // The loop is quit on its own thread, the worker.
    if (m_pause)
        QMetaObject::invokeMethod(m_pause, &QEventLoop::quit, Qt::QueuedConnection);
}

bool JuniperUpdater::isCancelRequested() const
{
    QMutexLocker locker(&m_mutex);
    return m_cancelRequested;
}

bool JuniperUpdater::isStopRequested() const
{
    return m_interrupted || (m_cancellable && isCancelRequested());
}

void JuniperUpdater::announce(const QString &step, int progression, bool processCanBeCancelled)
{
    emit progressionReady(step, progression, processCanBeCancelled);
}

QString JuniperUpdater::extractPackage()
{
    const QFileInfo package = m_package ? *m_package : QFileInfo();
    m_unpacked = FirmwarePackage(FirmwarePackage::extractionFolderFor(package));
    return m_unpacked.extract(package);
}

QString JuniperUpdater::validatePackage()
{
    m_imageFile.setFileName(QString());
    const QString error = m_unpacked.validate();
    if (error.isEmpty())
        m_imageFile.setFileName(m_unpacked.imagePath());
    return error;
}

bool JuniperUpdater::write(const QByteArray &report)
{
    const DeviceLease::Hold device(m_lease);
    return device && device->write(report);
}

QByteArray JuniperUpdater::read()
{
    const DeviceLease::Hold device(m_lease);
    if (!device)
        return {};
    const std::unique_ptr<QByteArray> reply(device->read(replyLength, [this] { return isStopRequested(); }));
    return reply ? *reply : QByteArray();
}

// Waits in an event loop of the worker, so that the thread's quit ends the wait as it ends a reboot
// wait; a cancel that counts ends it too, and so does the device's return or going away.
void JuniperUpdater::pause(int milliseconds)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, [&loop] { loop.exit(pauseOver); });
    connect(this, &JuniperUpdater::resume, &loop, [&loop] { loop.exit(pauseOver); });
    {
        QMutexLocker locker(&m_mutex);
        if (m_cancellable) {
            if (m_cancelRequested)
                return;
            m_pause = &loop;
        }
    }
    timer.start(milliseconds);
    const bool over = loop.exec() == pauseOver;
    {
        QMutexLocker locker(&m_mutex);
        m_pause = nullptr;
    }
    m_interrupted = m_interrupted || !over;
}

bool JuniperUpdater::isDeviceGone() const
{
    return !m_lease || m_lease->isRevoked();
}

bool JuniperUpdater::isInBootloader() const
{
    const DeviceLease::Hold device(m_lease);
    return device && device->isOnPeltraxBootloaderMode();
}

QString JuniperUpdater::rebootDevice(RebootMode mode)
{
    quint8 target = RebootReport::NormalFirmware;
    int bootDelay = 0;
    {
        const DeviceLease::Hold device(m_lease);
        if (mode == RebootMode::Bootloader && device)
            target =
                RebootReport::bootloaderTarget(int(device->getDetails()->product()->getCurrentUSBHost()));
        if (device)
            bootDelay = device->expectedBootDelay();
    }

    m_rebootFailed = false;
    m_deviceReturned = false;
    if (!write(RebootReport(target).bytes())) {
        // Never sent: nothing will come back, so nothing keeps the device listed through its
        // departure any more.
        emit rebootCancelled();
        return tr("Reboot device : error when sending command");
    }

    // The device's signals arrive queued on this thread, so a return that happened before exec is
    // still seen here. A quit of this thread ends the wait, and makes a later one return at once.
    QEventLoop loop;
    connect(this, &JuniperUpdater::resume, &loop, &QEventLoop::quit);
    connect(this, &JuniperUpdater::stopped, &loop, &QEventLoop::quit);
    QTimer bound;
    bound.setSingleShot(true);
    connect(&bound, &QTimer::timeout, &loop, [this, &loop] {
        m_rebootFailed = true;
        loop.quit();
    });
    bound.start(m_limits.rebootWaitMs > 0 ? m_limits.rebootWaitMs : bootDelay + m_limits.rebootMarginMs);
    loop.exec();

    if (m_rebootFailed)
        return tr("Reboot device : device did not reboot in time");
    if (mode == RebootMode::Normal && m_deviceReturned && isInBootloader()) {
        // Back, but in the bootloader: the reboot is over all the same, so nothing waits for the
        // device any more.
        emit rebootCancelled();
        return tr("The device restarted in its bootloader: the update was not installed.");
    }
    return {};
}

QString JuniperUpdater::sendSlotCommand(const UpdateReport &command)
{
    // Each report is held together with its reply only: the device is not held across the poll's
    // pauses, so that its owner can take it away in the meantime.
    QByteArray reply;
    {
        const DeviceTransaction transaction(m_lease);
        if (!write(command.bytes()))
            return tr("Error while preparing device - cannot write to device");
        reply = read();
    }
    // A read that a stop ended is no answer of the device.
    if (isStopRequested())
        return {};
    if (reply.size() < 4)
        return tr("Error while preparing device - wrong response from device");
    if (reply[statusIndex] != 0)
        return tr("Error while device preparating - cannot init device slot 1");

    const QDeadlineTimer deadline(m_limits.slotPollTimeoutMs);
    const SlotPollReport poll;
    for (;;) {
        QByteArray state;
        {
            const DeviceTransaction transaction(m_lease);
            int failedWrites = 0;
            while (!write(poll.bytes())) {
                if (isStopRequested())
                    return {};
                if (++failedWrites >= m_limits.slotPollWriteAttempts || deadline.hasExpired() ||
                    isDeviceGone())
                    return tr("Error while preparing device - cannot write to device");
            }
            state = read();
        }
        if (isStopRequested())
            return {};
        if (state.size() < 12)
            return tr("Error while preparing device - wrong response from device");
        const quint32 slotState = bigEndian32(state, 4);
        const quint32 code = bigEndian32(state, 8);
        if (code != 0)
            return tr("Error while preparing device - failed to configure slot device");
        if (slotState == slotReady)
            return {};
        if (deadline.hasExpired())
            return tr("Error while preparing device - failed to configure slot device");
        pause(int(qMin<qint64>(slotPollPauseMs, qMax<qint64>(deadline.remainingTime(), 0))));
        if (isStopRequested())
            return {};
    }
}

QString JuniperUpdater::uploadImage()
{
    if (!m_imageFile.open(QIODevice::ReadOnly))
        return FirmwarePackage::tr(" invalid firmware file - cannot open file");
    const QByteArray image = m_imageFile.readAll();
    m_imageFile.close();
    if (image.size() > UpdateReport::maxImageSize)
        return FirmwarePackage::tr("invalid firmware file - image too large");

    const qint64 length = image.size();
    const qint64 blocks = length / UpdateReport::blockSize + 1;
    const int start = m_progress;
    const QString step = uploadStep();
    const DeviceTransaction transaction(m_lease);

    // The reply to a block is read once the next block is written, so the device always has the
    // next block at hand.
    auto replyError = [this]() -> QString {
        const QByteArray reply = read();
        QString error;
        if (isDeviceGone())
            return tr("error while sending data");
        // A read that a cancel ended is no answer of the device: the loop ends on the cancel.
        if (isStopRequested())
            return error;
        if (reply.size() < 4)
            error = tr("device cannot accept command");
        else if (reply[statusIndex] == 1)
            error = tr("device not responding - busy");
        else if (reply[statusIndex] != 0)
            error = tr("error while sending data");
        if (!error.isEmpty())
            read(); // the answer to the block just written
        return error;
    };

    QString error;
    qint64 count = 0;
    bool cancelled = false;
    for (qint64 i = 0, offset = 0; offset < length; ++i, offset += UpdateReport::blockSize) {
        if (!write(ImageBlockReport(image, offset).bytes())) {
            error = tr("error while sending data");
            break;
        }
        ++count;
        if (i > 0)
            error = replyError();
        cancelled = isCancelRequested();
        if (!error.isEmpty() || cancelled)
            break;
        m_progress = start + int(double(i) / double(blocks) * 60.0);
        announce(step, m_progress, true);
        cancelled = isCancelRequested();
        if (cancelled)
            break;
    }

    if (error.isEmpty() && !cancelled && isDeviceGone())
        error = tr("error while sending data");
    if (error.isEmpty() && !cancelled) {
        if (count > 0) {
            const QByteArray reply = read();
            if (reply.size() < 4 || reply[statusIndex] != 0) {
                qCDebug(lcUpdate) << "error while sending block...";
                if (reply.size() >= 4)
                    read();
            }
        }
        m_progress = start + int(double(count) / double(blocks) * 60.0);
        announce(step, m_progress, true);
    }
    return error;
}

void JuniperUpdater::lastChanceReboot(const QString &title)
{
    emit rebootRequested();
    const QString error = rebootDevice(RebootMode::Normal);
    if (!error.isEmpty())
        emit errorOccurred(title, error);
}

void JuniperUpdater::update()
{
    // The caller resets the updater before it starts the run, so that a cancel that comes before
    // the worker gets here still counts: the run then ends at once.
    m_progress = 0;
    m_cancellable = true;
    m_interrupted = false;
    if (isCancelRequested())
        return;
    const QString cancelTitle = tr("Cancelling Update... Last chance reboot");

    announce(extractionStep(), 0, true);
    if (isCancelRequested())
        return;
    QString error = extractPackage();
    if (isCancelRequested())
        return;
    if (error.isEmpty()) {
        error = validatePackage();
        if (isCancelRequested())
            return;
    }
    if (!error.isEmpty()) {
        emit errorOccurred(extractionStep(), error);
        return;
    }
    m_progress = 5;
    announce(extractionStep(), m_progress, true);
    if (isCancelRequested())
        return;

    if (!isInBootloader()) {
        announce(bootloaderRebootStep(), m_progress, true);
        emit rebootRequested();
        error = rebootDevice(RebootMode::Bootloader);
        if (!error.isEmpty()) {
            emit errorOccurred(bootloaderRebootStep(), error);
            return;
        }
        if (isCancelRequested())
            return lastChanceReboot(cancelTitle);
    }

    m_progress = 10;
    announce(prepareStep(), m_progress, true);
    error = sendSlotCommand(PrepareReport());
    if (!error.isEmpty()) {
        emit errorOccurred(prepareStep(), error);
        return lastChanceReboot(tr("Preparing device for update... Last chance reboot"));
    }
    if (isStopRequested())
        return lastChanceReboot(cancelTitle);

    m_progress = 15;
    announce(prepareStep(), m_progress, true);
    error = uploadImage();
    if (!error.isEmpty()) {
        emit errorOccurred(uploadStep(), error);
        return lastChanceReboot(tr("Uploading firmware into device... Last chance reboot"));
    }
    if (isCancelRequested())
        return lastChanceReboot(cancelTitle);

    m_cancellable = false;
    announce(installStep(), m_progress, false);
    error = sendSlotCommand(InstallReport());
    if (!error.isEmpty()) {
        emit errorOccurred(installStep(), error);
        return lastChanceReboot(tr("Installing update on device... Last chance reboot"));
    }
    // Only the thread's quit (the controller goes away) ends the installation's poll: nothing more
    // is sent to a device that is installing.
    if (isStopRequested())
        return;
    m_progress = 99;
    announce(installStep(), m_progress, false);

    announce(normalRebootStep(), m_progress, false);
    emit rebootRequested();
    error = rebootDevice(RebootMode::Normal);
    if (!error.isEmpty()) {
        emit errorOccurred(normalRebootStep(), error);
        return;
    }
    m_progress = 100;
    announce(normalRebootStep(), m_progress, false);
}
