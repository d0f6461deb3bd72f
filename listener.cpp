#include "listener.h"

#include <QChildEvent>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

Listener::Listener(QObject *parent)
    : QTcpServer(parent), retryTimer(new QTimer(this))
{
    retryTimer->setSingleShot(true);
    retryTimer->setInterval(100);
    connect(retryTimer, &QTimer::timeout, this, &Listener::resume);
}

bool Listener::start(const QHostAddress &address, quint16 port)
{
    if (!listen(address, port))
        return false;
    // QTcpServer keeps its listening socket; only the accepting is ours.
    pauseAccepting();
    notifier = new QSocketNotifier(socketDescriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &Listener::acceptPending);
    return true;
}

bool Listener::hasPendingConnections() const
{
    return !pending.isEmpty();
}

QTcpSocket *Listener::nextPendingConnection()
{
    return pending.isEmpty() ? nullptr : pending.dequeue();
}

void Listener::acceptPending()
{
    // A bounded batch per wake-up keeps the window responsive in a flood
    // (256 deliveries take a few milliseconds); the notifier fires again
    // while clients are waiting. Larger batches mean fewer, larger layout
    // passes of the log.
    for (int i = 0; i < 256; ++i) {
        const int fd = ::accept4(int(socketDescriptor()), nullptr, nullptr,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors, memory or buffers: stop watching, so
                // as not to spin on a socket that stays readable.
                notifier->setEnabled(false);
                retryTimer->start();
            }
            return;
        }
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(fd)) {
            ::close(fd);
            delete socket;
            continue;
        }
        pending.enqueue(socket);
        emit newConnection();
    }
}

void Listener::childEvent(QChildEvent *event)
{
    // A connection handed out has gone, and its descriptor with it.
    if (event->removed())
        resume();
    QTcpServer::childEvent(event);
}

void Listener::resume()
{
    if (notifier && !notifier->isEnabled()) {
        retryTimer->stop();
        notifier->setEnabled(true);
    }
}
