/*
 * Gives the abstract personality base its out-of-line virtual destructor.
 */
#include "DevicePersonality.h"

namespace KelvaraRig {

DevicePersonality::~DevicePersonality() = default;

} // namespace KelvaraRig
