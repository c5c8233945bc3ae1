#include "SystemSectionController.h"

#include "HappensBefore.h"
#include "IUpdater.h"
#include "IUpdaterFactory.h"
#include "ThreadName.h"

#include <QUrl>

#include <memory>

using Peltrax::Devices::PeltraxDevice;
using Peltrax::Devices::PeltraxPID;

using Kelvara::Platform::HappensBefore;
using Kelvara::Platform::ThreadName;

SystemSectionController::SystemSectionController(QObject *parent) : QObject(parent)
{
    // On the worker, before the queued onWorkerFinished is posted: what the run did comes before
    // the end that wait() and onWorkerFinished see.
    connect(
        &m_worker, &QThread::finished, this, [this] { HappensBefore::release(&m_worker); },
        Qt::DirectConnection);
    connect(&m_worker, &QThread::finished, this, &SystemSectionController::onWorkerFinished);
}

SystemSectionController::~SystemSectionController()
{
    if (m_worker.isRunning()) {
        // The cancel ends every wait of the run at once (the installation, which no cancel stops,
        // only once the worker is told to quit), and the quit ends the reboot back into the normal
        // firmware: closing the page waits at most for the exchange in flight.
        if (m_updater)
            emit cancel();
        m_worker.quit();
        m_worker.wait();
    }
    HappensBefore::acquire(&m_worker);
    delete m_updater;
}

void SystemSectionController::setDevice(PeltraxDevice *device)
{
    // What the user began for one device is that device's own: another selection ends it. An
    // update whose device has left, during its run or before the user answered its failure, says
    // so, whichever of its failure and the departure came first; only a selection the user made
    // ends it silently.
    if (device != m_device.data()) {
        const QStringList lost = lostAttempt();
        endAttempt();
        if (!lost.isEmpty())
            emit attemptLost(lost.at(0), lost.at(1));
    }
    disconnect(m_deviceConnection);
    m_device = device;
    if (device)
        m_deviceConnection = connect(device, &PeltraxDevice::deviceConnected, this,
                                     &SystemSectionController::onDeviceConnected);
    // A run keeps its device until it ends; an idle updater follows the selection at once, so it
    // never holds a device that is gone.
    if (m_updater && !m_running)
        m_updater->setDevice(device);
}

QStringList SystemSectionController::lostAttempt() const
{
    const bool left = m_device && !m_device->isConnected() &&
                      (m_running ? !m_givenUp && !m_completed : m_updateStarted && m_updateFailed);
    if (!left)
        return {};
    return {tr("Device disconnected"), tr("The device was disconnected: the update was not installed.")};
}

void SystemSectionController::setUpdaterFactory(IUpdaterFactory *factory)
{
    if (m_updaterFactory != factory)
        m_updaterFactory = factory;
}

void SystemSectionController::selectFile(const QString &path)
{
    m_package = QFileInfo(QUrl(path, QUrl::TolerantMode).toLocalFile());
    m_packageDropped = false;
    if (m_updater)
        m_updater->setPackage(&m_package);
    emit parsedFileNameChanged();
}

QString SystemSectionController::parsedSelectedFileName() const
{
    return m_packageDropped ? QString() : m_package.fileName();
}

void SystemSectionController::endAttempt()
{
    const bool hadPackage = !parsedSelectedFileName().isEmpty();
    if (m_running) {
        // The run goes on for its own device alone, to its end, and tells nothing more; the
        // worker reads the package until then.
        if (m_updater)
            emit cancel();
        m_givenUp = true;
        m_worker.quit();
        m_packageDropped = true;
    } else {
        m_package = QFileInfo();
    }
    m_attemptEnded = m_attemptEnded || m_attempting;
    m_attempting = false;
    m_updateStarted = false;
    m_updateFailed = false;
    m_restartPending = false;
    m_restartAllowed = false;
    if (hadPackage)
        emit parsedFileNameChanged();
    emit attemptEnded();
}

bool SystemSectionController::attemptIsSelected() const
{
    return m_attempting && m_attemptDevice && m_attemptDevice == m_device;
}

bool SystemSectionController::retryUpdate()
{
    return attemptIsSelected() && startRun(true);
}

bool SystemSectionController::updateDevice()
{
    m_attemptDevice = m_device;
    m_attempting = true;
    m_attemptEnded = false;
    return startRun(true);
}

bool SystemSectionController::restartUpdate()
{
    return attemptIsSelected() && startRun(false);
}

