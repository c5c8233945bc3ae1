#include "UpdateRun.h"

#include <QCoreApplication>
#include <QTest>

UpdateRun::UpdateRun(IUpdater *updater) : updater(updater)
{
    updater->moveToThread(&worker);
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
    worker.quit();
    worker.wait();
}

bool UpdateRun::run(int timeoutMs)
{
    progress.clear();
    errors.clear();
    reboots = 0;
    worker.start();
    QMetaObject::invokeMethod(updater, [this] {
        updater->update();
        worker.quit();
    });
    const bool finished = QTest::qWaitFor([this] { return worker.isFinished(); }, timeoutMs);
    QCoreApplication::processEvents();
    return finished;
}

void UpdateRun::cancel()
{
    updater->cancel();
    worker.quit();
}
