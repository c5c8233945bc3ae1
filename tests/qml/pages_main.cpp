// Qt Quick Test runner for the window, the header and the status page over the program's own core
// (warehouse, controllers, poller) and a room switcher on the emulated bus (context property "rig").
#include "RigHelper.h"
#ifdef KELVARA_QML_UPDATE_RIG
#include "UpdateRigHelper.h"
#endif

#include <QCoreApplication>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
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
        // Packages are extracted into the application-data folder: one of this run's own, so that
        // suites running beside this one (other build trees too) never share an extraction.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dataHome.path()));
        m_rig = std::make_unique<RigHelper>();
        m_rig->registerTypes();
#ifdef KELVARA_QML_UPDATE_RIG
        m_updateRig = std::make_unique<UpdateRigHelper>(*m_rig);
#endif
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), m_rig.get());
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
#ifdef KELVARA_QML_UPDATE_RIG
        engine->rootContext()->setContextProperty(QStringLiteral("updateRig"), m_updateRig.get());
#endif
    }
    // Every engine is gone by now; the devices go while the application still exists.
    void cleanupTestCase()
    {
#ifdef KELVARA_QML_UPDATE_RIG
        m_updateRig.reset();
#endif
        m_rig.reset();
    }

private:
    QTemporaryDir m_dataHome;
    std::unique_ptr<RigHelper> m_rig;
#ifdef KELVARA_QML_UPDATE_RIG
    std::unique_ptr<UpdateRigHelper> m_updateRig;
#endif
};

QUICK_TEST_MAIN_WITH_SETUP(kelvara_pages, Setup)

#include "pages_main.moc"
