// SPDX-License-Identifier: MIT
#include "server.h"
#include "delivery.h"
#include "descriptorbudget.h"
#include "descriptorprobe.h"
#include "descriptorprobe.h"
#include "fetch.h"
#include "listener.h"
#include "procinfo.h"
#include "qsayings.h"
#include "shownwindow.h"
#include "testwarnings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#ifdef Q_OS_LINUX
#  include <linux/tcp.h>
#endif
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How many bytes a send() that must not wait may take, as when a client's
// window is full; -1 for as many as the system takes. Such sends are
// counted.
int sendLimit = -1;
int limitedSends = 0;
// How many of the next sends that must not wait a signal interrupts before
// they send anything.
int interruptedSends = 0;
// A client's descriptor that writes a byte to the server just before the
// server's next send(), after the server has looked for unread data: as
// when the client's bytes arrive at that very moment. -1 for none.
int clientSendingDuringTheAnswer = -1;
// Whether the next send that must not wait first fills the connection with
// other bytes, as a client that has stopped reading leaves it, and then
// takes nothing.
bool fillTheConnection = false;
// Whether the next send that must not wait, and then the writer's sends on
// the same connection, take the frame a quarter at a time, each quarter
// followed by bytes of 0xff that fill the connection, so that it takes the
// next quarter only once the client has read them: a slow reader's
// connection, of a frame far larger than these.
bool trickleTheFrame = false;
int tricklingFd = -1;
size_t trickleQuarter = 0;

// The descriptor of this process's socket that listens on the port; -1
// if there is none.
int listeningDescriptor(quint16 port)
{
    for (int fd = 0; fd < 1024; ++fd) {
        int listening = 0;
        socklen_t size = sizeof(listening);
        sockaddr_in local = {};
        socklen_t localSize = sizeof(local);
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize) == 0
            && local.sin_family == AF_INET && ntohs(local.sin_port) == port)
            return fd;
    }
    return -1;
}

// The IPv4 loopback address at a port.
sockaddr_in loopback(quint16 port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

// Stands in for the C library's send() in this program, the server's code
// included; the toolkit's own sockets never pass MSG_DONTWAIT.
extern "C" ssize_t send(int fd, const void *data, size_t size, int flags)
{
    using Send = ssize_t (*)(int, const void *, size_t, int);
    static const auto systemSend = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "send"));
    if (clientSendingDuringTheAnswer >= 0 && (flags & MSG_DONTWAIT)) {
        // Loopback hands the byte to the server's socket within the call.
        if (::write(clientSendingDuringTheAnswer, "?", 1) != 1)
            return -1;
        clientSendingDuringTheAnswer = -1;
    }
    if (fillTheConnection && (flags & MSG_DONTWAIT)) {
        fillTheConnection = false;
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
        const QByteArray filler(1024, 'x');
        while (systemSend(fd, filler.constData(), size_t(filler.size()), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
        }
        ++limitedSends;
        errno = EAGAIN;
        return -1;
    }
    if ((trickleTheFrame && (flags & MSG_DONTWAIT)) || (fd == tricklingFd && !(flags & MSG_DONTWAIT))) {
        if (trickleTheFrame) {
            trickleTheFrame = false;
            tricklingFd = fd;
            trickleQuarter = (size + 3) / 4;
            const int small = 4096;
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
        }
        const ssize_t sent = systemSend(fd, data, std::min(size, trickleQuarter),
                                        (flags & ~MSG_MORE) | MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent <= 0)
            return sent;
        ++limitedSends;
        if (size_t(sent) == size) {
            tricklingFd = -1;
        } else {
            const QByteArray filler(1024, '\xff');
            while (systemSend(fd, filler.constData(), size_t(filler.size()), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
            }
        }
        return sent;
    }
    if (interruptedSends > 0 && (flags & MSG_DONTWAIT)) {
        --interruptedSends;
        ++limitedSends;
        errno = EINTR;
        return -1;
    }
    if (sendLimit >= 0 && (flags & MSG_DONTWAIT)) {
        ++limitedSends;
        if (sendLimit == 0) {
            errno = EAGAIN;
            return -1;
        }
        size = std::min(size, size_t(sendLimit));
    }
    return systemSend(fd, data, size, flags);
}

class tst_Server : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void frameTable_data();
    void frameTable();
    void everyConnectionGetsOneWholeFrame();
    void picksFollowTheGenerator();
    void clientSendingDataGetsOneFrame_data();
    void clientSendingDataGetsOneFrame();
    void clientLeavingAtOnceIsStillLogged_data();
    void clientLeavingAtOnceIsStillLogged();
    void concurrentClientsGetTheirOwnLines();
    void endOfStream_data();
    void endOfStream();
    void frameTheSystemTakesInPartIsCompleted_data();
    void frameTheSystemTakesInPartIsCompleted();
    void clientThatStopsReadingIsLetGo();
    void slowButSteadyReaderIsKept();
    void everyOutcomeFreesItsDescriptor_data();
    void everyOutcomeFreesItsDescriptor();

    void logFollowsTheNewestLine();
    void statusText();
    void statusTextOfAShortPort_data();
    void statusTextOfAShortPort();
    void windowTitleAndWidgets();
    void quitIsCentredAndNeverDefault();
    void tabLeavesTheLog_data();
    void tabLeavesTheLog();
    void returnDoesNotClose_data();
    void returnDoesNotClose();
    void closingEndsTheLoopWithZero_data();
    void closingEndsTheLoopWithZero();
    void twoServersGetTheirOwnPorts();

    void listenFailureIsReported();
    void brokenListeningSocket_data();
    void brokenListeningSocket();
    void descriptorGivenBackServesTheNextAtOnce();

private:
    quint16 port() const { return server->serverPort(); }
    QStringList logLines() const;
    QByteArray fetch(const QByteArray &toSend = QByteArray(), quint16 *localPort = nullptr)
    {
        return ::fetch(port(), toSend, localPort);
    }

    std::unique_ptr<Server> server;
};

