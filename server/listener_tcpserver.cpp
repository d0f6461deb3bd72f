// SPDX-License-Identifier: MIT
// The listener where there is no Unix socket interface: a private
// QTcpServer accepts, and the listener queues what it accepted.
#include "listener.h"
#include "socketport.h"

#include <QHostAddress>
#include <QTcpServer>

#include <climits>

#ifdef Q_OS_WIN
#  include <winsock2.h>
#  include <ws2tcpip.h>
#endif

namespace {

// Queues the descriptors the toolkit accepts, with the peer's port. The
// toolkit does not pass on the peer that accept() named, and the system
// no longer names it once the client has gone, so such a client's port is 0.
class ToolkitAcceptor : public QTcpServer
{
public:
    ToolkitAcceptor(QList<Listener::Client> *queue, Listener *listener)
        : QTcpServer(listener), queue(queue)
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        sockaddr_storage peer = {};
        int size = int(sizeof(peer));
        Listener::Client client;
        client.descriptor = descriptor;
        if (::getpeername(SOCKET(descriptor), reinterpret_cast<sockaddr *>(&peer), &size) == 0)
            client.peerPort = portOf(peer);
        queue->append(client);
    }

private:
    QList<Listener::Client> *queue;
};

} // namespace

bool Listener::listen(Address address, quint16 port)
{
    close();
    toolkit = new ToolkitAcceptor(&pending, this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
    // The system caps the queue at what it allows.
    toolkit->setListenBacklogSize(INT_MAX);
#endif
    toolkit->setMaxPendingConnections(INT_MAX);
    const QHostAddress host(address == Address::LoopbackIPv4 ? QHostAddress::LocalHost
                                                             : QHostAddress::AnyIPv4);
    if (!toolkit->listen(host, port)) {
        errorText = toolkit->errorString();
        delete toolkit;
        toolkit = nullptr;
        return false;
    }
    errorText.clear();
    paused = false;
    waitingForDescriptors = false;
    connect(toolkit, &QTcpServer::newConnection, this, &Listener::newClient);
    // When the toolkit stops for want of resources, it is resumed after the
    // retry interval, or once a descriptor is free.
    connect(toolkit, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::SocketResourceError) {
            waitForDescriptors();
        } else {
            paused = true;
            errorText = toolkit->errorString();
            emit acceptFailed();
        }
    });
    return true;
}

void Listener::close()
{
    retryTimer.stop();
    waitingForDescriptors = false;
    delete toolkit;
    toolkit = nullptr;
    closePending();
}

bool Listener::isListening() const
{
    return toolkit && toolkit->isListening();
}

quint16 Listener::serverPort() const
{
    return toolkit ? toolkit->serverPort() : 0;
}

void Listener::updateNotifier()
{
    if (!toolkit)
        return;
    if (!paused && !waitingForDescriptors && pending.size() < maxPending)
        toolkit->resumeAccepting();
    else
        toolkit->pauseAccepting();
}

void Listener::closeDescriptor(qintptr descriptor)
{
    ::closesocket(SOCKET(descriptor));
}

// The toolkit does not say how many descriptors are free; accepting goes
// on and finds out.
bool Listener::hasRoomNow()
{
    return true;
}
