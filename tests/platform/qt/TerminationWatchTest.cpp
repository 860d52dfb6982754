#include <QSignalSpy>
#include <QtTest>
#include <csignal>

#include "platform/qt/TerminationWatch.h"

using tessely::TerminationWatch;

class TerminationWatchTest : public QObject {
    Q_OBJECT

private slots:
    void theSignalsThatEndASessionArriveInTheEventLoop() {
        for (int number : {SIGTERM, SIGHUP, SIGINT}) {
            TerminationWatch watch;
            QVERIFY(watch.IsWatching());
            QSignalSpy spy(&watch, &TerminationWatch::terminationRequested);
            // Without the watch this would end the test.
            QCOMPARE(::raise(number), 0);
            // Delivered from the loop, not from the handler.
            QVERIFY(spy.isEmpty());
            QTRY_COMPARE(spy.count(), 1);
            QCOMPARE(spy.at(0).at(0).toInt(), number);
            // A second request while the first is being handled is folded into it.
            QCOMPARE(::raise(SIGTERM), 0);
            QTest::qWait(50);
            QCOMPARE(spy.count(), 1);
        }
    }

    void onlyOneWatchHoldsTheSignals() {
        TerminationWatch first;
        TerminationWatch second;
        QVERIFY(first.IsWatching());
        QVERIFY(!second.IsWatching());
    }
};

QTEST_MAIN(TerminationWatchTest)
#include "TerminationWatchTest.moc"
