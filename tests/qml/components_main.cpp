// Qt Quick Test runner for the component module and the resources page: both load from the
// program's resources, so the suite sees exactly the files the program ships. Web addresses that
// the pages open are recorded by urlRecorder instead of reaching a browser.
#include <QDesktopServices>
#include <QQmlContext>
#include <QQmlEngine>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(KelvaraModulePlugin)

class UrlRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList urls READ urls NOTIFY urlsChanged)
public:
    QStringList urls() const { return m_urls; }
    Q_INVOKABLE void clear()
    {
        m_urls.clear();
        emit urlsChanged();
    }
public slots:
    void record(const QUrl &url)
    {
        m_urls.append(url.toString());
        emit urlsChanged();
    }
signals:
    void urlsChanged();

private:
    QStringList m_urls;
};

class Setup : public QObject
{
    Q_OBJECT
public slots:
    void applicationAvailable()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_recorder, "record");
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("urlRecorder"), &m_recorder);
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

private:
    UrlRecorder m_recorder;
};

QUICK_TEST_MAIN_WITH_SETUP(kelvara_components, Setup)

#include "components_main.moc"
