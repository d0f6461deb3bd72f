// SPDX-License-Identifier: MIT
#include "listener.h"

#include <QChildEvent>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimerEvent>

#include <cerrno>
#include <climits>
#include <cstring>

#ifdef Q_OS_UNIX
#  include <fcntl.h>
#  include <netinet/in.h>
#  include <sys/resource.h>
#  include <sys/socket.h>
#  include <unistd.h>
#  ifdef MOTLET_POISON_ACCEPT4
// Builds the path of systems without accept4() on one that has it.
#    undef SOCK_NONBLOCK
#    pragma GCC poison accept4 SOCK_NONBLOCK
#  endif
#elif defined(Q_OS_WIN)
#  include <winsock2.h>
#  include <ws2tcpip.h>
#endif

namespace {

// The peer's port as the system tells it; 0 once the client has gone.
quint16 peerPortOf(qintptr descriptor)
{
    sockaddr_storage peer = {};
#ifdef Q_OS_WIN
    int size = int(sizeof(peer));
    if (::getpeername(SOCKET(descriptor), reinterpret_cast<sockaddr *>(&peer), &size) != 0)
        return 0;
#else
    socklen_t size = sizeof(peer);
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&peer), &size) != 0)
        return 0;
#endif
    if (peer.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in *>(&peer)->sin_port);
    if (peer.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 *>(&peer)->sin6_port);
    return 0;
}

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

#ifdef Q_OS_UNIX
enum class AcceptFailure {
    NextClient,      // this client is lost; the next may be accepted at once
    NoneWaiting,     // nobody is waiting any more
    OutOfResources,  // try again once descriptors or memory come back
    Fatal            // the listening socket itself is broken
};

AcceptFailure classify(int error)
{
    switch (error) {
    case EAGAIN:
#  if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#  endif
        return AcceptFailure::NoneWaiting;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return AcceptFailure::OutOfResources;
    // An interrupted call, a client that left while waiting, and the
    // network errors of a single connection that Linux passes on from
    // accept(): its manual says to treat them like EAGAIN and try again.
    // EPERM is a firewall's refusal of this one client.
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
#  ifdef ENONET
    case ENONET:
#  endif
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
    case EPERM:
        return AcceptFailure::NextClient;
    default:
        // EBADF, EINVAL, ENOTSOCK: retrying can only fail again.
        return AcceptFailure::Fatal;
    }
}
#endif // Q_OS_UNIX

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
            waitForDescriptors();
    });
#endif
}

Listener::~Listener()
{
    close();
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
    stopAcceptingHere();
    paused = false;
    waitingForDescriptors = false;
    acceptFailure = QAbstractSocket::UnknownSocketError;
    acceptFailureText.clear();
#ifdef Q_OS_UNIX
#  if QT_VERSION < QT_VERSION_CHECK(6, 3, 0)
    // Listening again on a listening socket sets its queue's length.
    ::listen(int(socketDescriptor()), systemMaximumBacklog());
#  endif
    // A duplicate, so that this class's notifier never shares a descriptor
    // number with the toolkit's, whatever a caller does to the latter.
    const int fd = ::fcntl(int(socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        // No descriptor to spare: the toolkit goes on accepting, into the
        // same queue.
        return true;
    }
    QTcpServer::pauseAccepting();
    acceptFd = fd;
    acceptPort = serverPort();
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &Listener::acceptPending);
#endif
    return true;
}

void Listener::close()
{
    stopAcceptingHere();
    QTcpServer::close();
}

void Listener::pauseAccepting()
{
    paused = true;
    if (notifier)
        updateNotifier();
    else
        QTcpServer::pauseAccepting();
}

void Listener::resumeAccepting()
{
    paused = false;
    if (notifier)
        updateNotifier();
    else if (!waitingForDescriptors)
        QTcpServer::resumeAccepting();
}

bool Listener::hasPendingConnections() const
{
    return !pending.isEmpty() && !closedThroughTheBase();
}

