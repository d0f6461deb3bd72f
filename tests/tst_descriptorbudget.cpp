// SPDX-License-Identifier: MIT
#include "acceptfailure.h"
#include "descriptorbudget.h"
#include "descriptorprobe.h"
#include "testwarnings.h"

#include <QTest>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Checks the split of descriptor numbers between clients and a reserve, the sorting of accept()
// errors into kinds, and the probing of the process's real descriptors and limit. The first two
// work from tables of given numbers, each _data() function filling the rows that its namesake
// fetches. The rest change RLIMIT_NOFILE, which the whole process shares. They therefore put a
// saved limit back, or do the work in a forked child when the change could not be undone.
class tst_DescriptorBudget : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void room_data();
    void room();
    void start_data();
    void start();
    void failures_data();
    void failures();
    void probeAndLimitFollowTheProcess();
    void allowsCountsOnlyFreeNumbers();
    void limitIsRaisedToTheHardOne_data();
    void limitIsRaisedToTheHardOne();
};

void tst_DescriptorBudget::init()
{
    TestSupport::failOnUnexpectedWarnings();
}

void tst_DescriptorBudget::room_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("reserve");
    QTest::addColumn<int>("clients");

    // A client comes first, then the reserve fills up to what is wanted,
    // then clients get the rest.
    const int wanted = DescriptorBudget::wantedReserve;
    QTest::newRow("none spare") << 11 << 11 << 0 << 0;
    // The limit can be lowered under descriptors already open. The spare count 8 - 11 is negative,
    // yet the reserve must come out as 0 and the ceiling as 8.
    QTest::newRow("limit below what is held") << 11 << 8 << 0 << 0;
    QTest::newRow("1 spare") << 11 << 12 << 0 << 1;
    QTest::newRow("2 spare") << 11 << 13 << 1 << 1;
    // 15 - 11 leaves four: one for a client and three for the reserve. The ceiling is 15 - 3 = 12,
    // so clients may use number 11 only.
    QTest::newRow("4 spare") << 11 << 15 << 3 << 1;
    QTest::newRow("reserve + 1 spare") << 11 << 11 + wanted + 1 << wanted << 1;
    QTest::newRow("reserve + 2 spare") << 11 << 11 + wanted + 2 << wanted << 2;
    QTest::newRow("64 spare") << 11 << 11 + 64 << wanted << 64 - wanted;
    // INT_MAX plays the part of no limit. The expected count is built by subtraction alone, and
    // held + clients in the test comes to INT_MAX - wanted, so no sum overflows.
    QTest::newRow("unlimited") << 11 << INT_MAX << wanted << INT_MAX - 11 - wanted;
}

void tst_DescriptorBudget::room()
{
    QFETCH(int, held);
    QFETCH(int, limit);
    QFETCH(int, reserve);
    QFETCH(int, clients);

    DescriptorBudget budget;
    budget.start(held);
    QCOMPARE(budget.heldAtStart(), held);
    QCOMPARE(budget.reserve(limit), reserve);
    QCOMPARE(budget.ceiling(limit), limit - reserve);
    // Clients may hold the numbers from `held` up to the ceiling.
    if (clients > 0) {
        QVERIFY(budget.hasRoom(held, limit));
        QVERIFY(budget.hasRoom(held + clients - 1, limit));
    }
    // The first number past the clients' share is refused: with 4 spare, 11 has room and 12 has
    // not.
    QVERIFY(!budget.hasRoom(held + clients, limit));
    // No descriptor free at all.
    QVERIFY(!budget.hasRoom(-1, limit));
}

void tst_DescriptorBudget::start_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("free");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<int>("needed");

    // With the standard three open, the least limit and no less; more
    // inherited descriptors ask for a higher limit by as many.
    const int least = DescriptorBudget::leastLimit;
    // The descriptors in use are limit - free, here 3 - 0 = 3, just the standard three, so nothing
    // is added to the least limit.
    QTest::newRow("none free") << 3 << 0 << false << least;
    QTest::newRow("1 below the least") << least - 1 << least - 4 << false << least;
    QTest::newRow("the least") << least << least - 3 << true << least;
    QTest::newRow("above the least") << 1024 << 1021 << true << least;
    // In use are least - (least - 13) = 13, ten more than the standard three, hence least + 10.
    // The limit that sufficed in the row above no longer does.
    QTest::newRow("the least, 10 inherited") << least << least - 13 << false << least + 10;
    QTest::newRow("10 inherited, enough") << least + 10 << least - 3 << true << least + 10;
}

void tst_DescriptorBudget::start()
{
    QFETCH(int, limit);
    QFETCH(int, free);
    QFETCH(bool, starts);
    QFETCH(int, needed);

    QCOMPARE(DescriptorBudget::canStart(free), starts);
    QCOMPARE(DescriptorBudget::limitNeeded(limit, free), needed);
}

using Failure = AcceptFailure::Kind;
// Lets the enum be stored as test data. It has to precede the first use in addColumn<Failure>(),
// since the macro specializes a template.
Q_DECLARE_METATYPE(Failure)

