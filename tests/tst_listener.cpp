// SPDX-License-Identifier: MIT
#include "listener.h"
#include "testwarnings.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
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
static int connectRaw(quint16 port, const QHostAddress &host = QHostAddress(QHostAddress::LocalHost))
{
    sockaddr_storage address = {};
    socklen_t size = 0;
    if (host.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&address);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        std::memcpy(&in6->sin6_addr, &bytes, sizeof(bytes));
        size = sizeof(sockaddr_in6);
    } else {
        auto *in = reinterpret_cast<sockaddr_in *>(&address);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(host.toIPv4Address());
        size = sizeof(sockaddr_in);
    }
    const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), size) != 0) {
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

class tst_Listener : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void callersOfTheBaseClassGetTheirConnections_data();
    void callersOfTheBaseClassGetTheirConnections();
    void pauseStopsAccepting();
    void peerOfAClientThatResetIsKnown_data();
    void peerOfAClientThatResetIsKnown();
    void acceptErrors_data();
    void acceptErrors();
    void maxPendingConnectionsIsHonoured();
    void slotThatEndsTheListener_data();
    void slotThatEndsTheListener();
    void closeThroughTheBaseClass();
    void leavesDescriptorsInReserve();
    void descriptorsTakenBareKeepTheReserve();
    void resumesWhenAHandedOutSocketGoes();
    void acceptsABoundedNumberPerWakeUp();
    void closeEndsAcceptingWithoutSpinning();
    void backlogIsTheSystemMaximum();

private:
    bool setDescriptorLimit(int limit);
    int queueClientsUnderATightLimit(int count, int spare);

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

void tst_Listener::callersOfTheBaseClassGetTheirConnections_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Listener::listen(), event loop") << "listen";
    QTest::newRow("QTcpServer::listen(), event loop") << "base listen";
    QTest::newRow("waitForNewConnection()") << "wait";
    QTest::newRow("paused, then resumed through QTcpServer") << "base resume";
    QTest::newRow("paused, then resumed through Listener") << "resume";
    // Both the toolkit's watcher and the listener's are on: they must not
    // watch one descriptor number.
    QTest::newRow("resumed through QTcpServer while accepting") << "base resume at once";
}

void tst_Listener::callersOfTheBaseClassGetTheirConnections()
{
    QFETCH(QString, how);

    QTcpServer *base = listener.get();
    if (how == QLatin1String("base listen"))
        QVERIFY(base->listen(QHostAddress::LocalHost, 0));
    else
        QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    if (how.endsWith(QLatin1String("resume")))
        listener->pauseAccepting();
    if (how == QLatin1String("base resume at once"))
        base->resumeAccepting();

    QSignalSpy newConnection(listener.get(), &QTcpServer::newConnection);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener->serverPort());
    QVERIFY(client.waitForConnected(5000));

    if (how == QLatin1String("wait")) {
        QVERIFY(base->waitForNewConnection(5000));
    } else if (how.endsWith(QLatin1String("resume"))) {
        QTest::qWait(100);
        QCOMPARE(newConnection.size(), 0);
        QVERIFY(!base->hasPendingConnections());
        if (how == QLatin1String("base resume"))
            base->resumeAccepting();
        else
            listener->resumeAccepting();
        QTRY_COMPARE(newConnection.size(), 1);
    } else {
        QTRY_COMPARE(newConnection.size(), 1);
    }
    QVERIFY(base->hasPendingConnections());
    QTcpSocket *accepted = base->nextPendingConnection();
    QVERIFY(accepted);
    QVERIFY(!base->hasPendingConnections());
    QCOMPARE(base->nextPendingConnection(), nullptr);
    QCOMPARE(accepted->peerPort(), client.localPort());
    QCOMPARE(accepted->parent(), listener.get());

    accepted->write("hello");
    accepted->disconnectFromHost();
    QTRY_COMPARE(client.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(client.readAll(), QByteArray("hello"));

    // And the next client too.
    QTcpSocket second;
    second.connectToHost(QHostAddress::LocalHost, listener->serverPort());
    QVERIFY(second.waitForConnected(5000));
    if (how == QLatin1String("wait"))
        QVERIFY(base->waitForNewConnection(5000));
    QTRY_VERIFY(base->hasPendingConnections());
    QCOMPARE(base->nextPendingConnection()->peerPort(), second.localPort());
}

