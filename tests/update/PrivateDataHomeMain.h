#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The main of an update suite: runs the test object with the application-data folder kept out of
// the real home, in a temporary folder that goes when the run ends.
template<typename TestObject> int execWithPrivateDataHome(int argc, char **argv)
{
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QCoreApplication app(argc, argv);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}
