#include "SystemSectionController.h"

#include "IUpdater.h"
#include "IUpdaterFactory.h"

#include <QUrl>

using Peltrax::Devices::PeltraxDevice;
using Peltrax::Devices::PeltraxPID;

SystemSectionController::SystemSectionController(QObject *parent) : QObject(parent)
{}

SystemSectionController::~SystemSectionController()
{
    if (m_worker.isRunning()) {
        m_worker.quit();
        m_worker.wait();
    }
    delete m_updater;
}

void SystemSectionController::setDevice(PeltraxDevice *device)
{
    disconnect(m_deviceConnection);
    m_device = device;
    if (device)
        m_deviceConnection = connect(device, &PeltraxDevice::deviceConnected, this,
                                     &SystemSectionController::onDeviceConnected);
}

void SystemSectionController::setUpdaterFactory(IUpdaterFactory *factory)
{
    if (m_updaterFactory != factory)
        m_updaterFactory = factory;
}

void SystemSectionController::selectFile(const QString &path)
{
    m_package = QFileInfo(QUrl(path, QUrl::TolerantMode).toLocalFile());
    if (m_updater)
        m_updater->setPackage(&m_package);
    emit parsedFileNameChanged();
}

void SystemSectionController::updateDevice()
{
    if (m_worker.isRunning() || !m_device)
        return;

    if (!m_updater) {
        if (!m_updaterFactory)
            return;
        m_updater = m_updaterFactory->createUpdater(PeltraxPID(m_device->productID()));
        if (!m_updater)
            return;
        m_updater->setPackage(&m_package);
        connect(m_updater, &IUpdater::progressionReady, this, &SystemSectionController::onProgressionReady);
        connect(m_updater, &IUpdater::errorOccurred, this, &SystemSectionController::onErrorOccurred);
        connect(m_updater, &IUpdater::rebootRequested, this, &SystemSectionController::rebootRequested);
        connect(this, &SystemSectionController::update, m_updater, &IUpdater::update);
        connect(this, &SystemSectionController::cancel, m_updater, &IUpdater::cancel, Qt::DirectConnection);
        m_updater->moveToThread(&m_worker);
    }
    // The worker is stopped here, so the updater can be handed the device of this run: the one it
    // was made with may be gone, or another one may be selected now.
    m_updater->setDevice(m_device);

    m_updateStarted = true;
    m_worker.start();
    emit update();
}

void SystemSectionController::clean()
{
    if (m_updater)
        m_updater->reset();
    m_updateStarted = false;
    m_updateFailed = false;
}

QString SystemSectionController::getRetryPreventingError()
{
    if (m_device && m_device->isConnected())
        return {};
    return tr("Device is not connected.<br/>Please check the device connectivity and retry.");
}

void SystemSectionController::cancelUpdate()
{
    if (m_updater)
        emit cancel();
    if (m_worker.isRunning())
        m_worker.quit();
}

void SystemSectionController::onProgressionReady(const QString &step, int progression,
                                                 bool processCanBeCancelled)
{
    if (progression == 100)
        m_worker.quit();
    emit updateProgressionReady(step, progression, processCanBeCancelled);
}

void SystemSectionController::onErrorOccurred(const QString &title, const QString &message)
{
    m_updateFailed = true;
    m_worker.quit();
    emit errorOccurred(title, message);
}

void SystemSectionController::onDeviceConnected()
{
    if (m_updateStarted && m_updateFailed) {
        m_updateStarted = false;
        m_updateFailed = false;
        emit updateShouldBeRestarted();
    }
}
