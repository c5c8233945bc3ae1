#pragma once

#include "IUpdater.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QThread>

// Runs an updater on a worker thread the way the system section controller does: the worker is told
// to quit on an error and at 100, and the updater's signals are collected on the test's thread.
class UpdateRun : public QObject
{
    Q_OBJECT

public:
    explicit UpdateRun(IUpdater *updater);
    ~UpdateRun() override;

    // Resets the updater, starts update and waits until the worker has finished; false on time-out.
    bool run(int timeoutMs = 30000);
    // As the controller's cancel: sets the cancel request, then quits the worker. Any thread.
    void cancel();
    // Quits and joins the worker; the updater may then be deleted.
    void stop();

    QThread worker;
    IUpdater *updater;
    // "step|progression|cancellable" per announcement.
    QStringList progress;
    // "title|message" per error.
    QStringList errors;
    int reboots = 0;
};