void tst_Server::initTestCase()
{
    TestSupport::failOnUnexpectedWarnings();
    std::srand(uint(QTime(0, 0, 0).secsTo(QTime::currentTime())));
}

void tst_Server::init()
{
    TestSupport::failOnUnexpectedWarnings();
    server = std::make_unique<Server>();
    QVERIFY(server->isListening());
    QVERIFY(TestSupport::showExposed(server.get()));
}

void tst_Server::cleanup()
{
    server.reset();
    sendLimit = -1;
    limitedSends = 0;
    interruptedSends = 0;
    clientSendingDuringTheAnswer = -1;
    fillTheConnection = false;
    trickleTheFrame = false;
    tricklingFd = -1;
}

QStringList tst_Server::logLines() const
{
    const QString text = server->findChild<QTextEdit *>()->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void tst_Server::frameTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("totalBytes");
    QTest::addColumn<QByteArray>("header");

    QTest::newRow("0 dog's life") << 0 << 120 << QByteArray::fromHex("007600000072");
    QTest::newRow("1 tomorrow") << 1 << 76 << QByteArray::fromHex("004A00000046");
    QTest::newRow("2 loud noise") << 2 << 82 << QByteArray::fromHex("00500000004C");
    QTest::newRow("3 hungry") << 3 << 92 << QByteArray::fromHex("005A00000056");
    QTest::newRow("4 mail") << 4 << 46 << QByteArray::fromHex("002C00000028");
    QTest::newRow("5 eternity") << 5 << 100 << QByteArray::fromHex("00620000005E");
    QTest::newRow("6 computers") << 6 << 118 << QByteArray::fromHex("007400000070");
}

// Checks the hand-made frames against the published sizes and headers, so
// that the comparisons below rest on the right bytes, and the server's
// frames against both.
void tst_Server::frameTable()
{
    QFETCH(int, index);
    QFETCH(int, totalBytes);
    QFETCH(QByteArray, header);

    const QByteArray frame = expectedFrame(index);
    QCOMPARE(frame.size(), totalBytes);
    QCOMPARE(frame.left(6), header);
    QVERIFY(frame.endsWith(QByteArray::fromHex("002E")));

    // And the server sends exactly these bytes for this saying: seed the
    // generator so that its next pick is this one.
    unsigned seed = 1;
    for (;; ++seed) {
        std::srand(seed);
        if (std::rand() % 7 == index)
            break;
    }
    std::srand(seed);
    const QByteArray sent = fetch();
    QCOMPARE(sent.size(), totalBytes);
    QCOMPARE(sent.left(6), header);
    QCOMPARE(sent, frame);
}

void tst_Server::everyConnectionGetsOneWholeFrame()
{
    // 140 draws miss one of seven sayings with a chance of about 3e-9.
    int seen[7] = {};
    for (int i = 0; i < 140; ++i) {
        const QByteArray frame = fetch();
        const int index = sayingIndexOf(frame);
        if (index < 0)
            QFAIL(qPrintable("connection " + QString::number(i) + " got " + frame.toHex(' ')));
        ++seen[index];
    }
    for (int i = 0; i < 7; ++i)
        QVERIFY2(seen[i] > 0, sayings[i]);
    QTRY_COMPARE(logLines().size(), 140);
}

