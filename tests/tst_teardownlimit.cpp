// SPDX-License-Identifier: MIT
#include "teardownlimit.h"
#include "testwarnings.h"

#include <QElapsedTimer>
#include <QTest>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// A program's end under the bound, each in a child process of its own: one
// whose teardown waits for ever for a thread that never ends (as the
// toolkit's Wayland connection can), and one whose teardown is done in
// time and then goes on past the bound.
class tst_TeardownLimit : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void ends_data();
    void ends();
};

namespace {

const int boundSeconds = 1;

// The child: writes a line that stays in its buffer (standard output is a
// pipe), then returns status from "main()".
[[noreturn]] void child(int status, bool stuck)
{
    std::printf("written before the end\n");
    {
        TeardownLimit limit(boundSeconds);
        limit.ending(status);
        if (stuck) {
            // The main thread waits for a thread that waits for ever.
            std::mutex mutex;
            std::condition_variable never;
            std::thread waiter([&] {
                std::unique_lock<std::mutex> lock(mutex);
                never.wait(lock, [] { return false; });
            });
            waiter.join();
        }
    }
    // After the bound is lifted, whatever runs at exit takes its time.
    ::sleep(boundSeconds + 1);
    ::_exit(42);
}

} // namespace

void tst_TeardownLimit::init()
{
    TestSupport::failOnUnexpectedWarnings();
}

void tst_TeardownLimit::ends_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("stuck");
    QTest::addColumn<int>("expectedStatus");
    QTest::addColumn<int>("atLeastMs");

    // Cut short once the bound has passed, with the status main() returned.
    QTest::newRow("stuck, status 0") << 0 << true << 0 << boundSeconds * 1000 - 100;
    QTest::newRow("stuck, status 3") << 3 << true << 3 << boundSeconds * 1000 - 100;
    // The bound no longer holds once the limit is gone.
    QTest::newRow("done in time") << 3 << false << 42 << (boundSeconds + 1) * 1000 - 100;
}

void tst_TeardownLimit::ends()
{
    QFETCH(int, status);
    QFETCH(bool, stuck);
    QFETCH(int, expectedStatus);
    QFETCH(int, atLeastMs);

    int out[2];
    QVERIFY(::pipe(out) == 0);
    std::fflush(nullptr);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        child(status, stuck);
    }
    ::close(out[1]);

    int waitStatus = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid, &waitStatus, WNOHANG)) == 0 && timer.elapsed() < 10000)
        QTest::qSleep(20);
    const qint64 tookMs = timer.elapsed();
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &waitStatus, 0);
    }
    QByteArray written;
    char chunk[256];
    for (ssize_t got; (got = ::read(out[0], chunk, sizeof(chunk))) > 0;)
        written.append(chunk, int(got));
    ::close(out[0]);

    QVERIFY2(ended == pid, "the child did not end in 10 s");
    QVERIFY(WIFEXITED(waitStatus));
    QCOMPARE(WEXITSTATUS(waitStatus), expectedStatus);
    QVERIFY2(tookMs >= atLeastMs, qPrintable(QString::number(tookMs)));
    QCOMPARE(written, QByteArray("written before the end\n"));
}

QTEST_GUILESS_MAIN(tst_TeardownLimit)
#include "tst_teardownlimit.moc"