void tst_DescriptorBudget::failures_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<Failure>("failure");

    QTest::newRow("EAGAIN") << EAGAIN << Failure::NoneWaiting;
    // On Linux this is the same number as EAGAIN; POSIX allows the two to differ.
    QTest::newRow("EWOULDBLOCK") << EWOULDBLOCK << Failure::NoneWaiting;
    // From here to EPERM the trouble is one connection's or passing: Linux accept() also reports
    // network errors already pending on the new socket. The listening socket stays usable.
    QTest::newRow("EINTR") << EINTR << Failure::NextClient;
    QTest::newRow("ECONNABORTED") << ECONNABORTED << Failure::NextClient;
    QTest::newRow("EPROTO") << EPROTO << Failure::NextClient;
    QTest::newRow("ENETDOWN") << ENETDOWN << Failure::NextClient;
    QTest::newRow("ENOPROTOOPT") << ENOPROTOOPT << Failure::NextClient;
    QTest::newRow("EHOSTDOWN") << EHOSTDOWN << Failure::NextClient;
    QTest::newRow("ENONET") << ENONET << Failure::NextClient;
    QTest::newRow("EHOSTUNREACH") << EHOSTUNREACH << Failure::NextClient;
    QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP << Failure::NextClient;
    QTest::newRow("ENETUNREACH") << ENETUNREACH << Failure::NextClient;
    QTest::newRow("EPERM") << EPERM << Failure::NextClient;
    QTest::newRow("EMFILE") << EMFILE << Failure::OutOfResources;
    QTest::newRow("ENFILE") << ENFILE << Failure::OutOfResources;
    QTest::newRow("ENOBUFS") << ENOBUFS << Failure::OutOfResources;
    QTest::newRow("ENOMEM") << ENOMEM << Failure::OutOfResources;
    // These concern the listening socket or the call itself, so trying again would fail the same
    // way.
    QTest::newRow("EBADF") << EBADF << Failure::Fatal;
    QTest::newRow("EINVAL") << EINVAL << Failure::Fatal;
    QTest::newRow("ENOTSOCK") << ENOTSOCK << Failure::Fatal;
}

void tst_DescriptorBudget::failures()
{
    QFETCH(int, error);
    QFETCH(Failure, failure);

    QCOMPARE(AcceptFailure::classify(error), failure);
}

void tst_DescriptorBudget::probeAndLimitFollowTheProcess()
{
    rlimit saved = {};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest = DescriptorProbe::lowestFree();
    QVERIFY(lowest >= 0);

    // The probe names the number the next descriptor gets, and leaves it
    // free.
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    // The kernel hands out the lowest free number first, so the pipe's read end must get the very
    // number probed.
    QCOMPARE(ends[0], lowest);
    QVERIFY(DescriptorProbe::lowestFree() > ends[1]);
    ::close(ends[0]);
    QCOMPARE(DescriptorProbe::lowestFree(), lowest);

    // The limit is read anew; with every number below it taken, none is
    // free.
    rlimit tight = saved;
    // The limit is one above the highest number allowed. With a pipe on 3 and 4 it becomes 5, and
    // the closed 3 is the free number the probe has to find.
    tight.rlim_cur = rlim_t(ends[1] + 1);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    QCOMPARE(DescriptorProbe::currentLimit(), ends[1] + 1);
    // Kept in a variable and compared once the limit is back: a failing QCOMPARE returns at once
    // and would leave later tests under the tight limit.
    const int probe = DescriptorProbe::lowestFree();
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ::close(ends[1]);
    QCOMPARE(probe, lowest);
    tight.rlim_cur = rlim_t(lowest);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const int none = DescriptorProbe::lowestFree();
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
    QCOMPARE(none, -1);
}

void tst_DescriptorBudget::allowsCountsOnlyFreeNumbers()
{
    // Under a limit of the lowest free number plus three, with the top
    // number taken as an inherited descriptor would be: two are free, not
    // three, though the lowest free number is where it was.
    rlimit saved = {};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest = DescriptorProbe::lowestFree();
    QVERIFY(lowest >= 0);
    // F_DUPFD_CLOEXEC gives the lowest free number not below its argument, so the next check also
    // proves that lowest + 2 was free.
    const int top = ::fcntl(0, F_DUPFD_CLOEXEC, lowest + 2);
    QCOMPARE(top, lowest + 2);
    rlimit tight = saved;
    // With 5 as the lowest, the limit is 8 and 7 is taken, which leaves 5 and 6. Subtracting the
    // lowest from the limit would give three.
    tight.rlim_cur = rlim_t(lowest + 3);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const bool two = DescriptorProbe::allows(2);
    const bool three = DescriptorProbe::allows(3);
    // Asks for more than can be free, so that the result is the true count and not the number
    // asked for.
    const int free = DescriptorProbe::countFree(10);
    const int lowestAfter = DescriptorProbe::lowestFree();
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ::close(top);
    QVERIFY(two);
    QVERIFY(!three);
    QCOMPARE(free, 2);
    // What was taken to count is given back.
    QCOMPARE(lowestAfter, lowest);
}

void tst_DescriptorBudget::limitIsRaisedToTheHardOne_data()
{
    QTest::addColumn<int>("soft");
    QTest::addColumn<int>("hard");

    QTest::newRow("below the hard one") << 40 << 200;
    // Nothing is left to raise, and raiseLimit() must still return the hard limit.
    QTest::newRow("at the hard one") << 64 << 64;
}

void tst_DescriptorBudget::limitIsRaisedToTheHardOne()
{
    QFETCH(int, soft);
    QFETCH(int, hard);

    // A hard limit once lowered cannot be raised again: the test runs in a
    // child of its own.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // The child uses no QTest macros and leaves by _exit(): returning would run the remaining
    // tests a second time in the copy.
    if (child == 0) {
        const rlimit tight = { rlim_t(soft), rlim_t(hard) };
        // Exit code 2 tells a failed set-up from a wrong result, which gives 1.
        if (::setrlimit(RLIMIT_NOFILE, &tight) != 0)
            ::_exit(2);
        const int raised = DescriptorProbe::raiseLimit();
        ::_exit(raised == hard && DescriptorProbe::currentLimit() == hard ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit; a child killed by a signal fails
    // here.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

QTEST_GUILESS_MAIN(tst_DescriptorBudget)
#include "tst_descriptorbudget.moc"