void tst_Server::picksFollowTheGenerator()
{
    // Each delivery is one draw of the C library's generator, modulo seven.
    const unsigned seed = 4242;
    std::srand(seed);
    QList<int> expected;
    for (int i = 0; i < 50; ++i)
        expected << std::rand() % 7;

    std::srand(seed);
    QList<int> got;
    for (int i = 0; i < 50; ++i)
        got << sayingIndexOf(fetch());
    QCOMPARE(got, expected);
}

void tst_Server::clientSendingDataGetsOneFrame_data()
{
    QTest::addColumn<QByteArray>("toSend");

    QTest::newRow("a line") << QByteArray("hello server\r\n");
    QTest::newRow("a fake frame") << expectedFrame(4);
    QTest::newRow("binary junk") << QByteArray::fromHex("00ff00ff7f80deadbeef");
    QTest::newRow("64 KiB") << QByteArray(64 * 1024, 'x');
}

void tst_Server::clientSendingDataGetsOneFrame()
{
    QFETCH(QByteArray, toSend);

    const QByteArray frame = fetch(toSend);
    QVERIFY2(sayingIndexOf(frame) >= 0, frame.toHex(' ').constData());
    QTRY_COMPARE(logLines().size(), 1);
    // The server goes on serving.
    QVERIFY(sayingIndexOf(fetch()) >= 0);
}

void tst_Server::clientLeavingAtOnceIsStillLogged_data()
{
    QTest::addColumn<bool>("reset");

    QTest::newRow("close") << false;
    QTest::newRow("reset") << true;
}

void tst_Server::clientLeavingAtOnceIsStillLogged()
{
    QFETCH(bool, reset);

    quint16 leaverPort = 0;
    {
        QTcpSocket leaver;
        leaver.connectToHost(QHostAddress::LocalHost, port());
        QVERIFY(leaver.waitForConnected(5000));
        leaverPort = leaver.localPort();
        if (reset) {
            // Linger off: closing sends a reset, not an orderly end. The
            // server has not accepted yet: its event loop has not run.
            const linger abortive = { 1, 0 };
            QCOMPARE(::setsockopt(int(leaver.socketDescriptor()), SOL_SOCKET, SO_LINGER,
                                  &abortive, sizeof(abortive)), 0);
            leaver.abort();
        } else {
            leaver.disconnectFromHost();
        }
    }
    QTRY_COMPARE(logLines(), QStringList("Sending motlet to " + QString::number(leaverPort)));
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(sayingIndexOf(fetch()) >= 0);
    QTRY_COMPARE(server->findChild<Delivery *>()->unfinishedWrites(), 0);
}

void tst_Server::concurrentClientsGetTheirOwnLines()
{
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    QStringList expectedLines;
    for (int i = 0; i < 5; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, port());
    }
    for (auto &client : clients) {
        QVERIFY(client->waitForConnected(5000));
        expectedLines << "Sending motlet to " + QString::number(client->localPort());
    }
    for (auto &client : clients) {
        QTRY_COMPARE(client->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(sayingIndexOf(client->readAll()) >= 0);
    }
    // Lines are shown a frame or two after their delivery.
    QTRY_COMPARE(logLines().size(), expectedLines.size());
    QStringList lines = logLines();
    // The listener hands the connections over in the order they were
    // accepted, which need not be the order of connectToHost().
    lines.sort();
    expectedLines.sort();
    QCOMPARE(lines, expectedLines);

    // One at a time, the order of the lines is the order of the clients.
    QStringList ordered;
    for (int i = 0; i < 3; ++i) {
        quint16 clientPort = 0;
        fetch(QByteArray(), &clientPort);
        ordered << "Sending motlet to " + QString::number(clientPort);
    }
    QTRY_COMPARE(logLines().mid(5), ordered);
}

void tst_Server::endOfStream_data()
{
    QTest::addColumn<QByteArray>("toSend");
    QTest::addColumn<bool>("sendsDuringTheAnswer");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("segmentsReceived");

    // Closing a socket that holds unread data resets the connection; the
    // frame has gone out before. A reader gets the handshake's reply and
    // one segment that carries both the frame and the end of stream.
    QTest::newRow("reads only: frame, then end of stream")
            << QByteArray() << false << 0 << 2;
    QTest::newRow("sends first: frame, then reset")
            << QByteArray("hello server\r\n") << false << int(ECONNRESET) << -1;
    // Bytes that come once the server has looked for them: the frame goes
    // out with the end of stream all the same, and the reset follows.
    QTest::newRow("sends while answered: frame, then end of stream")
            << QByteArray() << true << 0 << -1;
}

