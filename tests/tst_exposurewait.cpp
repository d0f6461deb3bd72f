// SPDX-License-Identifier: MIT
#include "exposurewait.h"
#include "testwarnings.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <ctime>

class tst_ExposureWait : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void waits_data();
    void waits();
};

namespace {

// The processor time this thread has used, in milliseconds.
qint64 threadCpuMs()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

void tst_ExposureWait::init()
{
    TestSupport::failOnUnexpectedWarnings();
}

// The wait ends with the first of exposure, hiding and the time-out, and
// sleeps until then: a loop that polls instead takes a whole core for as
// long as the window is not exposed.
void tst_ExposureWait::waits_data()
{
    QTest::addColumn<bool>("showOnScreen");
    QTest::addColumn<int>("hideAfterMs");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("exposed");
    QTest::addColumn<int>("atLeastMs");
    QTest::addColumn<int>("atMostMs");

    QTest::newRow("exposed") << true << -1 << 10000 << true << 0 << 5000;
    // Visible to the program, never to the display server.
    QTest::newRow("never exposed") << false << -1 << 600 << false << 590 << 5000;
    QTest::newRow("hidden while it waits") << false << 300 << 10000 << false << 290 << 5000;
}

void tst_ExposureWait::waits()
{
    QFETCH(bool, showOnScreen);
    QFETCH(int, hideAfterMs);
    QFETCH(int, timeoutMs);
    QFETCH(bool, exposed);
    QFETCH(int, atLeastMs);
    QFETCH(int, atMostMs);

    QWidget window;
    window.resize(200, 100);
    window.setAttribute(Qt::WA_DontShowOnScreen, !showOnScreen);
    if (hideAfterMs >= 0)
        QTimer::singleShot(hideAfterMs, &window, &QWidget::hide);
    window.show();

    QElapsedTimer waited;
    waited.start();
    const qint64 cpuBefore = threadCpuMs();
    QCOMPARE(waitUntilExposed(&window, timeoutMs), exposed);
    const qint64 cpu = threadCpuMs() - cpuBefore;
    const qint64 wall = waited.elapsed();
    QVERIFY2(wall >= atLeastMs && wall <= atMostMs, QByteArray::number(wall).constData());
    // Sleeping, the wait takes a few milliseconds of processor time at the
    // most; polling, nearly all of the time waited.
    QVERIFY2(cpu <= 50 + wall / 10,
             QByteArray::number(cpu) + " ms of processor time in " + QByteArray::number(wall) + " ms");
}

QTEST_MAIN(tst_ExposureWait)
#include "tst_exposurewait.moc"
