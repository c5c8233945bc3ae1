#include "DeviceMatching.h"

#include "CommonLogging.h"
#include "DeviceIdentity.h"
#include "DeviceLogName.h"

#include <QtDebug>

#include <functional>

namespace Kelvara::DeviceLogic::DeviceMatching {

namespace {

using Predicate = std::function<bool(const KnownDevice &)>;

// The device whose identity is the reported serial number, else the one whose identity is the
// reported location path, else the first for which pred holds (none without pred); only ever one
// that the message can name, since a serial number, a port and a node can all come back with
// another device. A chip vendor's bootloader is that vendor's device on a port: by its identity it
// names only a device of that vendor (a room switcher never enters another vendor's bootloader).
std::optional<qsizetype> find(const QList<KnownDevice> &known, const ReportedDevice &device,
                              const Predicate &pred)
{
    const auto mayBe = [&](const KnownDevice &candidate) {
        return DeviceIdentity::mayBe(candidate.productID, device.productID, device.isOnBootloaderMode);
    };
    const auto isNamedBy = [&](const KnownDevice &candidate, const QString &identity) {
        return candidate.uniqueID == identity && mayBe(candidate) &&
               (!device.isOnBootloaderMode || candidate.vendorID == device.vendorID);
    };
    for (const QString &identity : {device.serialNumber, device.hardwareLocationPath}) {
        if (identity.isEmpty())
            continue;
        for (qsizetype i = 0; i < known.size(); ++i) {
            if (isNamedBy(known.at(i), identity))
                return i;
        }
    }
    if (!pred)
        return std::nullopt;
    for (qsizetype i = 0; i < known.size(); ++i) {
        if (mayBe(known.at(i)) && pred(known.at(i)))
            return i;
    }
    return std::nullopt;
}

} // namespace

std::optional<qsizetype> arrival(const QList<KnownDevice> &known, const ReportedDevice &device)
{
    if (known.isEmpty())
        return std::nullopt;
    if (device.isOnBootloaderMode) {
        if (const auto marked =
                find(known, device, [](const KnownDevice &d) { return d.markedForSpecialCaseReboot; }))
            return marked;
        qCDebug(lcLookup) << nameDevice(lcLookupDevice(),
                                        {device.serialNumber, device.hardwareLocationPath, QString()})
                          << "find already created when bootloader mode ...";
        return find(known, device, [&](const KnownDevice &d) { return d.vendorID == device.vendorID; });
    }
    qCDebug(lcLookup) << nameDevice(lcLookupDevice(),
                                    {device.serialNumber, device.hardwareLocationPath, QString()})
                      << "find already created when peltrax mode ...";
    if (!device.serialNumber.isEmpty())
        return find(known, device, nullptr);
    // Known by its entered serial number, a unit is still the one at its location when it comes
    // back showing none there, as the bridge's open check takes it. Units entered one after another
    // on one port are told apart by nothing they show: the one seen there last is the likelier.
    if (const auto byIdentity = find(known, device, nullptr))
        return byIdentity;
    std::optional<qsizetype> latest;
    for (qsizetype i = 0; i < known.size(); ++i) {
        const KnownDevice &d = known.at(i);
        if (d.serialNumberEntered && !d.connected && d.vendorID == device.vendorID &&
            d.hardwareLocationPath == device.hardwareLocationPath &&
            DeviceIdentity::mayBe(d.productID, device.productID, false) &&
            (!latest || d.lastSeen > known.at(*latest).lastSeen))
            latest = i;
    }
    return latest;
}

std::optional<qsizetype> removal(const QList<KnownDevice> &known, const ReportedDevice &device)
{
    return find(known, device, [&](const KnownDevice &d) {
        return d.connected && d.hardwareLocationPath == device.hardwareLocationPath;
    });
}

} // namespace Kelvara::DeviceLogic::DeviceMatching
