// SPDX-License-Identifier: MIT
#include "delivery.h"
#include "deliverylog.h"
#include "listener.h"
#include "paintcounter.h"
#include "fetch.h"
#include "procinfo.h"
#include "qsayings.h"
#include "server.h"
#include "shownwindow.h"
#include "testwarnings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

using ProcInfo::parseLoadReport;

namespace {

// Runs motlet-load against a port while the caller's event loop goes on.
class Load
{
public:
    Load(quint16 port, const QStringList &arguments)
    {
        process.setProgram(QStringLiteral(MOTLET_LOAD_BINARY));
        process.setArguments(QStringList{ "--port", QString::number(port) } + arguments);
        process.start();
    }
    ~Load()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // The report once the generator has finished, or an empty map.
    QMap<QString, qint64> report()
    {
        if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit)
            return {};
        output += process.readAllStandardOutput();
        return parseLoadReport(output);
    }
    QString describe()
    {
        output += process.readAllStandardOutput();
        return QString::fromUtf8(output + process.readAllStandardError());
    }

    QProcess process;
    QByteArray output;
};

qint64 errorCount(const QMap<QString, qint64> &report)
{
    qint64 total = 0;
    for (auto it = report.cbegin(); it != report.cend(); ++it) {
        if (it.key().startsWith(QLatin1String("errors.")))
            total += it.value();
    }
    return total;
}

} // namespace

class tst_Robustness : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void manyClientsAtOnce();
    void hostileClients_data();
    void hostileClients();
    void burstOfClientsTakesLittleMemory();
    void quitDuringFlood();
    void logCatchesUpAfterAFlood();
    void descriptorExhaustion_data();
    void descriptorExhaustion();

private:
    quint16 port() const { return server->serverPort(); }
    int logLineCount() const;

    std::unique_ptr<Server> server;
};

void tst_Robustness::initTestCase()
{
    TestSupport::failOnUnexpectedWarnings();
}

void tst_Robustness::init()
{
    TestSupport::failOnUnexpectedWarnings();
    server = std::make_unique<Server>();
    QVERIFY(server->isListening());
    QVERIFY(TestSupport::showExposed(server.get()));
}

void tst_Robustness::cleanup()
{
    server.reset();
}

int tst_Robustness::logLineCount() const
{
    const QTextEdit *history = server->findChild<QTextEdit *>();
    return history->document()->isEmpty() ? 0 : history->document()->blockCount();
}

void tst_Robustness::manyClientsAtOnce()
{
    const int socketsBefore = ProcInfo::openSocketCount(getpid());
    const int total = 20000;
    {
        Load load(port(), { "--total", QString::number(total), "--concurrency", "128",
                            "--timeout-ms", "10000" });
        QTRY_VERIFY_WITH_TIMEOUT(load.process.state() == QProcess::NotRunning, 120000);
        const QMap<QString, qint64> report = load.report();
        QVERIFY2(!report.isEmpty(), qPrintable(load.describe()));
        QCOMPARE(report.value("deliveries"), total);
        QVERIFY2(errorCount(report) == 0, qPrintable(load.describe()));
    }

    // The log keeps the newest lines only.
    DeliveryLog *history = server->findChild<DeliveryLog *>();
    QTRY_COMPARE(history->pendingLineCount(), 0);
    QVERIFY(logLineCount() >= DeliveryLog::maximumLineCount / 2);
    QVERIFY(logLineCount() <= DeliveryLog::maximumLineCount);
    // Nothing is left over once the clients are gone.
    QTRY_COMPARE(server->findChild<Delivery *>()->unfinishedWrites(), 0);
    QTRY_COMPARE(ProcInfo::openSocketCount(getpid()), socketsBefore);

    // And nothing runs while nobody calls.
    const qint64 cpuBefore = ProcInfo::cpuTimeMs(getpid());
    QTest::qWait(1000);
    QVERIFY2(ProcInfo::cpuTimeMs(getpid()) - cpuBefore < 100, "the server works while idle");
}

void tst_Robustness::hostileClients_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("reads");

    QTest::newRow("sends a megabyte before reading") << "flood" << true;
    QTest::newRow("sends random bytes") << "junk" << true;
    QTest::newRow("half-closes at once") << "halfclose" << true;
    QTest::newRow("resets after connecting") << "reset" << false;
    QTest::newRow("does not read for seconds") << "idle" << true;
    QTest::newRow("leaves before being handled") << "vanish" << false;
}

