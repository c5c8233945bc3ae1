// Runs the program's start-up in this process, for the process tests.
// Usage: kelvara_startup_probe version|folders|desktop-file|broken-window [Qt arguments]
//   version        prints the program's version as QML reads it (Qt.application.version), then quits
//   folders        prints the temporary and runtime folders that Qt uses, then quits
//   desktop-file   prints the desktop file name that the application gives the desktop, then quits
//   broken-window  starts with a window file that cannot load
#include "Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QStandardPaths>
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
    const bool folders = std::strcmp(argv[1], "folders") == 0;
    const bool desktopFile = std::strcmp(argv[1], "desktop-file") == 0;
    return Startup::run(argc, argv, [folders, desktopFile](QQmlApplicationEngine &engine) {
        if (folders) {
            std::printf("temporary=%s\nruntime=%s\n", qPrintable(QDir::tempPath()),
                        qPrintable(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)));
        } else if (desktopFile) {
            std::printf("desktopFileName=%s\n", qPrintable(QGuiApplication::desktopFileName()));
        } else {
            QQmlExpression expression(engine.rootContext(), nullptr,
                                      QStringLiteral("Qt.application.version"));
            std::printf("version=%s\n", qPrintable(expression.evaluate().toString()));
        }
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}
