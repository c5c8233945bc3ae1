// Runs the program's start-up in this process, for the process tests.
// Usage: kelvara_startup_probe version|broken-window [Qt arguments]
//   version        prints the value that QML reads from the context property "version", then quits
//   broken-window  starts with a window file that cannot load
#include "Startup.h"

#include <QCoreApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const bool brokenWindow = std::strcmp(argv[1], "broken-window") == 0;
    if (brokenWindow)
        return Startup::run(argc, argv, QUrl(QStringLiteral("qrc:/probe/Broken.qml")), {});
    return Startup::run(argc, argv, [](QQmlApplicationEngine &engine) {
        QQmlExpression expression(engine.rootContext(), nullptr, QStringLiteral("version"));
        std::printf("version=%s\n", qPrintable(expression.evaluate().toString()));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}