// What a plain client sees on the wire, down to how the stream ends.
void tst_Server::endOfStream()
{
    QFETCH(QByteArray, toSend);
    QFETCH(bool, sendsDuringTheAnswer);
    QFETCH(int, end);
    QFETCH(int, segmentsReceived);

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    sockaddr_in address = loopback(port());
    // The system completes the handshake; the server accepts only once its
    // event loop runs, and by then anything sent here is waiting for it.
    QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    if (!toSend.isEmpty())
        QCOMPARE(::write(fd, toSend.constData(), size_t(toSend.size())), ssize_t(toSend.size()));
    if (sendsDuringTheAnswer)
        clientSendingDuringTheAnswer = fd;
    QCOMPARE(::fcntl(fd, F_SETFL, O_NONBLOCK), 0);

    QByteArray received;
    int ended = -1; // 0 for an orderly end of stream, else the error
    // Reads what has come; true once the stream has ended. A reset is told
    // once only, so the first end seen is kept.
    const auto readSome = [&] {
        char buffer[256];
        while (ended < 0) {
            const ssize_t n = ::read(fd, buffer, sizeof(buffer));
            if (n > 0)
                received.append(buffer, int(n));
            else if (n == 0)
                ended = 0;
            else if (errno == EAGAIN)
                return false;
            else if (errno != EINTR)
                ended = errno;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readSome(), 5000);
#ifdef Q_OS_LINUX
    tcp_info info = {};
    socklen_t infoSize = sizeof(info);
    QCOMPARE(::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoSize), 0);
#endif
    ::close(fd);
    QVERIFY2(sayingIndexOf(received) >= 0, received.toHex(' ').constData());
    QVERIFY2(clientSendingDuringTheAnswer < 0, "the server did not send");
    QCOMPARE(ended, end);
#ifdef Q_OS_LINUX
    if (segmentsReceived >= 0)
        QCOMPARE(int(info.tcpi_segs_in), segmentsReceived);
#else
    Q_UNUSED(segmentsReceived);
#endif
    QTRY_COMPARE(logLines().size(), 1);
}

void tst_Server::frameTheSystemTakesInPartIsCompleted_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("interruptions");

    // The shortest frame has 46 bytes.
    QTest::newRow("nothing at first") << 0 << 0;
    QTest::newRow("one byte") << 1 << 0;
    QTest::newRow("all but the end") << 45 << 0;
    QTest::newRow("interrupted by a signal") << -1 << 1;
    QTest::newRow("interrupted twice, then one byte") << 1 << 2;
}

void tst_Server::frameTheSystemTakesInPartIsCompleted()
{
    QFETCH(int, limit);
    QFETCH(int, interruptions);

    sendLimit = limit;
    interruptedSends = interruptions;
    quint16 clientPort = 0;
    const QByteArray frame = fetch(QByteArray(), &clientPort);
    QVERIFY2(limitedSends > 0, "the server wrote the frame some other way");
    QVERIFY2(sayingIndexOf(frame) >= 0, frame.toHex(' ').constData());
    QTRY_COMPARE(logLines(), QStringList("Sending motlet to " + QString::number(clientPort)));
    QTRY_COMPARE(server->findChild<Delivery *>()->unfinishedWrites(), 0);
}

