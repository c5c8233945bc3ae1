// The hid_* functions of hidapi over the emulated bus (see EmulatedBus.h for how tests link it).

#include "EmulatedBus.h"

#include <hidapi.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

using KelvaraRig::EmulatedBus;
using KelvaraRig::EmulatedHidDevice;

// The handle behind hid_device: the shared pointer keeps the emulated device alive, and the
// generation returned by open is passed back on every write, read, input-report and close call.
struct hid_device_
{
    std::shared_ptr<EmulatedHidDevice> device;
    quint64 generation = 0;
    // Set by hid_set_nonblocking; when true every read uses a 0 ms timeout whatever the caller
    // asked.
    bool nonBlocking = false;
    // The text hid_error returns; fail sets it and nothing clears it, so it shows the latest
    // failure on this handle.
    std::wstring lastError;
    // What hid_get_device_info gave, owned by the handle as in hidapi.
    hid_device_info *info = nullptr;
};

namespace {

int copyString(const QString &text, wchar_t *target, size_t maxLength)
{
    // A null buffer or zero size returns -1 without writing; otherwise the text is cut to
    // maxLength - 1 characters and terminated, e.g. "JU0070" into 4 slots gives "JU0".
    if (target == nullptr || maxLength == 0) {
        return -1;
    }
    const std::wstring wide = text.toStdWString();
    const size_t count = std::min(wide.size(), maxLength - 1);
    std::wmemcpy(target, wide.data(), count);
    target[count] = L'\0';
    return 0;
}

wchar_t *duplicate(const QString &text)
{
    const std::wstring wide = text.toStdWString();
    // calloc zeroes the buffer, so the extra slot is the terminator; the copy is released with
    // free by hid_free_enumeration.
    auto *copy = static_cast<wchar_t *>(std::calloc(wide.size() + 1, sizeof(wchar_t)));
    std::wmemcpy(copy, wide.data(), wide.size());
    return copy;
}

// A new entry of an enumeration list, as hid_free_enumeration frees it.
hid_device_info *newInfo(const KelvaraRig::HidIdentity &identity)
{
    auto *info = static_cast<hid_device_info *>(std::calloc(1, sizeof(hid_device_info)));
    // Everything is allocated with strdup or calloc because hid_free_enumeration releases it with
    // free; fields not set here, next included, stay zero from calloc.
    info->path = strdup(identity.path.toLocal8Bit().constData());
    info->vendor_id = identity.vendorId;
    info->product_id = identity.productId;
    info->serial_number = duplicate(identity.serialNumber);
    info->manufacturer_string = duplicate(identity.manufacturer);
    info->product_string = duplicate(identity.product);
    info->interface_number = identity.interfaceNumber;
    return info;
}

hid_device *openDevice(const std::shared_ptr<EmulatedHidDevice> &device)
{
    quint64 generation = 0;
    // A null device or one whose open fails gives nullptr, and no handle is allocated.
    if (!device || !device->open(&generation)) {
        return nullptr;
    }
    auto *handle = new hid_device_;
    handle->device = device;
    handle->generation = generation;
    return handle;
}

// True (and recorded) for a null handle, on which the real hidapi crashes.
bool isNull(hid_device *handle, const char *function)
{
    if (handle != nullptr) {
        return false;
    }
    // The bus records the function's name so a test can check that no caller used a null handle.
    EmulatedBus::instance().recordNullHandleCall(QString::fromLatin1(function));
    return true;
}

int fail(hid_device *handle, const wchar_t *message)
{
    if (handle != nullptr) {
        // With a null handle there is nowhere to store the message, so only -1 is returned.
        handle->lastError = message;
    }
    return -1;
}

} // namespace

extern "C" {

int HID_API_EXPORT hid_init(void)
{
    // There is no global state to set up or tear down, so init and exit both succeed.
    return 0;
}

int HID_API_EXPORT hid_exit(void)
{
    return 0;
}

struct hid_device_info HID_API_EXPORT *hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    hid_device_info *first = nullptr;
    // next always points at the slot to fill, first and then the previous entry's next, so entries
    // keep the bus's order; a vendor or product id of 0 matches any, and no match returns nullptr.
    hid_device_info **next = &first;
    for (const auto &device : EmulatedBus::instance().devices()) {
        const auto identity = device->identity();
        if ((vendor_id != 0 && identity.vendorId != vendor_id) ||
            (product_id != 0 && identity.productId != product_id)) {
            continue;
        }
        hid_device_info *info = newInfo(identity);
        *next = info;
        next = &info->next;
    }
    return first;
}

void HID_API_EXPORT hid_free_enumeration(struct hid_device_info *devs)
{
    while (devs != nullptr) {
        hid_device_info *next = devs->next;
        std::free(devs->path);
        std::free(devs->serial_number);
        std::free(devs->manufacturer_string);
        std::free(devs->product_string);
        std::free(devs);
        devs = next;
    }
}

