// SPDX-License-Identifier: MIT
#include "descriptorprobe.h"
#include "listener.h"
#include "procinfo.h"
#include "testwarnings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

// Accept failures on demand: the listener's calls land here first. Errors
// queued in injectedErrors are returned, in order, before real accepts.
static QList<int> injectedErrors;
static int acceptCalls = 0;

static bool injectError()
{
    ++acceptCalls;
    if (injectedErrors.isEmpty())
        return false;
    errno = injectedErrors.takeFirst();
    return true;
}

// Both: the listener takes accept() and fcntl() where accept4() is missing.
extern "C" int accept4(int fd, sockaddr *address, socklen_t *size, int flags)
{
    using Accept4 = int (*)(int, sockaddr *, socklen_t *, int);
    static const auto real = reinterpret_cast<Accept4>(dlsym(RTLD_NEXT, "accept4"));
    return injectError() ? -1 : real(fd, address, size, flags);
}

extern "C" int accept(int fd, sockaddr *address, socklen_t *size)
{
    using Accept = int (*)(int, sockaddr *, socklen_t *);
    static const auto real = reinterpret_cast<Accept>(dlsym(RTLD_NEXT, "accept"));
    return injectError() ? -1 : real(fd, address, size);
}

// A client socket made without Qt, connected to loopback; it connects in
// the kernel even while the listener is not accepting.
static int connectRaw(quint16 port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

static quint16 localPortOf(int fd)
{
    sockaddr_storage address = {};
    socklen_t size = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in *>(&address)->sin_port);
}

// Counts the wake-ups of the listener's watch on its socket.
class WakeUpCounter : public QObject
{
public:
    explicit WakeUpCounter(QObject *watched) { watched->installEventFilter(this); }
    int wakeUps = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::SockAct)
            ++wakeUps;
        return QObject::eventFilter(watched, event);
    }
};

// Whether a client's connection has ended (end of stream or reset) within
// the time given, without a byte.
static bool endsWithoutData(int fd, int timeoutMs)
{
    timeval wait = { timeoutMs / 1000, (timeoutMs % 1000) * 1000 };
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    char byte;
    const ssize_t got = ::recv(fd, &byte, 1, 0);
    return got == 0 || (got < 0 && errno == ECONNRESET);
}

class tst_Listener : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clientsComeWithTheirPeer_data();
    void clientsComeWithTheirPeer();
    void pauseStopsAccepting();
    void acceptErrors_data();
    void acceptErrors();
    void fullQueueIsNotWatched();
    void slotThatEndsTheListener_data();
    void slotThatEndsTheListener();
    void closeEndsQueuedClients();
    void closeEndsAcceptingWithoutSpinning();
    void servesWithinTheBudget_data();
    void servesWithinTheBudget();
    void resumesAtOnceWhenADescriptorIsFreed();
    void descriptorsOpenedMeanwhileAreSeen();
    void acceptsABoundedNumberPerWakeUp();
    void backlogIsTheSystemMaximum();

private:
    bool setDescriptorLimit(int limit);
    bool listensOn(quint16 port) const;

    std::unique_ptr<Listener> listener;
    std::vector<int> clients;
    rlimit savedLimit = {};
};

void tst_Listener::initTestCase()
{
    TestSupport::failOnUnexpectedWarnings();
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &savedLimit), 0);
}

void tst_Listener::init()
{
    TestSupport::failOnUnexpectedWarnings();
    injectedErrors.clear();
    acceptCalls = 0;
    listener = std::make_unique<Listener>();
}

void tst_Listener::cleanup()
{
    setrlimit(RLIMIT_NOFILE, &savedLimit);
    listener.reset();
    for (int fd : clients)
        ::close(fd);
    clients.clear();
    injectedErrors.clear();
}

bool tst_Listener::setDescriptorLimit(int limit)
{
    rlimit tight = savedLimit;
    tight.rlim_cur = rlim_t(limit);
    return setrlimit(RLIMIT_NOFILE, &tight) == 0;
}