void tst_Server::clientThatStopsReadingIsLetGo()
{
    // A client that takes nothing of the rest of its frame holds its
    // descriptor until the time allowed is up, not for ever.
    Delivery *delivery = server->findChild<Delivery *>();
    QVERIFY(delivery);
    const int timeoutMs = 300;
    delivery->setWriteTimeout(timeoutMs);
    QSignalSpy freed(delivery, &Delivery::descriptorFreed);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    const int small = 2048;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    sockaddr_in address = loopback(port());
    fillTheConnection = true;
    QElapsedTimer timer;
    timer.start();
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    if (!connected)
        ::close(fd);
    QVERIFY(connected);
    QTRY_COMPARE(logLines().size(), 1);
    QVERIFY2(limitedSends == 1, "the server wrote the frame some other way");
    QCOMPARE(delivery->unfinishedWrites(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(freed.size(), 1, 10000);
    const qint64 heldMs = timer.elapsed();
    ::close(fd);
    QVERIFY2(heldMs >= timeoutMs, qPrintable(QString::number(heldMs)));
    QCOMPARE(delivery->unfinishedWrites(), 0);
    // And the next client is served.
    QVERIFY(sayingIndexOf(fetch()) >= 0);
}

void tst_Server::slowButSteadyReaderIsKept()
{
    // The time a client may take counts from its last progress, not from
    // the first send: a client that reads a little at a time, more often
    // than the time allowed, gets the whole frame however long it takes.
    Delivery *delivery = server->findChild<Delivery *>();
    QVERIFY(delivery);
    const int timeoutMs = 400;
    delivery->setWriteTimeout(timeoutMs);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(fd >= 0);
    const int small = 2048;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    sockaddr_in address = loopback(port());
    trickleTheFrame = true;
    QElapsedTimer timer;
    timer.start();
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    QByteArray received;
    bool ended = false;
    // Every 150 ms, reads all there is; the server's loop does not run
    // meanwhile, so that it sends one quarter each time.
    while (connected && !ended && timer.elapsed() < 10000) {
        QTest::qWait(150);
        for (int quiet = 0; quiet < 3 && !ended;) {
            char buffer[4096];
            const ssize_t got = ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (got > 0) {
                received.append(buffer, int(got));
                quiet = 0;
            } else if (got == 0 || errno != EAGAIN) {
                ended = true;
            } else {
                ++quiet;
                ::usleep(2000);
            }
        }
    }
    const qint64 tookMs = timer.elapsed();
    ::close(fd);
    QVERIFY(connected);
    QVERIFY(ended);
    QVERIFY2(limitedSends == 4, qPrintable(QString::number(limitedSends) + " sends of a quarter"));
    QVERIFY2(tookMs > timeoutMs, qPrintable(QString::number(tookMs)));
    const QByteArray frame = received.replace('\xff', QByteArray());
    QVERIFY2(sayingIndexOf(frame) >= 0, frame.toHex(' ').constData());
    QCOMPARE(delivery->unfinishedWrites(), 0);
}

void tst_Server::everyOutcomeFreesItsDescriptor_data()
{
    QTest::addColumn<QString>("outcome");

    QTest::newRow("sent whole") << "sent";
    QTest::newRow("reset before its delivery") << "gone";
    QTest::newRow("finished by a writer") << "writer";
}

void tst_Server::everyOutcomeFreesItsDescriptor()
{
    QFETCH(QString, outcome);

    // However a client's delivery ends, the listener hears that its
    // descriptor is free: it counts what the rest of the program holds
    // only while no client's descriptor is open, and under a tight limit
    // a count that is out of date keeps the next client waiting.
    Listener *listener = server->findChild<Listener *>();
    QVERIFY(listener);
    listener->setRetryInterval(60000);
    listener->budget().start(DescriptorProbe::lowestFree());
    if (outcome == QLatin1String("gone")) {
        // Linger off: the close sends a reset before the server's event
        // loop runs, so the server's send() finds the client gone.
        const int leaver = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(port());
        QCOMPARE(::connect(leaver, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        const linger abortive = { 1, 0 };
        QCOMPARE(::setsockopt(leaver, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive)), 0);
        ::close(leaver);
    } else {
        if (outcome == QLatin1String("writer"))
            sendLimit = 1;
        QVERIFY(sayingIndexOf(fetch()) >= 0);
        sendLimit = -1;
    }
    QTRY_COMPARE(logLines().size(), 1);
    QTRY_COMPARE(server->findChild<Delivery *>()->unfinishedWrites(), 0);
    QCOMPARE(limitedSends, outcome == QLatin1String("writer") ? 1 : 0);

    // The rest of the program opens two descriptors (and the test its
    // client's), and the limit leaves one for a client beyond them.
    const int extra[] = { ::open("/dev/null", O_RDONLY | O_CLOEXEC), ::open("/dev/null", O_RDONLY | O_CLOEXEC) };
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int held = DescriptorProbe::lowestFree();
    rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(held + 1);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);
    sockaddr_in address = loopback(port());
    const bool connected = client >= 0
        && ::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    QByteArray received;
    bool ended = false;
    QElapsedTimer timer;
    timer.start();
    while (connected && !ended && timer.elapsed() < 3000) {
        QTest::qWait(10);
        char buffer[256];
        ssize_t got;
        while ((got = ::recv(client, buffer, sizeof(buffer), MSG_DONTWAIT)) > 0)
            received.append(buffer, int(got));
        ended = got == 0;
    }
    setrlimit(RLIMIT_NOFILE, &saved);
    if (client >= 0)
        ::close(client);
    for (int fd : extra)
        ::close(fd);
    QVERIFY(connected);
    QVERIFY2(ended, "the next client was not served at once");
    QVERIFY2(sayingIndexOf(received) >= 0, received.toHex(' ').constData());
}

void tst_Server::logFollowsTheNewestLine()
{
    // Many lines at once, as in a burst of clients: the view must end on the
    // newest line, as it does for one line at a time.
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 60; ++i) {
        clients.push_back(std::make_unique<QTcpSocket>());
        clients.back()->connectToHost(QHostAddress::LocalHost, port());
    }
    QTRY_COMPARE(logLines().size(), 60);
    QScrollBar *bar = server->findChild<QTextEdit *>()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    QTest::qWait(100);
    QCOMPARE(bar->value(), bar->maximum());

    quint16 lastPort = 0;
    fetch(QByteArray(), &lastPort);
    QTRY_COMPARE(logLines().size(), 61);
    QTest::qWait(100);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(logLines().last(), "Sending motlet to " + QString::number(lastPort));
}

void tst_Server::statusText()
{
    const QString text = server->findChild<QLabel *>()->text();
    const QStringList lines = text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1), QStringLiteral("Run the Motlet Client example now."));

    const QString prefix = QStringLiteral("The server is running on port ");
    QVERIFY(lines.at(0).startsWith(prefix));
    QVERIFY(lines.at(0).endsWith(QLatin1Char('.')));
    const QString digits = lines.at(0).mid(prefix.size()).chopped(1);
    QVERIFY2(QRegularExpression(QStringLiteral("^[1-9][0-9]*$")).match(digits).hasMatch(),
             qPrintable(digits));
    QCOMPARE(digits.toUShort(), port());

    // The port shown is the one that answers.
    QVERIFY(sayingIndexOf(fetch()) >= 0);
}

