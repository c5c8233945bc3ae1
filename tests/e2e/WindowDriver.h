#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

#include <functional>

// Drives the program's own window from inside its process: finds its items, clicks them like a
// user and checks what it shows.
class WindowDriver
{
public:
    explicit WindowDriver(QQmlApplicationEngine &engine)
        : m_window(engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow *>(engine.rootObjects().first()))
    {}

    QQuickWindow *window() const { return m_window; }

    // Long enough for a loaded machine and a sanitizer build; only a hang reaches it.
    static constexpr int kDeadlineMs = 90000;

    static bool waitUntil(const std::function<bool()> &condition, int timeoutMs = kDeadlineMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > timeoutMs)
                return false;
            QTest::qWait(20);
        }
        return true;
    }

    template<typename T = QQuickItem> T *find(const QString &objectName) const
    {
        return m_window ? m_window->findChild<T *>(objectName) : nullptr;
    }

    bool click(QQuickItem *item) const
    {
        if (!item || !item->isVisible())
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
        return true;
    }

    // Renders the window's current state (after the events already queued) into an image.
    QImage grab() const
    {
        QCoreApplication::processEvents();
        return m_window->grabWindow();
    }

    // A picture that holds a real view has many colours; a blank or failed one has one or two.
    static bool looksDrawn(const QImage &image)
    {
        if (image.isNull() || image.width() < 100 || image.height() < 100)
            return false;
        QSet<QRgb> colours;
        const QImage small = image.scaled(192, 108);
        for (int y = 0; y < small.height(); ++y) {
            for (int x = 0; x < small.width(); ++x)
                colours.insert(small.pixel(x, y));
        }
        return colours.size() >= 16;
    }

private:
    QQuickWindow *m_window;
};
