// An outside host of the legacy device library: it builds the discovery as the library's users do
// and lists the devices present at start, one line each: type, unique ID, IP address.
#include "DeviceService.h"
#include "DeviceWarehouse.h"

// Both include forms of the installed headers.
#include <Wendrix/DeviceFactory.h>
#include <Wendrix/UsbEventFilter.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Peltrax::Infrastructure::UsbEventFilter events;
    app.installNativeEventFilter(&events);
    Peltrax::Devices::DeviceFactory factory;
    Peltrax::Devices::DeviceWarehouse warehouse(&events, factory);
    Peltrax::Devices::DeviceService service;

    bool roomSwitcher = false;
    for (Peltrax::Devices::PeltraxDevice *device : warehouse.connectedDevices()) {
        std::printf("%s %s %s\n", qPrintable(device->type()), qPrintable(device->uniqueID()),
                    qPrintable(device->getDetails()->product()->getIPAddress()));
        roomSwitcher = roomSwitcher || device->type() == QLatin1String("Juniper");
    }
    app.removeNativeEventFilter(&events);
    if (!roomSwitcher) {
        std::fprintf(stderr, "no room switcher present\n");
        return 1;
    }
    return 0;
}