bool SystemSectionController::startRun(bool restartAllowed)
{
    if (m_running || m_worker.isRunning() || !m_device)
        return false;

    if (!m_updater) {
        if (!m_updaterFactory)
            return false;
        m_updater = m_updaterFactory->createUpdater(PeltraxPID(m_device->productID()));
        if (!m_updater)
            return false;
        m_updater->setPackage(&m_package);
        connect(m_updater, &IUpdater::progressionReady, this, &SystemSectionController::onProgressionReady);
        connect(m_updater, &IUpdater::errorOccurred, this, &SystemSectionController::onErrorOccurred);
        // A run given up tells nothing more: a reboot it still asks for is not the selection's.
        connect(m_updater, &IUpdater::rebootRequested, this, [this] {
            if (!m_givenUp)
                emit rebootRequested();
        });
        connect(m_updater, &IUpdater::rebootCancelled, this, [this] {
            if (m_givenUp)
                return;
            emit cancelReboot();
            // A departure while the reboot was announced was taken for the reboot's: with the
            // reboot off, the device is known to have left. Said before the attempt ends, so that
            // its error stays until the user closes it.
            const QStringList lost = lostAttempt();
            if (!lost.isEmpty()) {
                emit attemptLost(lost.at(0), lost.at(1));
                endAttempt();
            }
        });
        // The worker ends with the run, whichever way the run ends.
        connect(this, &SystemSectionController::update, m_updater, [updater = m_updater] {
            updater->update();
            QThread::currentThread()->quit();
        });
        connect(this, &SystemSectionController::cancel, m_updater, &IUpdater::cancel, Qt::DirectConnection);
        m_updater->moveToThread(&m_worker);
    }
    // The worker is stopped here, so the updater can be handed the device of this run: the one it
    // was made with may be gone, or another one may be selected now. It starts the run clean, and a
    // cancel from here on is kept for the run.
    m_updater->setDevice(m_device);
    m_updater->reset();

    // The flags belong to this run: an earlier run's failure or awaited return is forgotten.
    m_updateStarted = true;
    m_updateFailed = false;
    m_restartPending = false;
    m_restartAllowed = restartAllowed;
    m_givenUp = false;
    m_running = true;
    m_completed = false;
    // Qt names the thread after its object when it starts: after the device this run updates.
    m_worker.setObjectName(QString::fromLatin1(ThreadName::forDevice("update ", m_device->uniqueID())));
    m_worker.start();
    emit update();
    return true;
}

void SystemSectionController::clean()
{
    // During a run the worker owns the updater's state; updateDevice resets it before the next run.
    if (m_updater && !m_running)
        m_updater->reset();
    if (m_running) {
        // Given up while the run still awaits the device (a last chance reboot after an error):
        // nobody waits for the device any more, and its end tells the user nothing new.
        m_givenUp = true;
        m_worker.quit();
    }
    // An attempt that another selection ended stays refused for Retry until the next Upload.
    m_attempting = false;
    m_updateStarted = false;
    m_updateFailed = false;
    m_restartPending = false;
    m_restartAllowed = false;
}

QString SystemSectionController::getRetryPreventingError()
{
    if (!m_device || !m_device->isConnected())
        return tr("Device is not connected.<br/>Please check the device connectivity and retry.");
    if (m_attemptEnded)
        return tr("The update was begun for another device.");
    if (m_running)
        return tr("The previous update attempt is still finishing.<br/>Please retry in a moment.");
    if (!hasUpdaterFor(m_device))
        return tr("This device cannot be updated with a firmware package.");
    return {};
}

bool SystemSectionController::hasUpdaterFor(PeltraxDevice *device) const
{
    if (m_updater)
        return true;
    if (!m_updaterFactory || !device)
        return false;
    const std::unique_ptr<IUpdater> probe(m_updaterFactory->createUpdater(PeltraxPID(device->productID())));
    return probe != nullptr;
}

void SystemSectionController::cancelUpdate()
{
    // The worker is not told to quit: the reboot back into the normal firmware that follows a
    // cancel is awaited, so that the run's end tells whether the device came back.
    if (m_updater)
        emit cancel();
}

void SystemSectionController::onProgressionReady(const QString &step, int progression,
                                                 bool processCanBeCancelled)
{
    if (progression == 100) {
        m_completed = true;
        m_worker.quit();
    }
    emit updateProgressionReady(step, progression, processCanBeCancelled);
}

void SystemSectionController::onErrorOccurred(const QString &title, const QString &message)
{
    if (m_givenUp)
        return;
    // The worker is not told to quit: the run goes on to its last chance reboot and awaits its end
    // (bounded), so that the run's end tells how the device came back.
    m_updateFailed = true;
    emit errorOccurred(title, message);
}

void SystemSectionController::onDeviceConnected()
{
    // The restart acts only between runs: a return during a run belongs to it (its own reboots), or,
    // once it has failed, is the return that its end then answers.
    if (m_running) {
        if (m_updateFailed)
            m_restartPending = true;
        return;
    }
    restartIfFailed();
}

void SystemSectionController::restartIfFailed()
{
    m_restartPending = false;
    if (m_updateStarted && m_updateFailed && m_restartAllowed) {
        m_updateStarted = false;
        m_updateFailed = false;
        m_restartAllowed = false;
        emit updateShouldBeRestarted();
    }
}

void SystemSectionController::onWorkerFinished()
{
    HappensBefore::acquire(&m_worker);
    if (!m_running)
        return;
    m_running = false;
    // The selection may have changed during the run.
    if (m_updater)
        m_updater->setDevice(m_device);
    if (m_packageDropped) {
        m_package = QFileInfo();
        m_packageDropped = false;
    }
    emit finished(m_completed);
    if (m_restartPending)
        restartIfFailed();
}