void tst_Server::statusTextOfAShortPort_data()
{
    QTest::addColumn<int>("shortPort");

    // The system hands out five-digit ports only, so a network namespace of
    // the test's own, with a range of one port, gives the server a shorter one.
    QTest::newRow("four digits") << 1024;
    QTest::newRow("four digits, all nines") << 9999;
}

void tst_Server::statusTextOfAShortPort()
{
    QFETCH(int, shortPort);

    // Namespaces belong to the thread: this one moves alone, and back.
    const int home = ::open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    QVERIFY(home >= 0);
    if (unshare(CLONE_NEWNET) != 0) {
        ::close(home);
        QSKIP("this machine does not let the test make a network namespace");
    }
    std::unique_ptr<Server> shortServer;
    const QByteArray range = QByteArray::number(shortPort) + ' ' + QByteArray::number(shortPort);
    const int rangeFile = ::open("/proc/sys/net/ipv4/ip_local_port_range", O_WRONLY | O_CLOEXEC);
    const bool rangeSet = rangeFile >= 0 && ::write(rangeFile, range.constData(), size_t(range.size()))
            == ssize_t(range.size());
    if (rangeFile >= 0)
        ::close(rangeFile);
    if (rangeSet)
        shortServer = std::make_unique<Server>();
    const bool back = setns(home, CLONE_NEWNET) == 0;
    ::close(home);
    QVERIFY(back);
    QVERIFY(rangeSet);

    QVERIFY(shortServer->isListening());
    QCOMPARE(shortServer->serverPort(), quint16(shortPort));
    QCOMPARE(shortServer->findChild<QLabel *>()->text(),
             QStringLiteral("The server is running on port %1.\nRun the Motlet Client example now.")
                 .arg(QString::number(shortPort)));
}

void tst_Server::windowTitleAndWidgets()
{
    QCOMPARE(server->windowTitle(), QStringLiteral("Motlet Server 2"));
    QTextEdit *history = server->findChild<QTextEdit *>();
    QVERIFY(history);
    QVERIFY(history->toPlainText().isEmpty());
    QVERIFY(!history->isReadOnly());

    // Text typed into the log changes nothing for the service.
    QTest::keyClicks(history, "typed by the user");
    QCOMPARE(history->toPlainText(), QStringLiteral("typed by the user"));
    QVERIFY(sayingIndexOf(fetch()) >= 0);
    QTRY_COMPARE(logLines().size(), 2);
    QVERIFY(logLines().at(1).startsWith("Sending motlet to "));

    // On every IPv4 address, and on IPv4 only.
    QList<ProcInfo::ListeningSocket> sockets;
    for (const ProcInfo::ListeningSocket &socket : ProcInfo::listeningSockets(QCoreApplication::applicationPid())) {
        if (socket.port == port())
            sockets << socket;
    }
    QCOMPARE(sockets.size(), 1);
    QCOMPARE(sockets.at(0).family, QStringLiteral("tcp"));
    QCOMPARE(sockets.at(0).address, QByteArray("00000000"));
}