void tst_Listener::pauseStopsAccepting()
{
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    QSignalSpy newConnection(listener.get(), &QTcpServer::newConnection);
    listener->pauseAccepting();
    clients.push_back(connectRaw(listener->serverPort()));
    QTest::qWait(200);
    QCOMPARE(newConnection.size(), 0);
    listener->resumeAccepting();
    QTRY_COMPARE(newConnection.size(), 1);
}

void tst_Listener::peerOfAClientThatResetIsKnown_data()
{
    QTest::addColumn<QString>("loopback");

    QTest::newRow("IPv4") << QStringLiteral("127.0.0.1");
    QTest::newRow("IPv6") << QStringLiteral("::1");
}

void tst_Listener::peerOfAClientThatResetIsKnown()
{
    QFETCH(QString, loopback);
    const QHostAddress host(loopback);

    // A client that resets while it waits to be accepted: once the peer is
    // gone the system no longer names it, but accept() still does.
    if (!listener->listen(host, 0)) {
        if (host.protocol() == QAbstractSocket::IPv6Protocol)
            QSKIP("This machine has no IPv6 loopback");
        QFAIL(qPrintable(listener->errorString()));
    }
    listener->pauseAccepting();
    const int fd = connectRaw(listener->serverPort(), host);
    QVERIFY(fd >= 0);
    const quint16 clientPort = localPortOf(fd);
    const linger abortive = { 1, 0 };
    QCOMPARE(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive)), 0);
    ::close(fd);

    // The peer is gone by the time the event loop runs again, and the socket
    // forgets it once closed; so look at once, as a server would.
    quint16 acceptedPeerPort = 0;
    QHostAddress acceptedPeerAddress;
    connect(listener.get(), &QTcpServer::newConnection, this, [&] {
        QTcpSocket *accepted = listener->nextPendingConnection();
        acceptedPeerPort = accepted->peerPort();
        acceptedPeerAddress = accepted->peerAddress();
    });
    listener->resumeAccepting();
    QTRY_VERIFY(acceptedPeerPort != 0);
    QCOMPARE(acceptedPeerPort, clientPort);
    QCOMPARE(acceptedPeerAddress, host);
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
    QTest::newRow("ENOPROTOOPT") << ENOPROTOOPT << "next";
    QTest::newRow("EHOSTDOWN") << EHOSTDOWN << "next";
    QTest::newRow("ENONET") << ENONET << "next";
    QTest::newRow("EHOSTUNREACH") << EHOSTUNREACH << "next";
    QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP << "next";
    QTest::newRow("ENETUNREACH") << ENETUNREACH << "next";
    QTest::newRow("EPERM (a firewall's refusal)") << EPERM << "next";
    // Running out: the listener rests until the retry, without spinning.
    QTest::newRow("EMFILE") << EMFILE << "retry";
    QTest::newRow("ENFILE") << ENFILE << "retry";
    QTest::newRow("ENOBUFS") << ENOBUFS << "retry";
    QTest::newRow("ENOMEM") << ENOMEM << "retry";
    // A broken listening socket: accepting stops and says why.
    QTest::newRow("EBADF") << EBADF << "stop";
    QTest::newRow("EINVAL") << EINVAL << "stop";
    QTest::newRow("ENOTSOCK") << ENOTSOCK << "stop";
}

