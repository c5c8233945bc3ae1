#pragma once

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include "IUpdaterFactory.h"
#include "PeltraxDevice.h"

class IUpdater;

// The core side of the firmware update driven by the system page: it holds the chosen package, runs
// the device's updater on a worker thread of its own and relays its progress and errors. Every run
// that updateDevice starts ends with one finished signal, after everything else the run reported.
class SystemSectionController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Peltrax::Devices::PeltraxDevice *device READ device WRITE setDevice)
    Q_PROPERTY(QString parsedSelectedFileName READ parsedSelectedFileName NOTIFY parsedFileNameChanged)
    Q_PROPERTY(IUpdaterFactory *updater READ updaterFactory WRITE setUpdaterFactory)

public:
    explicit SystemSectionController(QObject *parent = nullptr);
    ~SystemSectionController() override;

    Peltrax::Devices::PeltraxDevice *device() const { return m_device; }
    void setDevice(Peltrax::Devices::PeltraxDevice *device);
    QString parsedSelectedFileName() const { return m_package.fileName(); }
    IUpdaterFactory *updaterFactory() const { return m_updaterFactory; }
    void setUpdaterFactory(IUpdaterFactory *factory);

    Q_INVOKABLE void selectFile(const QString &path);
    // A run that the user starts (Upload, Retry): its failure may be answered by one automatic
    // restart. Whether a run started: not while the previous one is still finishing, nor without a
    // device or an updater for it (getRetryPreventingError then tells why).
    Q_INVOKABLE bool updateDevice();
    // The automatic restart that updateShouldBeRestarted asks for: a run as updateDevice starts it,
    // whose own failure restarts nothing, so that a device that fails the same way every time is
    // restarted once per user action.
    Q_INVOKABLE bool restartUpdate();
    // Ends the attempt: no restart is asked for any more, and a run still under way stops waiting
    // for the device and reports no further error.
    Q_INVOKABLE void clean();
    Q_INVOKABLE QString getRetryPreventingError();
    // The updater stops at its next check; after the first reboot it brings the device back to its
    // normal firmware, and the run ends once the device is back or its return has failed.
    Q_INVOKABLE void cancelUpdate();

signals:
    void parsedFileNameChanged();
    void updateProgressionReady(const QString &step, int progression, bool processCanBeCancelled);
    void update();
    void errorOccurred(const QString &title, const QString &message);
    void rebootRequested();
    // A reboot that rebootRequested announced is over without the device's return to its normal
    // firmware.
    void cancelReboot();
    void cancel();
    void updateShouldBeRestarted();
    // The run is over: ok after progress 100, false after an error or a cancel.
    void finished(bool ok);

private:
    void onProgressionReady(const QString &step, int progression, bool processCanBeCancelled);
    void onErrorOccurred(const QString &title, const QString &message);
    void onDeviceConnected();
    void onWorkerFinished();
    bool startRun(bool restartAllowed);
    void restartIfFailed();
    bool hasUpdaterFor(Peltrax::Devices::PeltraxDevice *device) const;

    QPointer<Peltrax::Devices::PeltraxDevice> m_device;
    QPointer<IUpdaterFactory> m_updaterFactory;
    IUpdater *m_updater = nullptr;
    QFileInfo m_package;
    QThread m_worker;
    bool m_updateStarted = false;
    bool m_updateFailed = false;
    // From the start of a run until its finished signal.
    bool m_running = false;
    bool m_completed = false;
    // The device came back after the running run had failed; answered once that run has ended.
    bool m_restartPending = false;
    // The run's failure may be answered by an automatic restart: the user started the run.
    bool m_restartAllowed = false;
    // The attempt was ended by clean while its run was still under way.
    bool m_givenUp = false;
    QMetaObject::Connection m_deviceConnection;
};
