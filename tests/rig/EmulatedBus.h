#pragma once

#include "EmulatedHidDevice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

namespace KelvaraRig {

// The emulated HID bus behind the substitute hidapi (library kelvara_hidapi, which exports the hid_*
// functions Corvane calls: hid_init, hid_exit, hid_enumerate, hid_free_enumeration, hid_open,
// hid_open_path, hid_close, hid_write, hid_read, hid_read_timeout, hid_set_nonblocking,
// hid_get_input_report, hid_get_feature_report, hid_send_feature_report, the string functions and
// hid_error), with hidraw's semantics: interrupt reads deliver the report without its ID byte, an
// input report keeps byte 0 as the ID and counts it.
//
// Linking: a test links KelvaraRig (which carries kelvara_hidapi as a PUBLIC dependency) or
// kelvara_hidapi itself, listed before Corvane. The real hidapi is only a private dependency of
// Corvane, so it is loaded one level further down; the dynamic linker binds Corvane's hid_* calls to
// the first definition in load order, the substitute. Every test that uses the bus references this
// library, so no --as-needed link drops it. tst_rig checks that a path the bus does not know reaches
// the substitute (and nothing is opened).
//
// Devices are keyed by HID path and can be added and removed at any time, from any thread.
class EmulatedBus
{
public:
    static EmulatedBus &instance();

    std::shared_ptr<EmulatedHidDevice> plug(const HidIdentity &identity,
                                            std::shared_ptr<DevicePersonality> personality);
    // Plugs an existing device (again) under its identity's path.
    void plug(const std::shared_ptr<EmulatedHidDevice> &device);
    void unplug(const QString &path);
    void clear();
    std::shared_ptr<EmulatedHidDevice> find(const QString &path) const;
    QList<std::shared_ptr<EmulatedHidDevice>> devices() const;

    // Paths that hid_open_path was asked for and the bus did not know.
    QStringList unknownOpenAttempts() const;
    void recordUnknownOpen(const QString &path);
    // hid_* functions called with a null device handle, which the real hidapi dereferences: a
    // test that passes here would crash there.
    QStringList nullHandleCalls() const;
    void recordNullHandleCall(const QString &function);

private:
    EmulatedBus() = default;

    mutable std::mutex m_mutex;
    QList<std::shared_ptr<EmulatedHidDevice>> m_devices;
    QStringList m_unknownOpens;
    QStringList m_nullHandleCalls;
};

} // namespace KelvaraRig
