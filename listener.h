#ifndef LISTENER_H
#define LISTENER_H

#include <QQueue>
#include <QTcpServer>

QT_BEGIN_NAMESPACE
class QSocketNotifier;
class QTimer;
QT_END_NAMESPACE

// A QTcpServer that keeps serving when the process runs out of descriptors
// or memory. QTcpServer's own accepting then either stops for good or, once
// it has seen a harmless "try again", retries the failing accept() at full
// speed. Here a failed accept() leaves the clients waiting in the system's
// queue, and accepting goes on after a pause, or as soon as one of the
// connections handed out is gone and has given its descriptor back.
class Listener : public QTcpServer
{
    Q_OBJECT

public:
    explicit Listener(QObject *parent = nullptr);

    // listen(), then accept through this class.
    bool start(const QHostAddress &address, quint16 port);

    bool hasPendingConnections() const override;
    QTcpSocket *nextPendingConnection() override;

protected:
    void childEvent(QChildEvent *event) override;

private:
    void acceptPending();
    void resume();

    QSocketNotifier *notifier = nullptr;
    QTimer *retryTimer;
    QQueue<QTcpSocket *> pending;
};

#endif // LISTENER_H
