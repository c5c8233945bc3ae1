#pragma once

#include <QtGlobal>

// The maker's USB identity, as every library that finds or opens its devices uses it. The udev rule
// (platform/udev) names the same vendor ID.
namespace Kelvara::DeviceLogic {

constexpr quint16 PELTRAX_VENDOR_ID = 0x2F8A;
// The room switcher, and the maker's own bootloader, which every model reboots into under its
// serial number.
constexpr quint16 PELTRAX_JUNIPER_PRODUCT_ID = 0x21;
constexpr quint16 PELTRAX_BOOTLOADER_PRODUCT_ID = 0xFE;
// The vendor-defined HID usage pages of the maker's devices: general, and the room switcher's.
constexpr quint16 PELTRAX_GENERAL_USAGE_PAGE = 0xFFA0;
constexpr quint16 PELTRAX_JUNIPER_USAGE_PAGE = 0xFFFF;

} // namespace Kelvara::DeviceLogic