void tst_Server::quitIsCentredAndNeverDefault()
{
    QPushButton *quit = server->findChild<QPushButton *>();
    QVERIFY(quit);
    QCOMPARE(quit->text(), QStringLiteral("Quit"));
    QVERIFY(!quit->autoDefault());
    QVERIFY(!quit->isDefault());

    server->resize(600, 400);
    QTRY_COMPARE(server->width(), 600);
    const int buttonCentre = quit->mapTo(server.get(), quit->rect().center()).x();
    QVERIFY2(qAbs(buttonCentre - server->rect().center().x()) <= 1,
             qPrintable(QString::number(buttonCentre)));

    // Top to bottom: status text, button, log.
    QLabel *label = server->findChild<QLabel *>();
    QTextEdit *history = server->findChild<QTextEdit *>();
    QVERIFY(label->geometry().bottom() < quit->geometry().top());
    QVERIFY(quit->geometry().bottom() < history->geometry().top());
}

void tst_Server::tabLeavesTheLog_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("next");

    // The focus goes round: status text, Quit, log.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "label";
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "quit";
}

void tst_Server::tabLeavesTheLog()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, next);

    // A keyboard user can leave the log, and reach the status text to
    // select the port.
    server->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(server.get()));
    QTextEdit *history = server->findChild<QTextEdit *>();
    history->setFocus();
    QTRY_VERIFY(history->hasFocus());
    QTest::keyClick(history, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!history->toPlainText().contains(QLatin1Char('\t')));
    QWidget *expected = next == QLatin1String("label")
            ? static_cast<QWidget *>(server->findChild<QLabel *>())
            : static_cast<QWidget *>(server->findChild<QPushButton *>());
    QTRY_COMPARE(QApplication::focusWidget(), expected);
}

void tst_Server::returnDoesNotClose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("focusOnQuit");

    QTest::newRow("Return, focus on Quit") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter, focus on Quit") << int(Qt::Key_Enter) << true;
    QTest::newRow("Return, focus on dialog") << int(Qt::Key_Return) << false;
}

void tst_Server::returnDoesNotClose()
{
    QFETCH(int, key);
    QFETCH(bool, focusOnQuit);

    QPushButton *quit = server->findChild<QPushButton *>();
    QSignalSpy clicked(quit, &QPushButton::clicked);
    QWidget *target = server.get();
    if (focusOnQuit) {
        quit->setFocus();
        target = quit;
    }
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(clicked.size(), 0);
    QVERIFY(server->isVisible());
}

void tst_Server::closingEndsTheLoopWithZero_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Quit") << "quit";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("window close") << "close";
}

void tst_Server::closingEndsTheLoopWithZero()
{
    QFETCH(QString, how);

    QTimer::singleShot(0, server.get(), [this, how] {
        if (how == QLatin1String("quit"))
            QTest::mouseClick(server->findChild<QPushButton *>(), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(server.get(), Qt::Key_Escape);
        else
            server->windowHandle()->close();
    });
    // A guard, so that a failure cannot hang the test run.
    QTimer::singleShot(10000, server.get(), [this] { server->done(42); });
    QCOMPARE(server->exec(), 0);
    QVERIFY(!server->isVisible());
}

void tst_Server::twoServersGetTheirOwnPorts()
{
    Server second;
    QVERIFY(second.isListening());
    const quint16 secondPort = second.serverPort();
    QVERIFY(secondPort != port());
    QVERIFY(sayingIndexOf(fetch()) >= 0);
}

void tst_Server::listenFailureIsReported()
{
    server.reset();

    // Leave the process no descriptor to spare: every number below the
    // lowest free one is taken, so the limit is set right there.
    const int lowestFree = ::dup(0);
    QVERIFY(lowestFree >= 0);
    ::close(lowestFree);
    rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowestFree);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);

    QString toolkitError;
    {
        QTcpServer probe;
        QVERIFY(!probe.listen(QHostAddress::AnyIPv4, 0));
        toolkitError = probe.errorString();
    }

    QString title, text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool boxSeen = false;
    // Waits for the box, which runs its own loop inside the constructor; if
    // it never comes up, or is not a message box, the deadline ends the
    // wait and whatever window is modal, so that the test fails, not hangs.
    QElapsedTimer sinceStart;
    sinceStart.start();
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box) {
            poll.stop();
            boxSeen = true;
            title = box->windowTitle();
            text = box->text();
            buttons = box->standardButtons();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        } else if (sinceStart.elapsed() > 5000) {
            poll.stop();
            if (modal)
                modal->close();
        }
    });
    poll.start(10);
    const QWidgetList widgetsBefore = QApplication::allWidgets();
    Server failed;
    setrlimit(RLIMIT_NOFILE, &saved);
    poll.stop();

    QVERIFY2(boxSeen, "no message box within 5 s");
    QCOMPARE(title, QStringLiteral("Motlet Server"));
    QCOMPARE(text, "Unable to start the server: " + toolkitError + ".");
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(icon, QMessageBox::Critical);

    QVERIFY(!failed.isListening());
    QVERIFY(!failed.isVisible());
    QVERIFY(failed.windowTitle().isEmpty());
    QVERIFY(!failed.layout());
    QVERIFY(!failed.findChild<QLabel *>());
    QVERIFY(!failed.findChild<QPushButton *>());
    QVERIFY(!failed.findChild<QTextEdit *>());
    // The label, button and log were never adopted, and are gone: the only
    // widget left of the failed construction is the dialog itself.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidgetList left = QApplication::allWidgets();
    for (QWidget *widget : widgetsBefore)
        left.removeOne(widget);
    QCOMPARE(left, QWidgetList{ &failed });
}

