#include "WriteGeneration.h"

#include <atomic>

namespace Peltrax::Devices {

namespace {
std::atomic<quint64> counter{0};
}

quint64 WriteGeneration::next()
{
    return counter.fetch_add(1, std::memory_order_acq_rel) + 1;
}

quint64 WriteGeneration::current()
{
    return counter.load(std::memory_order_acquire);
}

} // namespace Peltrax::Devices
