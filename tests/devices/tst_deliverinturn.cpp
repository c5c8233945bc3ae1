// Messages handed to a handler one at a time, as both warehouses take their connection messages.
#include "DeliverInTurn.h"

#include <QtTest>

#include <deque>
#include <stdexcept>

using Kelvara::DeviceLogic::deliverInTurn;

class TestDeliverInTurn : public QObject
{
    Q_OBJECT

private slots:
    // A handler that throws on one message still sees every message that waited for it, the first
    // exception reaches the one who delivered, and the next message is handled at once.
    void throwingHandlerLeavesNothingWaiting_data()
    {
        QTest::addColumn<QList<int>>("throwing");
        QTest::addColumn<int>("reported");
        QTest::newRow("the delivered one") << QList<int>{1} << 1;
        QTest::newRow("the one that waited") << QList<int>{2} << 2;
        QTest::newRow("both") << QList<int>{1, 2} << 1;
    }
    void throwingHandlerLeavesNothingWaiting()
    {
        QFETCH(QList<int>, throwing);
        QFETCH(int, reported);
        std::deque<int> waiting;
        bool handling = false;
        QList<int> handled;
        std::function<void(int)> handle = [&](int message) {
            handled.append(message);
            // A message that arrives during this handling, from an event loop of a receiver.
            if (message == 1)
                deliverInTurn(waiting, handling, 2, handle);
            if (throwing.contains(message))
                throw std::runtime_error(std::to_string(message));
        };
        try {
            deliverInTurn(waiting, handling, 1, handle);
            QFAIL("no exception reached the deliverer");
        } catch (const std::runtime_error &error) {
            QCOMPARE(QString(error.what()), QString::number(reported));
        }
        QCOMPARE(handled, QList<int>({1, 2}));
        QVERIFY(waiting.empty());
        QVERIFY(!handling);

        deliverInTurn(waiting, handling, 3, [&](int message) { handled.append(message); });
        QCOMPARE(handled, QList<int>({1, 2, 3}));
    }
};

QTEST_GUILESS_MAIN(TestDeliverInTurn)
#include "tst_deliverinturn.moc"
