// SPDX-License-Identifier: MIT
#ifndef LISTENER_H
#define LISTENER_H

#include <QAbstractSocket>
#include <QBasicTimer>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>

QT_BEGIN_NAMESPACE
class QSocketNotifier;
QT_END_NAMESPACE

// A QTcpServer that keeps serving when the process runs out of descriptors
// or memory, and that never lets its clients take the last descriptors the
// toolkit itself needs (the display connection's buffers, shared-memory
// drawing buffers, plugins, a pool thread's event loop).
//
// QTcpServer keeps the listening socket, so that serverPort(),
// serverAddress(), isListening() and socketDescriptor() are its own, but
// its accepting is paused for good: this class accepts on a duplicate of
// the socket's descriptor, watched by a notifier of its own. The toolkit's
// watcher is never turned on by this class, and no two notifiers ever
// watch one descriptor number, which Qt's own event dispatcher does not
// allow. Accepted connections wait in this class's queue, behind
// hasPendingConnections() and nextPendingConnection(), as bare descriptors
// with the peer accept() named: a socket object is made only when one is
// taken, so that accepting stays cheap and a connection could be answered
// from its descriptor alone. newConnection() is emitted once for every
// connection queued, never for one that was not; nextPendingConnection()
// returns nullptr when the queue is empty, or when the system has no
// resources for the socket object (the client is then closed).
//
// When accept() fails for want of descriptors, memory or buffers, the
// clients wait in the system's queue and accepting goes on after
// retryInterval(), or as soon as a connection handed out is gone. Accepting
// also rests while fewer than descriptorReserve descriptors would be left
// under the process's limit, read anew at every wake-up since it can change
// at run time.
//
// QTcpServer's listen(), close(), pauseAccepting() and resumeAccepting()
// are not virtual. Call them on a Listener. Through a QTcpServer pointer:
// - listen() listens with the toolkit's own accepting, without the remedies
//   above; its connections still come through this class's queue.
// - close() closes the toolkit's descriptor at once; this class closes its
//   duplicate, and with it the port, at its next wake-up, that is when the
//   next client arrives (who is then refused). Until then the port takes
//   connections.
// - pauseAccepting() does not stop this class's accepting; resumeAccepting()
//   lets the toolkit accept as well, into the same queue.
// Everything else works through either pointer: serverPort(),
// serverAddress(), isListening(), setMaxPendingConnections() (honoured by
// this class's accepting), hasPendingConnections(), nextPendingConnection()
// and waitForNewConnection(), which lets the toolkit accept what is waiting,
// into the same queue. QTcpServer has no setter for serverError() and
// errorString(): they report listening failures only, and a failure of
// accepting is told by acceptError() and lastAcceptError().
class Listener : public QTcpServer
{
    Q_OBJECT

public:
    explicit Listener(QObject *parent = nullptr);
    ~Listener() override;

    bool listen(const QHostAddress &address = QHostAddress::Any, quint16 port = 0);
    void close();
    void pauseAccepting();
    void resumeAccepting();

    bool hasPendingConnections() const override;
    QTcpSocket *nextPendingConnection() override;

    // Takes the next connection as its bare descriptor, for a caller that
    // answers it without a socket object, and tells the peer's port; -1
    // when the queue is empty. The caller owns the descriptor: it hands it
    // back with releaseDescriptor(), or makes a socket of it with
    // socketForDescriptor().
    qintptr nextPendingDescriptor(quint16 *peerPort);
    // Closes a descriptor taken with nextPendingDescriptor(). Accepting
    // that waited for descriptors goes on, as when a socket handed out is
    // gone.
    void releaseDescriptor(qintptr descriptor);
    // A socket object, a child of this listener like those handed out by
    // nextPendingConnection(), for a descriptor taken with
    // nextPendingDescriptor(); nullptr, and the descriptor closed, when the
    // system has no resources for it.
    QTcpSocket *socketForDescriptor(qintptr descriptor);

    // Why accepting stopped, after acceptError(); until then, as with
    // QTcpServer::serverError(), UnknownSocketError and an empty text.
    QAbstractSocket::SocketError lastAcceptError() const { return acceptFailure; }
    QString lastAcceptErrorString() const { return acceptFailureText; }

    int retryInterval() const { return retryMs; }
    void setRetryInterval(int milliseconds) { retryMs = milliseconds; }

    // The largest queue of waiting clients the system allows.
    static int systemMaximumBacklog();

    // Clients accepted per wake-up, so that a flood leaves room for the
    // window: 256 deliveries take a few milliseconds.
    static constexpr int acceptsPerWakeUp = 256;

    // Descriptors below the process's limit that accepting leaves free for
    // the rest of the program, which takes a few at moments it does not
    // choose: a drawing buffer shared with the X server when the window
    // grows, the icons and plugins of a menu, a pool thread's event loop.
    static constexpr int descriptorReserve = 16;

protected:
    void incomingConnection(qintptr socketDescriptor) override;
    void childEvent(QChildEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // An accepted connection, kept as the bare descriptor and the peer that
    // accept() named; it becomes a socket object only when it is taken, so
    // that one can also be answered without one. The peer's address stays
    // in plain numbers until then: a QHostAddress costs an allocation, and
    // most connections never need one.
    struct Pending
    {
        qintptr descriptor = -1;
        quint16 peerPort = 0;
        QAbstractSocket::NetworkLayerProtocol peerProtocol = QAbstractSocket::UnknownNetworkLayerProtocol;
        quint32 peerIPv4 = 0;
        Q_IPV6ADDR peerIPv6 = {};

        QHostAddress peerAddress() const;
    };

#ifdef Q_OS_UNIX
    void acceptPending();
    int acceptOne(Pending *accepted);
    void failAccepting(int error);
    static int descriptorCeiling();
    bool hasRoomForAClient(int ceiling) const;
#endif
    bool closedThroughTheBase() const;
    void stopAcceptingHere();
    void waitForDescriptors();
    void retryAfterWaiting();
    void updateNotifier();
    void dropPending();
    static void closeDescriptor(qintptr descriptor);

    QList<Pending> pending;
    QSocketNotifier *notifier = nullptr;
    int acceptFd = -1;
    quint16 acceptPort = 0;
    QBasicTimer retryTimer;
    int retryMs = 100;
    bool paused = false;
    bool waitingForDescriptors = false;
    // Within one wake-up: the ceiling read at its start, and whether the
    // lowest free descriptor is known to lie below it, because the last
    // client's descriptor, below the ceiling, has been released since it
    // was accepted. Only the slots of newConnection() run in between, and
    // they open no descriptors of their own here.
    int wakeUpCeiling = 0;
    bool roomForNext = false;
    QAbstractSocket::SocketError acceptFailure = QAbstractSocket::UnknownSocketError;
    QString acceptFailureText;
};

#endif // LISTENER_H