QTcpSocket *Listener::nextPendingConnection()
{
    if (closedThroughTheBase())
        stopAcceptingHere();
    if (pending.isEmpty())
        return nullptr;
    const Pending next = pending.takeFirst();
    // The socket object is made only now, so that accepting stays cheap and
    // a caller could answer from the descriptor alone. If the system has no
    // resources for the object, the client is closed and none is handed
    // out: newConnection() was emitted for it nonetheless.
    auto *socket = new AcceptedSocket(this);
    if (!socket->setSocketDescriptor(next.descriptor)) {
        closeDescriptor(next.descriptor);
        delete socket;
        socket = nullptr;
    } else {
        socket->adoptPeer(next.peerAddress(), next.peerPort);
    }
    updateNotifier();
    return socket;
}

qintptr Listener::nextPendingDescriptor(quint16 *peerPort)
{
    if (closedThroughTheBase())
        stopAcceptingHere();
    if (pending.isEmpty())
        return -1;
    const Pending next = pending.takeFirst();
    *peerPort = next.peerPort;
    updateNotifier();
    return next.descriptor;
}

void Listener::releaseDescriptor(qintptr descriptor)
{
    closeDescriptor(descriptor);
    // The next descriptor will take this number or a lower one.
    if (descriptor < qintptr(wakeUpCeiling))
        roomForNext = true;
    if (waitingForDescriptors)
        retryAfterWaiting();
}

QTcpSocket *Listener::socketForDescriptor(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        closeDescriptor(descriptor);
        delete socket;
        return nullptr;
    }
    return socket;
}

void Listener::incomingConnection(qintptr socketDescriptor)
{
    // The toolkit's own accepting, as after waitForNewConnection(); it
    // emits newConnection() itself. It names no peer: a socket object asks
    // the system, and so does this for nextPendingDescriptor().
    Pending accepted;
    accepted.descriptor = socketDescriptor;
    accepted.peerPort = peerPortOf(socketDescriptor);
    pending.append(accepted);
}

QHostAddress Listener::Pending::peerAddress() const
{
    switch (peerProtocol) {
    case QAbstractSocket::IPv4Protocol:
        return QHostAddress(peerIPv4);
    case QAbstractSocket::IPv6Protocol:
        return QHostAddress(peerIPv6);
    default:
        return QHostAddress();
    }
}

bool Listener::closedThroughTheBase() const
{
    // The port cannot be listened on twice, so a port that differs from
    // this class's means the toolkit's socket was closed and another made.
    return !QTcpServer::isListening() || (acceptFd >= 0 && serverPort() != acceptPort);
}

void Listener::stopAcceptingHere()
{
    retryTimer.stop();
    waitingForDescriptors = false;
    if (notifier) {
        notifier->setEnabled(false);
        delete notifier;
        notifier = nullptr;
    }
    if (acceptFd >= 0) {
        closeDescriptor(acceptFd);
        acceptFd = -1;
    }
    acceptPort = 0;
    dropPending();
}

void Listener::dropPending()
{
    for (const Pending &entry : std::as_const(pending))
        closeDescriptor(entry.descriptor);
    pending.clear();
}

void Listener::closeDescriptor(qintptr descriptor)
{
#ifdef Q_OS_UNIX
    ::close(int(descriptor));
#else
    ::closesocket(SOCKET(descriptor));
#endif
}

void Listener::updateNotifier()
{
    if (notifier) {
        notifier->setEnabled(!paused && !waitingForDescriptors
                             && pending.size() < maxPendingConnections());
    }
}

void Listener::waitForDescriptors()
{
    waitingForDescriptors = true;
    updateNotifier();
#ifndef Q_OS_UNIX
    QTcpServer::pauseAccepting();
#endif
    retryTimer.start(retryMs, this);
}

void Listener::retryAfterWaiting()
{
#ifdef Q_OS_UNIX
    if (acceptFd >= 0 && !hasRoomForAClient(descriptorCeiling()))
        return; // the timer keeps running
#endif
    retryTimer.stop();
    waitingForDescriptors = false;
    if (notifier)
        updateNotifier();
    else if (!paused && QTcpServer::isListening())
        QTcpServer::resumeAccepting();
}

void Listener::childEvent(QChildEvent *event)
{
    // A connection handed out has gone, and perhaps its descriptor with it.
    if (event->removed() && waitingForDescriptors)
        retryAfterWaiting();
    QTcpServer::childEvent(event);
}

void Listener::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == retryTimer.timerId())
        retryAfterWaiting();
    else
        QTcpServer::timerEvent(event);
}

