#pragma once

#include <libudev.h>
#include <memory>

namespace Kelvara::Platform {

// Owning handles of libudev objects: each releases its reference when it goes.
struct UdevRelease
{
    void operator()(udev *p) const { udev_unref(p); }
    void operator()(udev_device *p) const { udev_device_unref(p); }
    void operator()(udev_enumerate *p) const { udev_enumerate_unref(p); }
    void operator()(udev_monitor *p) const { udev_monitor_unref(p); }
};

template<typename T> using UdevHandle = std::unique_ptr<T, UdevRelease>;

} // namespace Kelvara::Platform
