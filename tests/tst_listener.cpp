#include "listener.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <cerrno>
#include <memory>
#include <vector>

#include <dlfcn.h>
#include <netinet/in.h>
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
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

static quint16 localPortOf(int fd)
{
    sockaddr_in address = {};
    socklen_t size = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    return ntohs(address.sin_port);
}

class tst_Listener : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void callersOfTheBaseClassGetTheirConnections_data();
    void callersOfTheBaseClassGetTheirConnections();
    void pauseStopsAccepting();
    void peerOfAClientThatResetIsKnown();
    void acceptErrors_data();
    void acceptErrors();
    void resumesWhenAHandedOutSocketGoes();
    void acceptsABoundedNumberPerWakeUp();
    void closeEndsAcceptingWithoutSpinning();
    void backlogIsTheSystemMaximum();

private:
    std::unique_ptr<Listener> listener;
    std::vector<int> clients;
};

void tst_Listener::init()
{
    injectedErrors.clear();
    acceptCalls = 0;
    listener = std::make_unique<Listener>();
}

void tst_Listener::cleanup()
{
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

void tst_Listener::peerOfAClientThatResetIsKnown()
{
    // A client that resets while it waits to be accepted: once the peer is
    // gone the system no longer names it, but accept() still does.
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    listener->pauseAccepting();
    const int fd = connectRaw(listener->serverPort());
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
    QCOMPARE(acceptedPeerAddress, QHostAddress(QHostAddress::LocalHost));
}

void tst_Listener::acceptErrors_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("waitsForRetry");

    // Passing troubles: the next client is accepted at once.
    QTest::newRow("EINTR") << EINTR << false;
    QTest::newRow("ECONNABORTED") << ECONNABORTED << false;
    // Running out: the listener rests until the retry, without spinning.
    QTest::newRow("EMFILE") << EMFILE << true;
    QTest::newRow("ENFILE") << ENFILE << true;
    QTest::newRow("ENOBUFS") << ENOBUFS << true;
    QTest::newRow("ENOMEM") << ENOMEM << true;
}

void tst_Listener::acceptErrors()
{
    QFETCH(int, error);
    QFETCH(bool, waitsForRetry);

    const int retry = 600;
    listener->setRetryInterval(retry);
    QVERIFY(listener->listen(QHostAddress::LocalHost, 0));
    QSignalSpy newConnection(listener.get(), &QTcpServer::newConnection);
    injectedErrors << error;
    QElapsedTimer sinceConnect;
    sinceConnect.start();
    clients.push_back(connectRaw(listener->serverPort()));
    QTRY_COMPARE_WITH_TIMEOUT(newConnection.size(), 1, 5000);
    const qint64 waited = sinceConnect.elapsed();
    if (waitsForRetry) {
        QVERIFY2(waited >= retry - 50, qPrintable(QString::number(waited) + " ms"));
        // One failing call, then the retry; no calls in between.
        QVERIFY2(acceptCalls <= 4, qPrintable(QString::number(acceptCalls) + " calls"));
    } else {
        QVERIFY2(waited < retry / 2, qPrintable(QString::number(waited) + " ms"));
    }
    QCOMPARE(listener->nextPendingConnection()->peerPort(), localPortOf(clients.back()));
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
