#include "listener.h"

#include <QChildEvent>
#include <QFile>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimerEvent>

#include <cerrno>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A socket that knows its peer even when the peer left before it was
// accepted: the system then no longer tells, but accept() did.
class AcceptedSocket : public QTcpSocket
{
public:
    using QTcpSocket::QTcpSocket;

    void adoptPeer(const QHostAddress &address, quint16 port)
    {
        if (peerPort() == 0 && port != 0) {
            setPeerAddress(address);
            setPeerPort(port);
        }
    }
};

} // namespace

Listener::Listener(QObject *parent)
    : QTcpServer(parent)
{
    // The toolkit's default of 50 drops the clients of a busy moment, and a
    // dropped client waits a second or more for its retry.
    setListenBacklogSize(systemMaximumBacklog());
}

int Listener::systemMaximumBacklog()
{
    // Linux caps every listen() at this value and says so here; elsewhere,
    // and if it cannot be read, the C library's maximum holds.
    QFile file(QStringLiteral("/proc/sys/net/core/somaxconn"));
    if (file.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int value = file.readLine().trimmed().toInt(&ok);
        if (ok && value > 0)
            return value;
    }
    return SOMAXCONN;
}

bool Listener::listen(const QHostAddress &address, quint16 port)
{
    if (!QTcpServer::listen(address, port))
        return false;
    // QTcpServer keeps its listening socket; only the accepting is ours.
    QTcpServer::pauseAccepting();
    delete notifier;
    notifier = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &Listener::acceptPending);
    paused = false;
    exhausted = false;
    queued = 0;
    return true;
}

void Listener::pauseAccepting()
{
    paused = true;
    retryTimer.stop();
    if (notifier)
        notifier->setEnabled(false);
    else
        QTcpServer::pauseAccepting();
}

void Listener::resumeAccepting()
{
    paused = false;
    if (notifier)
        resume();
    else
        QTcpServer::resumeAccepting();
}

QTcpSocket *Listener::nextPendingConnection()
{
    QTcpSocket *socket = QTcpServer::nextPendingConnection();
    if (!socket)
        return nullptr;
    --queued;
    if (notifier) {
        // As in QTcpServer, taking a connection resumes accepting, which
        // the toolkit has just turned back on: ours goes on instead.
        QTcpServer::pauseAccepting();
        paused = false;
        resume();
    }
    return socket;
}

void Listener::incomingConnection(qintptr socketDescriptor)
{
    // The toolkit's own accepting, as after waitForNewConnection().
    queueConnection(socketDescriptor, QHostAddress(), 0);
}

void Listener::queueConnection(qintptr socketDescriptor, const QHostAddress &peerAddress,
                               quint16 peerPort)
{
    auto *socket = new AcceptedSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        ::close(int(socketDescriptor));
        delete socket;
        return;
    }
    socket->adoptPeer(peerAddress, peerPort);
    addPendingConnection(socket);
    ++queued;
}

void Listener::acceptPending()
{
    for (int i = 0; i < acceptsPerWakeUp; ++i) {
        if (!isListening()) {
            // close() took the listening socket away, perhaps from a slot.
            stopWatching();
            return;
        }
        if (queued >= maxPendingConnections()) {
            // nextPendingConnection() makes room and resumes.
            notifier->setEnabled(false);
            return;
        }
        sockaddr_storage peer = {};
        socklen_t peerSize = sizeof(peer);
        const int fd = ::accept4(int(socketDescriptor()), reinterpret_cast<sockaddr *>(&peer),
                                 &peerSize, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // Interrupted, or a client that left while waiting: try the next.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors, memory or buffers: stop watching, so
                // as not to spin on a socket that stays readable.
                exhausted = true;
                notifier->setEnabled(false);
                retryTimer.start(retryMs, this);
            }
            return;
        }
        QHostAddress address;
        quint16 port = 0;
        if (peer.ss_family == AF_INET) {
            const auto *in = reinterpret_cast<const sockaddr_in *>(&peer);
            address.setAddress(ntohl(in->sin_addr.s_addr));
            port = ntohs(in->sin_port);
        } else if (peer.ss_family == AF_INET6) {
            const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&peer);
            address.setAddress(in6->sin6_addr.s6_addr);
            port = ntohs(in6->sin6_port);
        }
            queueConnection(fd, address, port);
        emit newConnection();
    }
}

void Listener::childEvent(QChildEvent *event)
{
    if (event->removed()) {
        if (notifier && !isListening()) {
            // close() has deleted the queue and the listening socket.
            stopWatching();
        } else if (exhausted) {
            // A connection handed out has gone, and its descriptor with it.
            resume();
        }
    }
    QTcpServer::childEvent(event);
}

void Listener::stopWatching()
{
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
    retryTimer.stop();
    queued = 0;
}

void Listener::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == retryTimer.timerId())
        resume();
    else
        QTcpServer::timerEvent(event);
}

void Listener::resume()
{
    retryTimer.stop();
    exhausted = false;
    if (notifier && !paused && queued < maxPendingConnections())
        notifier->setEnabled(true);
}