void tst_Robustness::hostileClients()
{
    QFETCH(QString, kind);
    QFETCH(bool, reads);

    // Every fifth client misbehaves; all others must be served as usual.
    const int total = 1000;
    rusage before;
    getrusage(RUSAGE_CHILDREN, &before);
    Load load(port(), { "--total", QString::number(total), "--concurrency", "50",
                        "--mix", kind + ":5", "--idle-ms", "3000", "--timeout-ms", "10000" });
    QTRY_VERIFY_WITH_TIMEOUT(load.process.state() == QProcess::NotRunning, 120000);
    // The generator waits for its clients without spinning: it shares the
    // machine with the server under test.
    rusage after;
    getrusage(RUSAGE_CHILDREN, &after);
    const auto cpuMs = [](const rusage &r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000
                + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000;
    };
    QVERIFY2(cpuMs(after) - cpuMs(before) < 2000,
             qPrintable(QString::number(cpuMs(after) - cpuMs(before)) + " ms of CPU"));
    const QMap<QString, qint64> report = load.report();
    QVERIFY2(!report.isEmpty(), qPrintable(load.describe()));
    QVERIFY2(errorCount(report) == 0, qPrintable(load.describe()));
    QCOMPARE(report.value("connections"), total);
    if (reads) {
        QCOMPARE(report.value("deliveries"), total);
        QCOMPARE(report.value("deliveries_" + kind), total / 5);
    } else {
        QCOMPARE(report.value("deliveries"), total - total / 5);
        QCOMPARE(report.value("dropped"), total / 5);
    }

    // One line for every connection handled, broken ones included.
    QTRY_COMPARE(logLineCount(), total);
    QVERIFY(!QApplication::activeModalWidget());
    QTRY_COMPARE(server->findChild<Delivery *>()->unfinishedWrites(), 0);
    QVERIFY(sayingIndexOf(fetch(port())) >= 0);
}

void tst_Robustness::burstOfClientsTakesLittleMemory()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    // The heap in use, sampled after every delivery: what a burst needs at
    // its peak is what the heap keeps from the system afterwards.
    const auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    const qint64 before = inUse();
    qint64 peak = before;
    connect(server->findChild<Listener *>(), &Listener::newClient, this,
            [&] { peak = std::max(peak, inUse()); });

    // Clients that connect all at once and read only when all are in: the
    // server accepts them hundreds at a time.
    const int total = 2000;
    Load load(port(), { "--total", "1", "--concurrency", "1", "--hold", QString::number(total - 1),
                        "--hold-rate", "1000000", "--timeout-ms", "10000" });
    QTRY_VERIFY_WITH_TIMEOUT(load.process.state() == QProcess::NotRunning, 60000);
    const QMap<QString, qint64> report = load.report();
    QVERIFY2(!report.isEmpty(), qPrintable(load.describe()));
    QVERIFY2(errorCount(report) == 0, qPrintable(load.describe()));
    QCOMPARE(report.value("deliveries"), total);
    // About 150 bytes of log a line, and the socket objects of a pass of
    // the event loop; a write buffer of its own for each connection would
    // take 32 KiB apiece.
    QVERIFY2(peak - before < 4 * 1024 * 1024,
             qPrintable(QString::number((peak - before) / 1024) + " KiB more at the peak"));
#else
    QSKIP("needs the GNU C library's mallinfo2()");
#endif
}

void tst_Robustness::quitDuringFlood()
{
    Load load(port(), { "--duration", "20", "--concurrency", "100", "--timeout-ms", "10000" });
    // The press is due 1.5 s from now; a loop starved by the flood runs
    // the timer late, and that lateness counts as well.
    const int pressAt = 1500;
    QElapsedTimer clock;
    clock.start();
    int logLinesAtQuit = 0;
    QTimer::singleShot(pressAt, Qt::PreciseTimer, server.get(), [&] {
        logLinesAtQuit = logLineCount();
        QTest::mouseClick(server->findChild<QPushButton *>(), Qt::LeftButton);
    });
    QTimer::singleShot(15000, server.get(), [this] { server->done(42); });
    QCOMPARE(server->exec(), 0);
    const qint64 latency = clock.elapsed() - pressAt;
    QVERIFY2(logLinesAtQuit > 100, "the flood had not started");
    QVERIFY2(latency < 500, qPrintable(QString::number(latency) + " ms"));
}