void tst_Server::brokenListeningSocket_data()
{
    QTest::addColumn<bool>("portTaken");

    QTest::newRow("port free") << false;
    // By another program, between the break and the server's next look.
    QTest::newRow("port taken") << true;
}

void tst_Server::brokenListeningSocket()
{
    QFETCH(bool, portTaken);

    // Shut down as another process could do to it, through a copy of the
    // descriptor: clients are then refused while the socket stays open.
    QLabel *status = server->findChild<QLabel *>();
    const QString running = status->text();
    const quint16 listenedOn = port();
    const int listening = listeningDescriptor(listenedOn);
    QVERIFY(listening >= 0);
    QCOMPARE(::shutdown(listening, SHUT_RDWR), 0);
    int taker = -1;
    if (portTaken) {
        taker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(listenedOn);
        QCOMPARE(::bind(taker, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        QCOMPARE(::listen(taker, 1), 0);
    }
    // A client wakes the broken socket's watch, and is refused.
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, listenedOn);
    if (portTaken) {
        const QString stopped = QStringLiteral("The server has stopped accepting clients on port %1: "
                                               "Invalid argument.\nListening on it again failed: "
                                               "The bound address is already in use.")
                                    .arg(listenedOn);
        QTRY_COMPARE(status->text(), stopped);
        QCOMPARE(status->accessibleDescription(), stopped);
        QVERIFY(!server->isListening());
        ::close(taker);
    } else {
        QTRY_VERIFY(listeningDescriptor(listenedOn) >= 0);
        QCOMPARE(port(), listenedOn);
        QCOMPARE(status->text(), running);
        // The new socket is watched as the first was.
        for (int i = 0; i < 3; ++i)
            QVERIFY(sayingIndexOf(fetch()) >= 0);
    }
}

void tst_Server::descriptorGivenBackServesTheNextAtOnce()
{
    // One descriptor for clients, held by a socket object that finishes a
    // frame the system took in part: the next client waits for it, and is
    // served as soon as the socket object is done, not at the next retry.
    Listener *listener = server->findChild<Listener *>();
    QVERIFY(listener);
    listener->setRetryInterval(60000);
    std::vector<int> clients;
    sockaddr_in address = loopback(port());
    for (int i = 0; i < 3; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(fd >= 0);
        clients.push_back(fd);
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    }
    sendLimit = 1;
    const int lowestFree = DescriptorProbe::lowestFree();
    listener->budget().start(lowestFree);
    rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowestFree + 1);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &tight), 0);

    std::vector<QByteArray> received(clients.size());
    std::vector<bool> ended(clients.size(), false);
    const auto allEnded = [&] {
        for (size_t i = 0; i < clients.size(); ++i) {
            char buffer[256];
            ssize_t got;
            while ((got = ::recv(clients[i], buffer, sizeof(buffer), MSG_DONTWAIT)) > 0)
                received[i].append(buffer, int(got));
            if (got == 0)
                ended[i] = true;
        }
        return std::all_of(ended.begin(), ended.end(), [](bool end) { return end; });
    };
    QElapsedTimer timer;
    timer.start();
    while (!allEnded() && timer.elapsed() < 5000)
        QTest::qWait(10);
    setrlimit(RLIMIT_NOFILE, &saved);
    for (int fd : clients)
        ::close(fd);
    QVERIFY2(limitedSends >= int(clients.size()), "the frames went some other way");
    for (const QByteArray &frame : received)
        QVERIFY2(sayingIndexOf(frame) >= 0, frame.toHex(' ').constData());
    QTRY_COMPARE(logLines().size(), int(clients.size()));
}

QTEST_MAIN(tst_Server)
#include "tst_server.moc"