// Whether this process has a listening socket on the port: unlike a
// connection attempt, which another program may answer once the port is
// free again.
bool tst_Listener::listensOn(quint16 port) const
{
    const QList<ProcInfo::ListeningSocket> sockets =
        ProcInfo::listeningSockets(QCoreApplication::applicationPid());
    return std::any_of(sockets.begin(), sockets.end(),
                       [port](const ProcInfo::ListeningSocket &socket) { return socket.port == port; });
}

void tst_Listener::clientsComeWithTheirPeer_data()
{
    QTest::addColumn<bool>("resetFirst");

    QTest::newRow("connected") << false;
    // A client that resets while it waits to be accepted: the system no
    // longer names it, but accept() still does.
    QTest::newRow("reset while waiting") << true;
}

void tst_Listener::clientsComeWithTheirPeer()
{
    QFETCH(bool, resetFirst);

    QVERIFY2(listener->listen(Listener::Address::LoopbackIPv4), qPrintable(listener->errorString()));
    QVERIFY(listener->isListening());
    QVERIFY(listener->serverPort() != 0);
    QVERIFY(listensOn(listener->serverPort()));
    listener->pauseAccepting();
    const int fd = connectRaw(listener->serverPort());
    QVERIFY(fd >= 0);
    const quint16 clientPort = localPortOf(fd);
    if (resetFirst) {
        const linger abortive = { 1, 0 };
        QCOMPARE(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive)), 0);
        ::close(fd);
    } else {
        clients.push_back(fd);
    }

    QSignalSpy newClient(listener.get(), &Listener::newClient);
    listener->resumeAccepting();
    QTRY_COMPARE(newClient.size(), 1);
    QVERIFY(listener->hasPendingClients());
    const Listener::Client client = listener->nextClient();
    QVERIFY(!listener->hasPendingClients());
    QCOMPARE(listener->nextClient().descriptor, qintptr(-1));
    QVERIFY(client.descriptor >= 0);
    QCOMPARE(client.peerPort, clientPort);
    // Non-blocking, and not inherited by programs the process starts.
    QVERIFY(::fcntl(int(client.descriptor), F_GETFL) & O_NONBLOCK);
    QVERIFY(::fcntl(int(client.descriptor), F_GETFD) & FD_CLOEXEC);
    if (!resetFirst) {
        QCOMPARE(::write(int(client.descriptor), "hello", 5), ssize_t(5));
        char text[8] = {};
        QCOMPARE(::recv(fd, text, sizeof(text), 0), ssize_t(5));
        QCOMPARE(QByteArray(text), QByteArray("hello"));
    }
    ::close(int(client.descriptor));
}

void tst_Listener::pauseStopsAccepting()
{
    QVERIFY(listener->listen(Listener::Address::LoopbackIPv4));
    QSignalSpy newClient(listener.get(), &Listener::newClient);
    listener->pauseAccepting();
    clients.push_back(connectRaw(listener->serverPort()));
    QTest::qWait(200);
    QCOMPARE(newClient.size(), 0);
    QCOMPARE(acceptCalls, 0);
    listener->resumeAccepting();
    QTRY_COMPARE(newClient.size(), 1);
}

void tst_Listener::acceptErrors_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("outcome");

    // Passing troubles of one client: the next is accepted at once.
    QTest::newRow("EINTR") << EINTR << "next";
    QTest::newRow("ECONNABORTED") << ECONNABORTED << "next";
    QTest::newRow("EPROTO") << EPROTO << "next";
    QTest::newRow("ENETDOWN") << ENETDOWN << "next";
    QTest::newRow("EHOSTUNREACH") << EHOSTUNREACH << "next";
    QTest::newRow("EPERM (a firewall's refusal)") << EPERM << "next";
    // Running out: the listener rests until the retry, without spinning.
    QTest::newRow("EMFILE") << EMFILE << "retry";
    QTest::newRow("ENFILE") << ENFILE << "retry";
    QTest::newRow("ENOBUFS") << ENOBUFS << "retry";
    QTest::newRow("ENOMEM") << ENOMEM << "retry";
    // A broken listening socket: accepting stops and says why.
    QTest::newRow("EBADF") << EBADF << "stop";
    QTest::newRow("EINVAL") << EINVAL << "stop";
}