HID_API_EXPORT hid_device *hid_open(unsigned short vendor_id, unsigned short product_id,
                                    const wchar_t *serial_number)
{
    for (const auto &device : EmulatedBus::instance().devices()) {
        const auto identity = device->identity();
        if (identity.vendorId == vendor_id && identity.productId == product_id &&
            (serial_number == nullptr || identity.serialNumber == QString::fromWCharArray(serial_number))) {
            return openDevice(device);
        }
    }
    return nullptr;
}

HID_API_EXPORT hid_device *hid_open_path(const char *path)
{
    if (path == nullptr) {
        return nullptr;
    }
    const QString name = QString::fromLocal8Bit(path);
    auto device = EmulatedBus::instance().find(name);
    if (!device) {
        // The unknown path is recorded on the bus before failing, so tests can see opens of paths
        // that were never plugged.
        EmulatedBus::instance().recordUnknownOpen(name);
        return nullptr;
    }
    return openDevice(device);
}

int HID_API_EXPORT hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    // A null handle is recorded by isNull and still fails; a null buffer or zero length is refused
    // before reaching the device.
    if (isNull(dev, __func__) || data == nullptr || length == 0) {
        return fail(dev, L"invalid argument");
    }
    const int written = dev->device->write(dev->generation, data, length);
    // A negative count from the device is reported as a disconnect; otherwise the device's count
    // is returned unchanged.
    return written < 0 ? fail(dev, L"device disconnected") : written;
}

int HID_API_EXPORT hid_read_timeout(hid_device *dev, unsigned char *data, size_t length, int milliseconds)
{
    if (isNull(dev, __func__) || data == nullptr) {
        return fail(dev, L"invalid argument");
    }
    const int read =
        dev->device->readInterrupt(dev->generation, data, length, dev->nonBlocking ? 0 : milliseconds);
    return read < 0 ? fail(dev, L"device disconnected") : read;
}

int HID_API_EXPORT hid_read(hid_device *dev, unsigned char *data, size_t length)
{
    // -1 asks for a wait without limit when blocking; a null handle is passed on so
    // hid_read_timeout records and fails it.
    return hid_read_timeout(dev, data, length, dev != nullptr && dev->nonBlocking ? 0 : -1);
}

int HID_API_EXPORT hid_set_nonblocking(hid_device *dev, int nonblock)
{
    if (isNull(dev, __func__)) {
        return -1;
    }
    dev->nonBlocking = nonblock != 0;
    return 0;
}

int HID_API_EXPORT hid_get_input_report(hid_device *dev, unsigned char *data, size_t length)
{
    if (isNull(dev, __func__) || data == nullptr) {
        return fail(dev, L"invalid argument");
    }
    const int read = dev->device->getInputReport(dev->generation, data, length);
    return read < 0 ? fail(dev, L"no input report") : read;
}

int HID_API_EXPORT hid_send_feature_report(hid_device *dev, const unsigned char *, size_t)
{
    // Feature reports always fail with -1 and an error message on the handle.
    return fail(dev, L"feature reports are not emulated");
}

int HID_API_EXPORT hid_get_feature_report(hid_device *dev, unsigned char *, size_t)
{
    return fail(dev, L"feature reports are not emulated");
}

void HID_API_EXPORT hid_close(hid_device *dev)
{
    if (dev == nullptr) {
        return;
    }
    // Closes with the handle's own generation, then frees any info from hid_get_device_info as a
    // one-entry enumeration list (a no-op when none was made) before deleting the handle.
    dev->device->close(dev->generation);
    hid_free_enumeration(dev->info);
    delete dev;
}

int HID_API_EXPORT hid_get_manufacturer_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    // These strings fail once the device is unplugged, although the handle still holds it.
    if (isNull(dev, __func__) || !dev->device->isPlugged()) {
        return fail(dev, L"device disconnected");
    }
    return copyString(dev->device->identity().manufacturer, string, maxlen);
}

int HID_API_EXPORT hid_get_product_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    if (isNull(dev, __func__) || !dev->device->isPlugged()) {
        return fail(dev, L"device disconnected");
    }
    return copyString(dev->device->identity().product, string, maxlen);
}

int HID_API_EXPORT hid_get_serial_number_string(hid_device *dev, wchar_t *string, size_t maxlen)
{
    if (isNull(dev, __func__) || !dev->device->isPlugged()) {
        return fail(dev, L"device disconnected");
    }
    return copyString(dev->device->identity().serialNumber, string, maxlen);
}

HID_API_EXPORT struct hid_device_info *hid_get_device_info(hid_device *dev)
{
    if (isNull(dev, __func__) || !dev->device->isPlugged()) {
        fail(dev, L"device disconnected");
        return nullptr;
    }
    // Built once per handle and returned again on later calls; hid_close frees it.
    if (dev->info == nullptr) {
        dev->info = newInfo(dev->device->identity());
    }
    return dev->info;
}

int HID_API_EXPORT hid_get_indexed_string(hid_device *dev, int, wchar_t *, size_t)
{
    return fail(dev, L"indexed strings are not emulated");
}

HID_API_EXPORT const wchar_t *hid_error(hid_device *dev)
{
    if (dev == nullptr) {
        return L"no device";
    }
    // nullptr when no call on this handle has failed yet.
    return dev->lastError.empty() ? nullptr : dev->lastError.c_str();
}

} // extern "C"
