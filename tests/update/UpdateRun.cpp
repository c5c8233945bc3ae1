/*
 * Drives one updater on a private worker thread and records its signals on the thread that owns
 * the run. run() resets the updater, starts the worker, queues update() onto it and waits for the
 * thread to finish. The connected lambdas fill progress, errors and reboots, and they quit the
 * worker on an error or at 100.
 */
#include "UpdateRun.h"

#include "HappensBefore.h"
#include "QueuedCall.h"

#include <QCoreApplication>
#include <QTest>

using Kelvara::Platform::HappensBefore;

UpdateRun::UpdateRun(IUpdater *updater) : updater(updater)
{
    updater->moveToThread(&worker);
    // The run's end as isFinished() and wait() see it, told to the race checker.
    connect(
        &worker, &QThread::finished, this, [this] { HappensBefore::release(&worker); }, Qt::DirectConnection);
    connect(updater, &IUpdater::progressionReady, this,
            [this](const QString &step, int value, bool cancellable) {
                progress << QStringLiteral("%1|%2|%3").arg(step).arg(value).arg(cancellable);
                if (value == 100)
                    worker.quit();
            });
    connect(updater, &IUpdater::errorOccurred, this, [this](const QString &title, const QString &message) {
        errors << title + QLatin1Char('|') + message;
        worker.quit();
    });
    connect(updater, &IUpdater::rebootRequested, this, [this] { ++reboots; });
}

UpdateRun::~UpdateRun()
{
    stop();
}

void UpdateRun::stop()
{
    worker.quit();
    worker.wait();
    HappensBefore::acquire(&worker);
}

bool UpdateRun::run(int timeoutMs)
{
    progress.clear();
    errors.clear();
    reboots = 0;
    updater->reset();
    worker.start();
    // The call is queued to the updater's thread, and the worker quits itself once update()
    // returns even if neither 100 nor an error came.
    QMetaObject::invokeMethod(updater, Kelvara::Platform::QueuedCall([this] {
                                  updater->update();
                                  worker.quit();
                              }));
    // qWaitFor keeps processing this thread's events while it waits, which delivers the queued
    // lambdas.
    const bool finished = QTest::qWaitFor([this] { return worker.isFinished(); }, timeoutMs);
    HappensBefore::acquire(&worker);
    // Signals emitted just before the finish are delivered here, before run returns.
    QCoreApplication::processEvents();
    return finished;
}

void UpdateRun::cancel()
{
    updater->cancel();
    worker.quit();
}
