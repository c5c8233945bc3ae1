// Qt Quick Test runner for the device-details module over devices on the emulated bus (context
// property "rig"). The runner links the module's library and nothing of it by name: the library
// registers the module when it is loaded.
#include "DetailRig.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("rig"), &m_rig);
    }
    void cleanupTestCase() { m_rig.reset(); }

private:
    DetailRig m_rig;
};

QUICK_TEST_MAIN_WITH_SETUP(fathel, Setup)

#include "main.moc"