void tst_Robustness::logCatchesUpAfterAFlood()
{
    DeliveryLog *history = server->findChild<DeliveryLog *>();
    PaintCounter counter(history);
    QElapsedTimer timer;
    timer.start();
    {
        // Long enough for a few of the log's paints while busy.
        Load load(port(), { "--total", "30000", "--concurrency", "100", "--timeout-ms", "10000" });
        QTRY_VERIFY_WITH_TIMEOUT(load.process.state() == QProcess::NotRunning, 60000);
        QCOMPARE(load.report().value("deliveries"), 30000);
    }
    const qint64 elapsed = timer.elapsed();
    // The pane keeps being painted during the flood, at most once a frame.
    QVERIFY2(counter.paints >= 2, qPrintable(QString::number(counter.paints)));
    QVERIFY2(counter.paints <= elapsed / DeliveryLog::frameInterval + 5,
             qPrintable(QString::number(counter.paints) + " paints in " + QString::number(elapsed) + " ms"));
    // Once the clients stop, the log shows the last delivery within a second.
    QTRY_COMPARE_WITH_TIMEOUT(history->pendingLineCount(), 0, 1000);
    QVERIFY(history->document()->lastBlock().text().startsWith(QLatin1String("Sending motlet to ")));
    QTRY_COMPARE_WITH_TIMEOUT(counter.lastLineAtLastPaint, history->document()->lastBlock().text(), 1000);
}

void tst_Robustness::descriptorExhaustion_data()
{
    QTest::addColumn<int>("spare");
    QTest::addColumn<bool>("restore");

    // With none to spare the clients wait for more; with one they are served
    // one at a time, and with more the reserve grows before they get more.
    QTest::newRow("none to spare, then given back") << 0 << true;
    QTest::newRow("one to spare, for good") << 1 << false;
    QTest::newRow("four to spare, for good") << 4 << false;
    QTest::newRow("two beyond the reserve, for good") << DescriptorBudget::wantedReserve + 2 << false;
}

void tst_Robustness::descriptorExhaustion()
{
    QFETCH(int, spare);
    QFETCH(bool, restore);

    server.reset();
    QProcess program;
    program.setProgram(QStringLiteral(MOTLET_SERVER_BINARY));
    program.start();
    // Ended whatever check fails.
    const auto ending = qScopeGuard([&program] {
        program.kill();
        program.waitForFinished();
    });
    QVERIFY(program.waitForStarted());
    const qint64 pid = program.processId();
    const QList<ProcInfo::ListeningSocket> sockets = ProcInfo::waitForListeningSockets(pid);
    QVERIFY(!sockets.isEmpty());
    const quint16 serverPort = sockets.at(0).port;
    QVERIFY(sayingIndexOf(fetch(serverPort)) >= 0);

    // New descriptors get the lowest free numbers, and only numbers below the
    // limit can be had: find the limit that leaves exactly `spare` of them.
    const QList<int> open = ProcInfo::openDescriptors(pid);
    int limit = 0;
    while (limit - int(std::count_if(open.begin(), open.end(), [limit](int fd) { return fd < limit; })) < spare
           || open.contains(limit))
        ++limit;
    rlimit saved;
    QCOMPARE(prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(limit);
    QCOMPARE(prlimit(pid_t(pid), RLIMIT_NOFILE, &tight, nullptr), 0);

    const int burst = 200;
    Load load(serverPort, { "--total", QString::number(burst), "--concurrency",
                            QString::number(burst), "--timeout-ms", "15000" });
    const qint64 cpuBefore = ProcInfo::cpuTimeMs(pid);
    QTest::qWait(2000);
    const qint64 cpuWhileWaiting = ProcInfo::cpuTimeMs(pid) - cpuBefore;
    QVERIFY2(cpuWhileWaiting < 300, qPrintable(QString::number(cpuWhileWaiting) + " ms of CPU in 2 s"));

    if (restore)
        QCOMPARE(prlimit(pid_t(pid), RLIMIT_NOFILE, &saved, nullptr), 0);

    QTRY_VERIFY_WITH_TIMEOUT(load.process.state() == QProcess::NotRunning, 30000);
    const QMap<QString, qint64> report = load.report();
    QVERIFY2(!report.isEmpty(), qPrintable(load.describe()));
    // Served or refused, but nobody is left hanging.
    QVERIFY2(report.value("errors.timeout") == 0, qPrintable(load.describe()));
    QCOMPARE(report.value("deliveries") + report.value("errors.connect"), burst);
    QVERIFY2(errorCount(report) == report.value("errors.connect"), qPrintable(load.describe()));

    // Back to normal: a new client is served within a second.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(sayingIndexOf(fetch(serverPort)) >= 0);
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed()) + " ms"));
}

QTEST_MAIN(tst_Robustness)
#include "tst_robustness.moc"
