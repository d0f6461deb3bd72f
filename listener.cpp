#include "listener.h"

#include <QChildEvent>
#include <QFile>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimerEvent>

#include <cerrno>

#ifdef Q_OS_UNIX
#  include <fcntl.h>
#  include <netinet/in.h>
#  include <sys/socket.h>
#  include <unistd.h>
#  ifdef MOTLET_POISON_ACCEPT4
// Builds the path of systems without accept4() on one that has it.
#    undef SOCK_NONBLOCK
#    pragma GCC poison accept4 SOCK_NONBLOCK
#  endif
#elif defined(Q_OS_WIN)
#  include <winsock2.h>
#endif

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
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
    // The toolkit's default of 50 drops the clients of a busy moment, and a
    // dropped client waits a second or more for its retry.
    setListenBacklogSize(systemMaximumBacklog());
#endif
#ifndef Q_OS_UNIX
    // Here the toolkit accepts; when it stops for want of resources, it is
    // resumed after the retry interval.
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::SocketResourceError && !paused)
            retryTimer.start(retryMs, this);
    });
#endif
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
#ifdef Q_OS_UNIX
    return SOMAXCONN;
#else
    return 200;
#endif
}

bool Listener::listen(const QHostAddress &address, quint16 port)
{
    if (!QTcpServer::listen(address, port))
        return false;
#ifdef Q_OS_UNIX
#  if QT_VERSION < QT_VERSION_CHECK(6, 3, 0)
    // Listening again on a listening socket sets its queue's length.
    ::listen(int(socketDescriptor()), systemMaximumBacklog());
#  endif
    // QTcpServer keeps its listening socket; only the accepting is ours.
    QTcpServer::pauseAccepting();
    delete notifier;
    notifier = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &Listener::acceptPending);
#endif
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
#ifdef Q_OS_UNIX
        ::close(int(socketDescriptor));
#else
        ::closesocket(SOCKET(socketDescriptor));
#endif
        delete socket;
        return;
    }
    socket->adoptPeer(peerAddress, peerPort);
    addPendingConnection(socket);
    ++queued;
}

#ifdef Q_OS_UNIX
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
        QHostAddress address;
        quint16 port = 0;
        const int fd = acceptOne(&address, &port);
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
        queueConnection(fd, address, port);
        emit newConnection();
    }
}

// Accepts one client, non-blocking and closed on exec, and tells its
// address; -1 and errno when there is none or it fails.
int Listener::acceptOne(QHostAddress *address, quint16 *port)
{
    sockaddr_storage peer = {};
    socklen_t peerSize = sizeof(peer);
    auto *peerAddress = reinterpret_cast<sockaddr *>(&peer);
#ifdef MOTLET_HAVE_ACCEPT4
    const int fd = ::accept4(int(socketDescriptor()), peerAddress, &peerSize,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
#else
    // Between accept() and FD_CLOEXEC a fork in another thread could inherit
    // the descriptor; this program starts no processes.
    const int fd = ::accept(int(socketDescriptor()), peerAddress, &peerSize);
    if (fd >= 0) {
        if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0
            || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
    }
#endif
    if (fd < 0)
        return -1;
    if (peer.ss_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&peer);
        address->setAddress(ntohl(in->sin_addr.s_addr));
        *port = ntohs(in->sin_port);
    } else if (peer.ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&peer);
        address->setAddress(in6->sin6_addr.s6_addr);
        *port = ntohs(in6->sin6_port);
    }
    return fd;
}
#endif // Q_OS_UNIX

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
    if (paused)
        return;
    if (notifier) {
        if (queued < maxPendingConnections())
            notifier->setEnabled(true);
    } else if (isListening()) {
        QTcpServer::resumeAccepting();
    }
}