void tst_Listener::acceptErrors()
{
    QFETCH(int, error);
    QFETCH(QString, outcome);

    const int retry = 600;
    listener->setRetryInterval(retry);
    QVERIFY(listener->listen(Listener::Address::LoopbackIPv4));
    QSignalSpy newClient(listener.get(), &Listener::newClient);
    QSignalSpy acceptFailed(listener.get(), &Listener::acceptFailed);
    injectedErrors << error;
    QElapsedTimer sinceConnect;
    sinceConnect.start();
    clients.push_back(connectRaw(listener->serverPort()));

    if (outcome == QLatin1String("stop")) {
        QTRY_COMPARE(acceptFailed.size(), 1);
        QCOMPARE(listener->errorString(), qt_error_string(error));
        // No further tries, not even at the retry interval.
        QTest::qWait(2 * retry);
        QCOMPARE(acceptCalls, 1);
        QCOMPARE(newClient.size(), 0);
        QVERIFY(listener->isListening());
        // Until someone resumes it.
        listener->resumeAccepting();
        QTRY_COMPARE(newClient.size(), 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(newClient.size(), 1, 5000);
        const qint64 waited = sinceConnect.elapsed();
        if (outcome == QLatin1String("retry")) {
            QVERIFY2(waited >= retry - 50, qPrintable(QString::number(waited) + " ms"));
            // One failing call, then the retry; no calls in between.
            QVERIFY2(acceptCalls <= 4, qPrintable(QString::number(acceptCalls) + " calls"));
        } else {
            QVERIFY2(waited < retry / 2, qPrintable(QString::number(waited) + " ms"));
        }
        QCOMPARE(acceptFailed.size(), 0);
    }
    const Listener::Client client = listener->nextClient();
    QCOMPARE(client.peerPort, localPortOf(clients.back()));
    ::close(int(client.descriptor));
}

void tst_Listener::fullQueueIsNotWatched()
{
    // Beyond the limit clients wait in the system's queue, unannounced, and
    // the listener neither tries to accept them nor wakes up for them.
    listener->setMaxPendingClients(2);
    QVERIFY(listener->listen(Listener::Address::LoopbackIPv4));
    QSocketNotifier *notifier = listener->findChild<QSocketNotifier *>();
    QVERIFY(notifier);
    WakeUpCounter counter(notifier);
    QSignalSpy newClient(listener.get(), &Listener::newClient);
    for (int i = 0; i < 5; ++i)
        clients.push_back(connectRaw(listener->serverPort()));
    QTRY_COMPARE(newClient.size(), 2);
    const int wakeUpsWhenFull = counter.wakeUps;
    QTest::qWait(300);
    QCOMPARE(newClient.size(), 2);
    QVERIFY2(acceptCalls <= 2, qPrintable(QString::number(acceptCalls) + " calls"));
    QVERIFY2(counter.wakeUps - wakeUpsWhenFull <= 1,
             qPrintable(QString::number(counter.wakeUps - wakeUpsWhenFull) + " wake-ups while full"));

    // A larger queue takes in the next client without one being taken.
    listener->setMaxPendingClients(3);
    QTRY_COMPARE(newClient.size(), 3);

    // Each client taken makes room for one more, in the order they came.
    QList<quint16> ports;
    for (int taken = 1; taken <= 5; ++taken) {
        QVERIFY(listener->hasPendingClients());
        const Listener::Client client = listener->nextClient();
        QVERIFY(client.descriptor >= 0);
        ::close(int(client.descriptor));
        ports << client.peerPort;
        QTRY_COMPARE(newClient.size(), qMin(5, taken + 3));
    }
    QVERIFY(!listener->hasPendingClients());
    QList<quint16> expected;
    for (int fd : clients)
        expected << localPortOf(fd);
    QCOMPARE(ports, expected);
}

void tst_Listener::slotThatEndsTheListener_data()
{
    QTest::addColumn<QString>("action");

    QTest::newRow("deletes it") << "delete";
    QTest::newRow("closes it") << "close";
    QTest::newRow("pauses it") << "pause";
}

void tst_Listener::slotThatEndsTheListener()
{
    // Three clients wait; the slot of the first one ends the listening, and
    // the listener must neither announce the others nor touch itself after.
    QFETCH(QString, action);

    QVERIFY(listener->listen(Listener::Address::LoopbackIPv4));
    const quint16 port = listener->serverPort();
    listener->pauseAccepting();
    for (int i = 0; i < 3; ++i)
        clients.push_back(connectRaw(port));
    int announced = 0;
    connect(listener.get(), &Listener::newClient, this, [&] {
        ++announced;
        if (action == QLatin1String("delete"))
            listener.reset();
        else if (action == QLatin1String("close"))
            listener->close();
        else if (announced == 1)
            listener->pauseAccepting();
    });
    listener->resumeAccepting();
    QTRY_COMPARE(announced, 1);
    QTest::qWait(200);
    QCOMPARE(announced, 1);
    QCOMPARE(acceptCalls, 1);
    if (action == QLatin1String("pause")) {
        QVERIFY(listener->hasPendingClients());
        ::close(int(listener->nextClient().descriptor));
        QCOMPARE(announced, 1);
        listener->resumeAccepting();
        QTRY_COMPARE(announced, 3);
        while (listener->hasPendingClients())
            ::close(int(listener->nextClient().descriptor));
    } else {
        QVERIFY(!listensOn(port));
        // The one accepted was closed with the listener.
        QVERIFY(endsWithoutData(clients.front(), 5000));
    }
}

void tst_Listener::closeEndsQueuedClients()
{
    // Clients accepted but never taken: closing the listener ends their
    // connections and gives their descriptors back.
    QVERIFY(listener->listen(Listener::Address::LoopbackIPv4));
    const int lowestFree = DescriptorProbe::lowestFree();
    QSignalSpy newClient(listener.get(), &Listener::newClient);
    for (int i = 0; i < 3; ++i)
        clients.push_back(connectRaw(listener->serverPort()));
    QTRY_COMPARE(newClient.size(), 3);
    QVERIFY(DescriptorProbe::lowestFree() > lowestFree);
    listener->close();
    QVERIFY(!listener->isListening());
    QVERIFY(!listener->hasPendingClients());
    for (int fd : clients)
        QVERIFY(endsWithoutData(fd, 5000));
    // The listening socket went as well.
    QCOMPARE(DescriptorProbe::lowestFree(), lowestFree - 1);
}

void tst_Listener::closeEndsAcceptingWithoutSpinning()
{
    QVERIFY(listener->listen(Listener::Address::LoopbackIPv4));
    const quint16 port = listener->serverPort();
    listener->close();
    QVERIFY(!listener->isListening());
    QCOMPARE(listener->serverPort(), quint16(0));
    QVERIFY(!listensOn(port));
    QTest::qWait(200);
    QCOMPARE(acceptCalls, 0);

    // And it can listen again.
    QVERIFY(listener->listen(Listener::Address::LoopbackIPv4));
    QSignalSpy newClient(listener.get(), &Listener::newClient);
    clients.push_back(connectRaw(listener->serverPort()));
    QTRY_COMPARE(newClient.size(), 1);
    ::close(int(listener->nextClient().descriptor));
}

void tst_Listener::servesWithinTheBudget_data()
{
    QTest::addColumn<int>("spare");
    QTest::addColumn<int>("held");

    // Descriptors free under the limit once listening, and how many of
    // them clients may hold at once: one comes first, then the reserve
    // fills up, then clients get the rest.
    QTest::newRow("1 spare") << 1 << 1;
    QTest::newRow("2 spare") << 2 << 1;
    QTest::newRow("4 spare") << 4 << 1;
    QTest::newRow("reserve + 1 spare") << DescriptorBudget::wantedReserve + 1 << 1;
    QTest::newRow("reserve + 3 spare") << DescriptorBudget::wantedReserve + 3 << 3;
}

void tst_Listener::servesWithinTheBudget()
{
    QFETCH(int, spare);
    QFETCH(int, held);

    // Progress must come from descriptors given back, not from the timer.
    listener->setRetryInterval(20000);
    QVERIFY(listener->listen(Listener::Address::LoopbackIPv4));
    // Counted from what the process holds once listening.
    QCOMPARE(listener->budget().heldAtStart(), DescriptorProbe::lowestFree());
    const int total = 10;
    listener->pauseAccepting();
    for (int i = 0; i < total; ++i)
        clients.push_back(connectRaw(listener->serverPort()));
    // The clients' own ends are this process's too.
    const int start = DescriptorProbe::lowestFree();
    listener->budget().start(start);
    QVERIFY(setDescriptorLimit(start + spare));

    QSignalSpy newClient(listener.get(), &Listener::newClient);
    listener->resumeAccepting();
    QTRY_COMPARE(newClient.size(), held);
    QTest::qWait(200);
    QCOMPARE(newClient.size(), held);
    // What is left stays free for the rest of the program.
    QCOMPARE(DescriptorProbe::lowestFree(), held < spare ? start + held : -1);

    // A client that goes gives its descriptor to the next.
    for (int served = held; served < total; ++served) {
        ::close(int(listener->nextClient().descriptor));
        listener->descriptorFreed();
        QTRY_COMPARE_WITH_TIMEOUT(newClient.size(), served + 1, 2000);
    }
    while (listener->hasPendingClients())
        ::close(int(listener->nextClient().descriptor));
}

void tst_Listener::resumesAtOnceWhenADescriptorIsFreed()
{
    listener->setRetryInterval(20000);
    QVERIFY(listener->listen(Listener::Address::LoopbackIPv4));
    QSignalSpy newClient(listener.get(), &Listener::newClient);
    injectedErrors << EMFILE;
    clients.push_back(connectRaw(listener->serverPort()));
    QTRY_VERIFY(injectedErrors.isEmpty());
    QTest::qWait(100);
    QCOMPARE(newClient.size(), 0);

    listener->descriptorFreed();
    QTRY_COMPARE_WITH_TIMEOUT(newClient.size(), 1, 5000);
    ::close(int(listener->nextClient().descriptor));
}

void tst_Listener::descriptorsOpenedMeanwhileAreSeen()
{
    // Far below the ceiling the next descriptor's number is not asked
    // for. When the rest of the program then opens descriptors up to the
    // ceiling, the client whose descriptor lands in the reserve is still
    // handed out, and its number makes the listener count again what the
    // program holds: the reserve is kept above that, and the next client
    // is served below it.
    listener->setRetryInterval(20000);
    QVERIFY(listener->listen(Listener::Address::LoopbackIPv4));
    const int start = DescriptorProbe::lowestFree();
    listener->budget().start(start);
    const int limit = start + 200;
    QVERIFY(setDescriptorLimit(limit));
    const int ceiling = listener->budget().ceiling(limit);
    QVERIFY(ceiling > start + 100);
    int taken = 0;
    std::vector<int> takenDescriptors;
    connect(listener.get(), &Listener::newClient, this, [&] {
        const Listener::Client client = listener->nextClient();
        takenDescriptors.push_back(int(client.descriptor));
        ++taken;
        ::close(int(client.descriptor));
        listener->descriptorFreed();
    });
    clients.push_back(connectRaw(listener->serverPort()));
    QTRY_COMPARE(taken, 1);
    QVERIFY(takenDescriptors.back() < start + 10);

    listener->pauseAccepting();
    for (int i = 0; i < 2; ++i)
        clients.push_back(connectRaw(listener->serverPort()));
    std::vector<int> others;
    while (DescriptorProbe::lowestFree() < ceiling)
        others.push_back(::fcntl(0, F_DUPFD_CLOEXEC, 0));
    listener->resumeAccepting();
    QTRY_COMPARE(taken, 3);
    QCOMPARE(takenDescriptors.at(1), ceiling);
    QCOMPARE(listener->budget().heldAtStart(), ceiling);
    QVERIFY(listener->budget().ceiling(limit) > ceiling);

    // Every descriptor taken: the next client waits, and comes as soon as
    // one is free, not at the retry.
    listener->pauseAccepting();
    clients.push_back(connectRaw(listener->serverPort()));
    while (DescriptorProbe::lowestFree() >= 0)
        others.push_back(::fcntl(0, F_DUPFD_CLOEXEC, 0));
    listener->resumeAccepting();
    QTest::qWait(200);
    QCOMPARE(taken, 3);
    for (int fd : others)
        ::close(fd);
    listener->descriptorFreed();
    QTRY_COMPARE_WITH_TIMEOUT(taken, 4, 5000);
}

void tst_Listener::acceptsABoundedNumberPerWakeUp()
{
    // In a flood, the event loop gets its turn after every batch.
    QVERIFY(listener->listen(Listener::Address::LoopbackIPv4));
    listener->setMaxPendingClients(1000);
    listener->pauseAccepting();
    const int total = Listener::acceptsPerWakeUp + 100;
    for (int i = 0; i < total; ++i) {
        clients.push_back(connectRaw(listener->serverPort()));
        QVERIFY(clients.back() >= 0);
    }
    int accepted = 0;
    int acceptedWhenTheLoopRan = -1;
    connect(listener.get(), &Listener::newClient, this, [&] {
        ::close(int(listener->nextClient().descriptor));
        if (accepted++ == 0) {
            QMetaObject::invokeMethod(this, [&] { acceptedWhenTheLoopRan = accepted; },
                                      Qt::QueuedConnection);
        }
    });
    listener->resumeAccepting();
    QTRY_COMPARE(accepted, total);
    QTRY_VERIFY(acceptedWhenTheLoopRan > 0);
    QVERIFY2(acceptedWhenTheLoopRan <= Listener::acceptsPerWakeUp,
             qPrintable(QString::number(acceptedWhenTheLoopRan)));
}

void tst_Listener::backlogIsTheSystemMaximum()
{
    // Clients beyond the queue are dropped by the system, and on loopback
    // they still see their connection as open: the queue is what the
    // system allows at most. ss shows a listening socket's queue length.
    QFile file(QStringLiteral("/proc/sys/net/core/somaxconn"));
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("this system does not say its largest queue");
    const QByteArray systemMaximum = file.readAll().trimmed();
    QVERIFY(systemMaximum.toInt() > 0);
    QVERIFY(listener->listen(Listener::Address::LoopbackIPv4));
    QProcess ss;
    ss.start(QStringLiteral("ss"), { QStringLiteral("-Hltn"),
                                     QStringLiteral("sport = :%1").arg(listener->serverPort()) });
    QVERIFY(ss.waitForFinished(10000));
    const QList<QByteArray> fields = ss.readAllStandardOutput().simplified().split(' ');
    QVERIFY2(fields.size() >= 3, fields.join(' ').constData());
    QCOMPARE(fields.at(2), systemMaximum);
}

QTEST_MAIN(tst_Listener)
#include "tst_listener.moc"
