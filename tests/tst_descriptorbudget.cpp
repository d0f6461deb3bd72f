// SPDX-License-Identifier: MIT
#include "descriptorbudget.h"
#include "testwarnings.h"

#include <QTest>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// Checks how descriptors are split between clients and a reserve, how accept errors are sorted,
// and how the process's own descriptor table and limit are probed. The first two run on tables of
// plain numbers, each _data method filling the rows that its namesake fetches. The last two change
// the real process: they lower the soft RLIMIT_NOFILE and keep what lowestFree() and allows()
// return in locals. Those are compared only after the limit is restored, because a failing
// QCOMPARE leaves the method at once.
class tst_DescriptorBudget : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void room_data();
    void room();
    void failures_data();
    void failures();
    void probeAndLimitFollowTheProcess();
    void allowsCountsOnlyFreeNumbers();
};

void tst_DescriptorBudget::init()
{
    // Qt Test calls init() before each data row as well as each test function.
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
    // The ceiling here is 8, below the 11 already held, so number 11 must be refused.
    QTest::newRow("limit below what is held") << 11 << 8 << 0 << 0;
    QTest::newRow("1 spare") << 11 << 12 << 0 << 1;
    QTest::newRow("2 spare") << 11 << 13 << 1 << 1;
    // Of the spare numbers 11 to 14 the reserve keeps three: the ceiling is 15 - 3 = 12 and a
    // client may only get 11.
    QTest::newRow("4 spare") << 11 << 15 << 3 << 1;
    QTest::newRow("reserve + 1 spare") << 11 << 11 + wanted + 1 << wanted << 1;
    QTest::newRow("reserve + 2 spare") << 11 << 11 + wanted + 2 << wanted << 2;
    QTest::newRow("64 spare") << 11 << 11 + 64 << wanted << 64 - wanted;
    // The sums in room() stay within int: held + clients comes to INT_MAX - wanted.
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
    // The first number refused is the ceiling itself, or held when nothing is spare.
    QVERIFY(!budget.hasRoom(held + clients, limit));
    // No descriptor free at all.
    QVERIFY(!budget.hasRoom(-1, limit));
}

using Failure = DescriptorBudget::Failure;
// Must stand at namespace scope and ahead of the addColumn and QFETCH calls that store a Failure
// in the test table.
Q_DECLARE_METATYPE(Failure)

void tst_DescriptorBudget::failures_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<Failure>("failure");

    QTest::newRow("EAGAIN") << EAGAIN << Failure::NoneWaiting;
    // The same number as EAGAIN on Linux; the row counts where the two differ.
    QTest::newRow("EWOULDBLOCK") << EWOULDBLOCK << Failure::NoneWaiting;
    QTest::newRow("EINTR") << EINTR << Failure::NextClient;
    QTest::newRow("ECONNABORTED") << ECONNABORTED << Failure::NextClient;
    QTest::newRow("EPROTO") << EPROTO << Failure::NextClient;
    // Linux accept() also passes on network errors pending on the new connection, which say
    // nothing against the listening socket.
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
    QTest::newRow("EBADF") << EBADF << Failure::Fatal;
    QTest::newRow("EINVAL") << EINVAL << Failure::Fatal;
    QTest::newRow("ENOTSOCK") << ENOTSOCK << Failure::Fatal;
}

void tst_DescriptorBudget::failures()
{
    QFETCH(int, error);
    QFETCH(Failure, failure);

    QCOMPARE(DescriptorBudget::classify(error), failure);
}

void tst_DescriptorBudget::probeAndLimitFollowTheProcess()
{
    rlimit saved = {};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowest = DescriptorBudget::lowestFree();
    QVERIFY(lowest >= 0);

    // The probe names the number the next descriptor gets, and leaves it
    // free.
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    // POSIX hands out the lowest free number, so the first end of the pipe must land on the one
    // probed.
    QCOMPARE(ends[0], lowest);
    QVERIFY(DescriptorBudget::lowestFree() > ends[1]);
    ::close(ends[0]);
    QCOMPARE(DescriptorBudget::lowestFree(), lowest);

    // The limit is read anew; with every number below it taken, none is
    // free.
    rlimit tight = saved;
    // The limit is one above the highest number allowed. With lowest 3 and ends 3 and 4 it becomes
    // 5, leaving only the closed 3 free.
    tight.rlim_cur = rlim_t(ends[1] + 1);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    QCOMPARE(DescriptorBudget::currentLimit(), ends[1] + 1);
    const int probe = DescriptorBudget::lowestFree();
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ::close(ends[1]);
    QCOMPARE(probe, lowest);
    // With lowest 3 the limit is now 3, and 0 to 2 are all open.
    tight.rlim_cur = rlim_t(lowest);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const int none = DescriptorBudget::lowestFree();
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
    const int lowest = DescriptorBudget::lowestFree();
    QVERIFY(lowest >= 0);
    // F_DUPFD_CLOEXEC takes the lowest free number from its argument up. With lowest 3 it takes 5;
    // under the limit of 6 that leaves 3 and 4.
    const int top = ::fcntl(0, F_DUPFD_CLOEXEC, lowest + 2);
    QCOMPARE(top, lowest + 2);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowest + 3);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const bool two = DescriptorBudget::allows(2);
    const bool three = DescriptorBudget::allows(3);
    const int lowestAfter = DescriptorBudget::lowestFree();
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ::close(top);
    QVERIFY(two);
    QVERIFY(!three);
    // What was taken to count is given back.
    QCOMPARE(lowestAfter, lowest);
}

QTEST_GUILESS_MAIN(tst_DescriptorBudget)
#include "tst_descriptorbudget.moc"
