#pragma once

#include <QObject>

namespace Kelvara::Testbed {

// The base of a test class whose tests plug devices into the testbed and onto the rig: it skips them
// all outside umockdev-wrapper and empties the rig's bus after each one.
class RigTestbedSuite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
};

} // namespace Kelvara::Testbed