#ifdef Q_OS_UNIX
void Listener::acceptPending()
{
    if (closedThroughTheBase()) {
        // QTcpServer::close() ran through a base pointer; the client who
        // woke us is refused with the port.
        stopAcceptingHere();
        return;
    }
    const int ceiling = descriptorCeiling();
    wakeUpCeiling = ceiling;
    roomForNext = false;
    for (int i = 0; i < acceptsPerWakeUp; ++i) {
        if (pending.size() >= maxPendingConnections()) {
            // nextPendingConnection() makes room and resumes.
            updateNotifier();
            return;
        }
        // A new descriptor takes the lowest free number: if that is within
        // the reserve, the client waits. Only a probe tells that number,
        // unless the last client's descriptor was handed back already.
        if (!roomForNext && !hasRoomForAClient(ceiling)) {
            waitForDescriptors();
            return;
        }
        Pending accepted;
        const int fd = acceptOne(&accepted);
        if (fd < 0) {
            const int error = errno;
            switch (classify(error)) {
            case AcceptFailure::NextClient:
                continue;
            case AcceptFailure::NoneWaiting:
                return;
            case AcceptFailure::OutOfResources:
                // Stop watching, so as not to spin on a socket that stays
                // readable.
                waitForDescriptors();
                return;
            case AcceptFailure::Fatal:
                failAccepting(error);
                return;
            }
        }
        roomForNext = false;
        pending.append(accepted);
        QPointer<Listener> self(this);
        emit newConnection();
        // A slot may have deleted or closed the listener, or paused it.
        if (!self || !notifier || !notifier->isEnabled())
            return;
    }
}

// Accepts one client, non-blocking and closed on exec, and fills in its
// descriptor and peer; -1 and errno when there is none or it fails.
int Listener::acceptOne(Pending *accepted)
{
    sockaddr_storage peer = {};
    socklen_t peerSize = sizeof(peer);
    auto *peerAddress = reinterpret_cast<sockaddr *>(&peer);
#  ifdef MOTLET_HAVE_ACCEPT4
    const int fd = ::accept4(acceptFd, peerAddress, &peerSize, SOCK_NONBLOCK | SOCK_CLOEXEC);
#  else
    // Between accept() and FD_CLOEXEC a fork in another thread could inherit
    // the descriptor; this program starts no processes.
    const int fd = ::accept(acceptFd, peerAddress, &peerSize);
    if (fd >= 0) {
        if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0
            || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
    }
#  endif
    if (fd < 0)
        return -1;
    accepted->descriptor = fd;
    if (peer.ss_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&peer);
        accepted->peerProtocol = QAbstractSocket::IPv4Protocol;
        accepted->peerIPv4 = ntohl(in->sin_addr.s_addr);
        accepted->peerPort = ntohs(in->sin_port);
    } else if (peer.ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&peer);
        accepted->peerProtocol = QAbstractSocket::IPv6Protocol;
        std::memcpy(&accepted->peerIPv6, &in6->sin6_addr, sizeof(accepted->peerIPv6));
        accepted->peerPort = ntohs(in6->sin6_port);
    }
    return fd;
}

void Listener::failAccepting(int error)
{
    // As QTcpServer does: accepting pauses until resumeAccepting().
    paused = true;
    updateNotifier();
    switch (error) {
    case EBADF:
    case EINVAL:
    case ENOTSOCK:
        acceptFailure = QAbstractSocket::UnsupportedSocketOperationError;
        break;
    case EACCES:
        acceptFailure = QAbstractSocket::SocketAccessError;
        break;
    default:
        acceptFailure = QAbstractSocket::UnknownSocketError;
        break;
    }
    acceptFailureText = qt_error_string(error);
    emit acceptError(acceptFailure);
}

// The first descriptor number that accepting leaves to the rest of the
// program.
int Listener::descriptorCeiling()
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || limit.rlim_cur > rlim_t(INT_MAX)) {
        return INT_MAX;
    }
    return int(limit.rlim_cur) - descriptorReserve;
}

// Whether the next client's descriptor would lie below the ceiling. The
// number accept() would give is the lowest free one, which only a probe
// tells: the numbers above the last client's may be held by anything.
bool Listener::hasRoomForAClient(int ceiling) const
{
    const int probe = ::fcntl(acceptFd, F_DUPFD_CLOEXEC, 0);
    if (probe < 0)
        return false;
    ::close(probe);
    return probe < ceiling;
}
#endif // Q_OS_UNIX
