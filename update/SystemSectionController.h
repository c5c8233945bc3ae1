#pragma once

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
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
    // Empty once another device is selected: a package is chosen for one device.
    QString parsedSelectedFileName() const;
    IUpdaterFactory *updaterFactory() const { return m_updaterFactory; }
    void setUpdaterFactory(IUpdaterFactory *factory);

    Q_INVOKABLE void selectFile(const QString &path);
    // A run that the user starts (Upload, Retry): its failure may be answered by one automatic
    // restart. Whether a run started: not while the previous one is still finishing, nor without a
    // device or an updater for it (getRetryPreventingError then tells why).
    Q_INVOKABLE bool updateDevice();
    // Retry after a failure: a run as updateDevice starts it, for the device of the attempt alone.
    // Once another device is selected, or the attempt was ended by clean, it starts nothing.
    Q_INVOKABLE bool retryUpdate();
    // The automatic restart that updateShouldBeRestarted asks for: a run as retryUpdate starts it,
    // whose own failure restarts nothing, so that a device that fails the same way every time is
    // restarted once per user action.
    Q_INVOKABLE bool restartUpdate();
    // Ends the attempt: no restart is asked for any more, and a run still under way stops waiting
    // for the device and reports no further error.
    Q_INVOKABLE void clean();
    Q_INVOKABLE QString getRetryPreventingError();
    // The title and message of an update whose device has left during its run or before its
    // failure was answered; empty otherwise. The window asks it too, since a departure that empties
    // the list takes the page away before the selection changes.
    Q_INVOKABLE QStringList lostAttempt() const;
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
    // Another device was selected: the package, the failed run's Retry and its restart were the
    // previous device's, and are gone; a run under way stops and tells nothing more but its end.
    void attemptEnded();
    // After attemptEnded: the update's device left, during its run or before its failure was
    // answered. The error says so, and stays after later selections: nothing else will.
    void attemptLost(const QString &title, const QString &message);
    // The run is over: ok after progress 100, false after an error or a cancel.
    void finished(bool ok);

private:
    void onProgressionReady(const QString &step, int progression, bool processCanBeCancelled);
    void onErrorOccurred(const QString &title, const QString &message);
    void onDeviceConnected();
    void onWorkerFinished();
    bool startRun(bool restartAllowed);
    void endAttempt();
    bool attemptIsSelected() const;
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
    // The device that the user's Upload was for; Retry and the automatic restart go to it alone.
    QPointer<Peltrax::Devices::PeltraxDevice> m_attemptDevice;
    // From Upload until clean or another selection ends the attempt.
    bool m_attempting = false;
    // Another selection ended the attempt: Retry is refused until the next Upload.
    bool m_attemptEnded = false;
    // Another device was selected during a run: the package goes once the worker lets go of it.
    bool m_packageDropped = false;
};