void tst_Listener::acceptErrors()
{
    QFETCH(int, error);
    QFETCH(QString, outcome);

    const int retry = 600;
    listener->setRetryInterval(retry);
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    QSignalSpy newConnection(listener.get(), &QTcpServer::newConnection);
    QSignalSpy acceptError(listener.get(), &QTcpServer::acceptError);
    injectedErrors << error;
    QElapsedTimer sinceConnect;
    sinceConnect.start();
    clients.push_back(connectRaw(listener->serverPort()));

    if (outcome == QLatin1String("stop")) {
        QTRY_COMPARE(acceptError.size(), 1);
        QCOMPARE(acceptError.at(0).at(0).value<QAbstractSocket::SocketError>(),
                 listener->lastAcceptError());
        QCOMPARE(listener->lastAcceptError(), QAbstractSocket::UnsupportedSocketOperationError);
        QCOMPARE(listener->lastAcceptErrorString(), qt_error_string(error));
        // No further tries, not even at the retry interval.
        QTest::qWait(2 * retry);
        QCOMPARE(acceptCalls, 1);
        QCOMPARE(newConnection.size(), 0);
        QVERIFY(listener->isListening());
        // Until someone resumes it.
        listener->resumeAccepting();
        QTRY_COMPARE(newConnection.size(), 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(newConnection.size(), 1, 5000);
        const qint64 waited = sinceConnect.elapsed();
        if (outcome == QLatin1String("retry")) {
            QVERIFY2(waited >= retry - 50, qPrintable(QString::number(waited) + " ms"));
            // One failing call, then the retry; no calls in between.
            QVERIFY2(acceptCalls <= 4, qPrintable(QString::number(acceptCalls) + " calls"));
        } else {
            QVERIFY2(waited < retry / 2, qPrintable(QString::number(waited) + " ms"));
        }
        QCOMPARE(acceptError.size(), 0);
    }
    QCOMPARE(listener->nextPendingConnection()->peerPort(), localPortOf(clients.back()));
}

void tst_Listener::maxPendingConnectionsIsHonoured()
{
    // Beyond the limit clients wait in the system's queue, unannounced,
    // and the listener does not spin on them.
    listener->setMaxPendingConnections(2);
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    QSignalSpy newConnection(listener.get(), &QTcpServer::newConnection);
    for (int i = 0; i < 5; ++i)
        clients.push_back(connectRaw(listener->serverPort()));
    QTRY_COMPARE(newConnection.size(), 2);
    QTest::qWait(200);
    QCOMPARE(newConnection.size(), 2);
    QVERIFY2(acceptCalls <= 2, qPrintable(QString::number(acceptCalls) + " calls"));

    // Each connection taken makes room for one more.
    QList<quint16> ports;
    for (int taken = 1; taken <= 5; ++taken) {
        QVERIFY(listener->hasPendingConnections());
        QTcpSocket *socket = listener->nextPendingConnection();
        QVERIFY(socket);
        ports << socket->peerPort();
        QTRY_COMPARE(newConnection.size(), qMin(5, taken + 2));
    }
    QVERIFY(!listener->hasPendingConnections());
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

    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    const quint16 port = listener->serverPort();
    listener->pauseAccepting();
    for (int i = 0; i < 3; ++i)
        clients.push_back(connectRaw(port));
    int announced = 0;
    connect(listener.get(), &QTcpServer::newConnection, this, [&] {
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
        QVERIFY(listener->hasPendingConnections());
        QVERIFY(listener->nextPendingConnection());
        QCOMPARE(announced, 1);
        listener->resumeAccepting();
        QTRY_COMPARE(announced, 3);
    } else {
        QVERIFY(connectRaw(port) < 0);
    }
}

void tst_Listener::closeThroughTheBaseClass()
{
    // Through a QTcpServer pointer close() closes the toolkit's side at
    // once; the listener lets the port go at the next client, who is
    // refused, and the client is never announced.
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    const quint16 port = listener->serverPort();
    QSignalSpy newConnection(listener.get(), &QTcpServer::newConnection);
    QTcpServer *base = listener.get();
    base->close();
    QVERIFY(!base->isListening());
    QVERIFY(!listener->hasPendingConnections());

    const int late = connectRaw(port);
    if (late >= 0) {
        clients.push_back(late);
        char byte;
        timeval wait = { 5, 0 };
        ::setsockopt(late, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        QVERIFY(::recv(late, &byte, 1, 0) <= 0);
    }
    QTRY_VERIFY(connectRaw(port) < 0);
    QCOMPARE(newConnection.size(), 0);
    QCOMPARE(acceptCalls, 0);

    // And it can listen again.
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    clients.push_back(connectRaw(listener->serverPort()));
    QTRY_COMPARE(newConnection.size(), 1);
    QVERIFY(listener->nextPendingConnection());
}

// The number of descriptors below `limit` that are not open.
static int freeDescriptorsBelow(int limit)
{
    int free = 0;
    for (int fd = 0; fd < limit; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0)
            ++free;
    }
    return free;
}

bool tst_Listener::setDescriptorLimit(int limit)
{
    rlimit tight = savedLimit;
    tight.rlim_cur = rlim_t(limit);
    return setrlimit(RLIMIT_NOFILE, &tight) == 0;
}

// Queues clients while accepting rests, then sets the descriptor limit to
// the reserve plus `spare` above the lowest free descriptor; tells that
// limit, or -1 if it could not be set.
int tst_Listener::queueClientsUnderATightLimit(int count, int spare)
{
    listener->pauseAccepting();
    for (int i = 0; i < count; ++i)
        clients.push_back(connectRaw(listener->serverPort()));
    const int lowestFree = ::fcntl(0, F_DUPFD, 0);
    if (lowestFree < 0)
        return -1;
    ::close(lowestFree);
    const int limit = lowestFree + Listener::descriptorReserve + spare;
    return setDescriptorLimit(limit) ? limit : -1;
}

void tst_Listener::leavesDescriptorsInReserve()
{
    // Clients that are accepted and held must not take the descriptors the
    // rest of the program needs: with room for three beyond the reserve,
    // three are accepted and the others wait.
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    const int total = 10;
    int limit = queueClientsUnderATightLimit(total, 3);
    QVERIFY(limit > 0);

    QSignalSpy newConnection(listener.get(), &QTcpServer::newConnection);
    listener->resumeAccepting();
    QTRY_VERIFY(newConnection.size() > 0);
    QTest::qWait(300);
    QVERIFY2(newConnection.size() <= 3, qPrintable(QString::number(newConnection.size())));
    QVERIFY2(freeDescriptorsBelow(limit) >= Listener::descriptorReserve,
             qPrintable(QString::number(freeDescriptorsBelow(limit)) + " free"));
    const int heldAtFirst = newConnection.size();

    // A client that goes gives its descriptor back, for the next.
    delete listener->nextPendingConnection();
    QTRY_COMPARE(newConnection.size(), heldAtFirst + 1);
    QTest::qWait(300);
    QCOMPARE(newConnection.size(), heldAtFirst + 1);

    // The limit is read anew: raised, it lets the others in.
    limit += total;
    QVERIFY(setDescriptorLimit(limit));
    QTRY_COMPARE(newConnection.size(), total);
    QVERIFY(freeDescriptorsBelow(limit) >= Listener::descriptorReserve);
}

void tst_Listener::descriptorsTakenBareKeepTheReserve()
{
    // Connections taken as bare descriptors, every other one closed at once
    // and the others held, within one wake-up: a closed one's number is
    // reused without a probe, a held one's is not, and none may lie within
    // the reserve.
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    const int total = 20;
    const int spare = 4;
    int limit = queueClientsUnderATightLimit(total, spare);
    QVERIFY(limit > 0);

    QList<qintptr> held;
    QList<quint16> ports;
    int taken = 0;
    qintptr highest = -1;
    connect(listener.get(), &QTcpServer::newConnection, this, [&] {
        quint16 peerPort = 0;
        const qintptr descriptor = listener->nextPendingDescriptor(&peerPort);
        QVERIFY(descriptor >= 0);
        highest = std::max(highest, descriptor);
        ports << peerPort;
        if (taken++ % 2 == 0)
            listener->releaseDescriptor(descriptor);
        else
            held << descriptor;
    });
    listener->resumeAccepting();
    QTRY_COMPARE(held.size(), spare);
    QTest::qWait(300);
    QCOMPARE(held.size(), spare);
    QCOMPARE(taken, 2 * spare);
    QVERIFY2(highest < limit - Listener::descriptorReserve,
             qPrintable(QString::number(highest) + " taken under a limit of " + QString::number(limit)));

    // Handing one back lets the next two in: one closed, one held.
    listener->releaseDescriptor(held.takeFirst());
    QTRY_COMPARE(taken, 2 * spare + 2);
    QCOMPARE(held.size(), spare);
    QVERIFY(highest < limit - Listener::descriptorReserve);
    for (qintptr descriptor : std::as_const(held))
        listener->releaseDescriptor(descriptor);
    held.clear();
    limit += total;
    QVERIFY(setDescriptorLimit(limit));
    QTRY_COMPARE(taken, total);
    for (qintptr descriptor : std::as_const(held))
        listener->releaseDescriptor(descriptor);

    // Each came with its own client's port, as accept() named it.
    QList<quint16> expected;
    for (int fd : clients)
        expected << localPortOf(fd);
    std::sort(ports.begin(), ports.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(ports, expected);
}

void tst_Listener::resumesWhenAHandedOutSocketGoes()
{
    // A connection that closes gives its descriptor back: the clients that
    // wait for one are accepted then, not at the next retry.
    listener->setRetryInterval(20000);
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    QSignalSpy newConnection(listener.get(), &QTcpServer::newConnection);
    clients.push_back(connectRaw(listener->serverPort()));
    QTRY_COMPARE(newConnection.size(), 1);
    QPointer<QTcpSocket> first = listener->nextPendingConnection();

    injectedErrors << EMFILE;
    clients.push_back(connectRaw(listener->serverPort()));
    QTRY_VERIFY(injectedErrors.isEmpty());
    QTest::qWait(100);
    QCOMPARE(newConnection.size(), 1);

    first->deleteLater();
    QTRY_VERIFY(first.isNull());
    QTRY_COMPARE_WITH_TIMEOUT(newConnection.size(), 2, 5000);
}

void tst_Listener::acceptsABoundedNumberPerWakeUp()
{
    // In a flood, the event loop gets its turn after every batch.
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    listener->setMaxPendingConnections(1000);
    listener->pauseAccepting();
    const int total = Listener::acceptsPerWakeUp + 100;
    for (int i = 0; i < total; ++i) {
        clients.push_back(connectRaw(listener->serverPort()));
        QVERIFY(clients.back() >= 0);
    }
    int accepted = 0;
    int acceptedWhenTheLoopRan = -1;
    connect(listener.get(), &QTcpServer::newConnection, this, [&] {
        delete listener->nextPendingConnection();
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

void tst_Listener::closeEndsAcceptingWithoutSpinning()
{
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    const quint16 port = listener->serverPort();
    listener->close();
    QVERIFY(!listener->isListening());
    QTest::qWait(200);
    QCOMPARE(acceptCalls, 0);
    QVERIFY(connectRaw(port) < 0);

    // And it can listen again.
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    QSignalSpy newConnection(listener.get(), &QTcpServer::newConnection);
    clients.push_back(connectRaw(listener->serverPort()));
    QTRY_COMPARE(newConnection.size(), 1);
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
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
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
