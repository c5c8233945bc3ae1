#pragma once

#include <QUrl>

#include <functional>

class QQmlApplicationEngine;

// The whole life of the program: crash dumps, the single-instance guard, the device layer, the
// QML engine and the window, the event loop and the teardown.
class Startup
{
public:
    // Returns the event loop's result, or -1 when another instance runs or the window cannot be
    // loaded. afterLoad, when given, is called once after the window has loaded and before the
    // event loop starts (tests use it to inspect the window and to quit).
    static int run(int argc, char *argv[],
                   const std::function<void(QQmlApplicationEngine &)> &afterLoad = {});

    // As above with another window file; for tests of a window that fails to load.
    static int run(int argc, char *argv[], const QUrl &window,
                   const std::function<void(QQmlApplicationEngine &)> &afterLoad);
};
