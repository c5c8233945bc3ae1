// Qt Quick Test runner for the window, the header and the status page over the program's own core
// (warehouse, controllers, poller) and a room switcher on the emulated bus (context property "rig").
#include "RigHelper.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(KelvaraModulePlugin)

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        m_rig = std::make_unique<RigHelper>();
        m_rig->registerTypes();
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), m_rig.get());
        engine->rootContext()->setContextProperty(QStringLiteral("version"), QStringLiteral("1.0.0"));
    }
    // Every engine is gone by now; the devices go while the application still exists.
    void cleanupTestCase() { m_rig.reset(); }

private:
    std::unique_ptr<RigHelper> m_rig;
};

QUICK_TEST_MAIN_WITH_SETUP(kelvara_pages, Setup)

#include "pages_main.moc"
