// A host of the device-details module as a program would be one: it links the library (with
// --as-needed) and calls nothing of it. Loading the library must have registered the module, its
// qmldir and its files, with no plug-in file anywhere.
#include <QFile>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtTest>

#include <memory>

// The private slots check the module as a host sees it: the qmldir text, the packed files, and
// importing each type.
class TestFathelHost : public QObject
{
    Q_OBJECT

private slots:
    void qmldirIsTheModuleDefinition();
    void resources_data();
    void resources();
    void importsTheModule_data();
    void importsTheModule();
};

void TestFathelHost::qmldirIsTheModuleDefinition()
{
    QFile qmldir(QStringLiteral(":/Peltrax/Fathel/qmldir"));
    QVERIFY(qmldir.open(QIODevice::ReadOnly));
    // Compared byte for byte, including the CRLF line ends and the final blank line, so any change
    // to the order, the endings or an entry fails the test.
    const QByteArray expected = "module Peltrax.Fathel\r\n"
                                "linktarget Fathelplugin\r\n"
                                "optional plugin Fathelplugin\r\n"
                                "classname Peltrax_FathelPlugin\r\n"
                                "typeinfo Fathel.qmltypes\r\n"
                                "prefer :/Peltrax/Fathel/\r\n"
                                "Fathel 1.0 src/FathelInfo/Fathel.qml\r\n"
                                "DeviceAspenDetails 1.0 src/FathelInfo/Details/DeviceAspenDetails.qml\r\n"
                                "DeviceLarchDetails 1.0 src/FathelInfo/Details/DeviceLarchDetails.qml\r\n"
                                "DeviceRowanDetails 1.0 src/FathelInfo/Details/DeviceRowanDetails.qml\r\n"
                                "DeviceJuniperDetails 1.0 src/FathelInfo/Details/DeviceJuniperDetails.qml\r\n"
                                "\r\n";
    QCOMPARE(qmldir.readAll(), expected);
}

void TestFathelHost::resources_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("palette");

    // An invalid size marks a row whose file is only checked for existence.
    const QSize noPicture;
    QTest::newRow("panel") << "src/FathelInfo/Fathel.qml" << noPicture << false;
    // One view file per model, named from the same four model names the rig uses.
    for (const char *model : {"Aspen", "Larch", "Rowan", "Juniper"}) {
        QTest::addRow("%s view", model)
            << QStringLiteral("src/FathelInfo/Details/Device%1Details.qml").arg(model) << noPicture << false;
    }
    QTest::newRow("Aspen picture") << "src/Images/Aspen.png" << QSize(1024, 819) << false;
    QTest::newRow("Larch picture") << "src/Images/Hazel.png" << QSize(985, 457) << false;
    // Only this picture is expected in the 8-bit palette format; every other picture must be
    // ARGB32 with alpha.
    QTest::newRow("Rowan picture") << "src/Images/rowan.png" << QSize(1024, 819) << true;
    QTest::newRow("Juniper picture") << "src/Images/Juniper.png" << QSize(3840, 2390) << false;
}

void TestFathelHost::resources()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, palette);

    const QString resource = QStringLiteral(":/Peltrax/Fathel/") + path;
    QVERIFY2(QFile::exists(resource), qPrintable(resource));
    // QML files stop here; only pictures are decoded and measured.
    if (!size.isValid())
        return;
    const QImage picture(resource);
    QCOMPARE(picture.size(), size);
    if (palette) {
        QCOMPARE(picture.format(), QImage::Format_Indexed8);
    } else {
        QVERIFY(picture.hasAlphaChannel());
        QCOMPARE(picture.format(), QImage::Format_ARGB32);
    }
}

void TestFathelHost::importsTheModule_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("properties");

    QTest::newRow("panel") << QByteArray("Fathel") << QByteArray();
    for (const char *model : {"Aspen", "Larch", "Rowan", "Juniper"}) {
        // Each view is given a null device and a background colour; the panel row sets no
        // properties.
        QTest::addRow("%s view", model) << QByteArray("Device") + model + "Details"
                                        << QByteArray("device: null; backgroundColor: \"gray\"");
    }
}

// A plain engine, as a host sets it up: only "qrc:/" added to the import paths.
void TestFathelHost::importsTheModule()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, properties);

    QQmlEngine engine;
    // As in a host, only "qrc:/" is added, so the module must be found among the resources.
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    // The qrc URL places the inline document inside the resource tree, where the import is
    // resolved.
    component.setData("import QtQuick\nimport Peltrax.Fathel 1.0\nItem { width: 800; height: 600\n " + type +
                          " { " + properties + " } }",
                      QUrl(QStringLiteral("qrc:/host/Host.qml")));
    // Views without a device may report their unchecked values; only the import matters here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("module|plugin|Fathel.qml.*not")));
    // host owns the created root, so it is deleted at the end of each row.
    std::unique_ptr<QObject> host(component.create());
    QVERIFY2(host, qPrintable(component.errorString()));
    auto *item = qobject_cast<QQuickItem *>(host.get())->childItems().value(0);
    QVERIFY(item);
    // QML-defined types get a class name that starts with the type name and carries a generated
    // suffix, hence startsWith.
    QVERIFY(QByteArray(item->metaObject()->className()).startsWith(type));
}

// Unlike the other suites, a GUI application, which the Quick items created here need.
QTEST_MAIN(TestFathelHost)

#include "tst_fathel_host.moc"
