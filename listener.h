#ifndef LISTENER_H
#define LISTENER_H

#include <QBasicTimer>
#include <QHostAddress>
#include <QTcpServer>

QT_BEGIN_NAMESPACE
class QSocketNotifier;
QT_END_NAMESPACE

// A QTcpServer that keeps serving when the process runs out of descriptors
// or memory. QTcpServer's own accepting then either stops for good or, once
// it has seen a harmless "try again", retries the failing accept() at full
// speed. After listen() this class accepts by itself: a failed accept()
// leaves the clients waiting in the system's queue, and accepting goes on
// after retryInterval(), or as soon as one of the connections handed out is
// gone and has given its descriptor back.
//
// Everything else is QTcpServer's: connections are queued with
// addPendingConnection(), and waitForNewConnection(),
// setMaxPendingConnections() and close() keep their meaning. Through a
// QTcpServer pointer, pauseAccepting() and resumeAccepting() reach only the
// toolkit's accepting; through a Listener they reach both.
class Listener : public QTcpServer
{
    Q_OBJECT

public:
    explicit Listener(QObject *parent = nullptr);

    // Hides QTcpServer::listen(), which is not virtual; a caller that goes
    // through the base class gets QTcpServer's own accepting, which works
    // but has no remedy for running out of descriptors.
    bool listen(const QHostAddress &address = QHostAddress::Any, quint16 port = 0);

    // Pause and resume this class's accepting as well as QTcpServer's.
    void pauseAccepting();
    void resumeAccepting();

    QTcpSocket *nextPendingConnection() override;

    int retryInterval() const { return retryMs; }
    void setRetryInterval(int milliseconds) { retryMs = milliseconds; }

    // The largest queue of waiting clients the system allows.
    static int systemMaximumBacklog();

    // Clients accepted per wake-up, so that a flood leaves room for the
    // window: 256 deliveries take a few milliseconds.
    static constexpr int acceptsPerWakeUp = 256;

protected:
    void incomingConnection(qintptr socketDescriptor) override;
    void childEvent(QChildEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
#ifdef Q_OS_UNIX
    void acceptPending();
    int acceptOne(QHostAddress *address, quint16 *port);
#endif
    void resume();
    void stopWatching();
    void queueConnection(qintptr socketDescriptor, const QHostAddress &peerAddress,
                         quint16 peerPort);

    QSocketNotifier *notifier = nullptr;
    QBasicTimer retryTimer;
    int retryMs = 100;
    int queued = 0;
    bool paused = false;
    bool exhausted = false;
};

#endif // LISTENER_H
