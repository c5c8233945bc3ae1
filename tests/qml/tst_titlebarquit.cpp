// The title bar's close cell: the poller stops and the selection is dropped inside the click, and
// the application quits only once the click has returned to the event loop.
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>

Q_IMPORT_QML_PLUGIN(KelvaraModulePlugin)

class TestTitleBarQuit : public QObject
{
    Q_OBJECT

public slots:
    // Runs whatever m_onClick holds at the moment the mouse area emits clicked. It is a named slot
    // so that it can be connected with the string-based SIGNAL/SLOT form.
    void clickHandled() { m_onClick(); }

private slots:
    void closeStopsThePollerThenQuitsLater()
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.load(QUrl::fromLocalFile(QStringLiteral(TITLEBAR_HOST_QML)));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject *poller = window->property("poller").value<QObject *>();
        QVERIFY(poller);
        QVERIFY(window->property("selectedDevice").value<QObject *>());

        auto *closeCell = window->findChild<QQuickItem *>(QStringLiteral("closeCell"));
        QVERIFY(closeCell);
        // Records when quit is emitted. The lambda below also takes the poller's stop count at
        // that instant, so the stop is proven to come before the quit.
        QSignalSpy quit(&engine, &QQmlEngine::quit);
        int stopsWhenQuitting = -1;
        connect(&engine, &QQmlEngine::quit, this,
                [&] { stopsWhenQuitting = poller->property("stops").toInt(); });

        // Runs right after the cell's own click handler, still inside the click.
        QObject *mouseArea = closeCell->childItems().value(1);
        QVERIFY(mouseArea && mouseArea->inherits("QQuickMouseArea"));
        int quitsInsideTheClick = -1;
        // The slot is connected after the QML handler already exists, so it runs after that
        // handler within the same click.
        connect(mouseArea, SIGNAL(clicked(QQuickMouseEvent *)), this, SLOT(clickHandled()));
        m_onClick = [&] { quitsInsideTheClick = quit.count(); };

        const QPointF centre =
            closeCell->mapToScene(QPointF(closeCell->width() / 2, closeCell->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        // The quit arrives later, so this spins the event loop until it does.
        QTRY_COMPARE(quit.count(), 1);
        // A count of 0 inside the click shows that the quit was deferred, not emitted by the
        // handler itself.
        QCOMPARE(quitsInsideTheClick, 0);
        QCOMPARE(stopsWhenQuitting, 1);
        QCOMPARE(poller->property("stops").toInt(), 1);
        QVERIFY(!window->property("selectedDevice").value<QObject *>());
    }

private:
    // This is a no-op by default, so a click before the test assigns it does nothing.
    std::function<void()> m_onClick = [] {};
};

QTEST_MAIN(TestTitleBarQuit)
#include "tst_titlebarquit.moc"
