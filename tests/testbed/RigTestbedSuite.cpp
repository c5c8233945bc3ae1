/*
 * initTestCase skips the whole class unless LD_PRELOAD names umockdev, and cleanup empties the
 * emulated bus so no device outlives its test.
 */
#include "RigTestbedSuite.h"

#include "EmulatedBus.h"
#include "UsbTestbed.h"

#include <QTest>

namespace Kelvara::Testbed {

void RigTestbedSuite::initTestCase()
{
    if (!UsbTestbed::isAvailable())
        QSKIP("needs umockdev-wrapper");
}

void RigTestbedSuite::cleanup()
{
    KelvaraRig::EmulatedBus::instance().clear();
}

} // namespace Kelvara::Testbed
