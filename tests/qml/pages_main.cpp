// Qt Quick Test runner for the window, the header and the status page over a real room-switcher
// device object on the emulated bus (context property "rig"), with stand-ins for the core's
// QML-facing types.
#include "RigHelper.h"
#include "StandInCore.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(KelvaraModulePlugin)

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable() { registerStandInCore(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), &m_rig);
        engine->rootContext()->setContextProperty(QStringLiteral("version"), QStringLiteral("1.0.0"));
    }
    void cleanupTestCase() { m_rig.unplug(); }

private:
    RigHelper m_rig;
};

QUICK_TEST_MAIN_WITH_SETUP(kelvara_pages, Setup)

#include "pages_main.moc"
