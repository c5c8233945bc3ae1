#pragma once

class ApplicationController;
class DeviceUpdaterFactory;

// Registers the QML-facing API, each type under a module URI of its own, version 1.0: the two
// singletons (the very objects given here; QML neither creates nor deletes them) and the element
// types the pages create themselves.
class QmlTypes
{
public:
    static void registerAll(ApplicationController *applicationController,
                            DeviceUpdaterFactory *updaterFactory);
};
