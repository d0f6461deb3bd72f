// SPDX-License-Identifier: MIT
#ifndef LISTENER_H
#define LISTENER_H

#include "descriptorbudget.h"

#include <QBasicTimer>
#include <QList>
#include <QObject>
#include <QString>

QT_BEGIN_NAMESPACE
class QSocketNotifier;
class QTcpServer;
QT_END_NAMESPACE

// Accepts clients on a listening socket of its own and hands each out as
// the bare descriptor with the peer's port that accept() returned, which
// the system still tells of a client that has reset since.
//
// It keeps serving when the process runs out of descriptors or memory: the
// clients then wait in the system's queue, and accepting goes on after
// retryInterval(), or at once when the caller says that a descriptor is
// free again (descriptorFreed()). It leaves the descriptors that its
// DescriptorBudget reserves to the rest of the program: near the budget's
// ceiling it asks for the next descriptor's number before each accept();
// far from it, where that costs more than it tells, it checks the number
// accept() returned, and should the rest of the program have opened so
// many descriptors meanwhile that this client's lies in the reserve, the
// client is still handed out (its delivery frees the descriptor again
// within the same wake-up) and accepting waits for room.
//
// On Unix it owns the socket and accepts with accept4() (or accept());
// elsewhere a private QTcpServer accepts, and the peer of a client that
// has reset before being accepted is then unknown (port 0).
class Listener : public QObject
{
    Q_OBJECT

public:
    struct Client
    {
        qintptr descriptor = -1;
        quint16 peerPort = 0;
    };

    // Where to listen: IPv4 only, as the server does; loopback for a
    // program that serves this machine alone.
    enum class Address {
        AnyIPv4,
        LoopbackIPv4
    };

    explicit Listener(QObject *parent = nullptr);
    ~Listener() override;

    // Listens with the largest queue of waiting clients the system allows.
    bool listen(Address address = Address::AnyIPv4, quint16 port = 0);
    // Stops listening and closes the clients that were accepted but not
    // taken yet.
    void close();
    bool isListening() const;
    quint16 serverPort() const;
    // Why listen() failed, or why accepting stopped (acceptFailed()).
    QString errorString() const { return errorText; }

    // Accepting rests while paused; clients wait in the system's queue.
    void pauseAccepting();
    void resumeAccepting();

    bool hasPendingClients() const { return !pending.isEmpty(); }
    // The next accepted client; its descriptor is -1 when none waits. The
    // caller owns the descriptor, closes it, and then calls
    // descriptorFreed().
    Client nextClient();
    int maxPendingClients() const { return maxPending; }
    void setMaxPendingClients(int count);

    int retryInterval() const { return retryMs; }
    void setRetryInterval(int milliseconds) { retryMs = milliseconds; }

    DescriptorBudget &budget() { return descriptors; }

    // Clients accepted per wake-up, so that a flood leaves room for the
    // window: 256 deliveries take a few milliseconds.
    static constexpr int acceptsPerWakeUp = 256;

public slots:
    // A descriptor has been closed: accepting that waited for one goes on.
    void descriptorFreed();

signals:
    // Once for every client queued.
    void newClient();
    // Accepting has stopped for good until resumeAccepting(): the
    // listening socket itself is broken.
    void acceptFailed();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void acceptPending();
    bool acceptOne(Client *accepted, int *error);
    bool nearTheCeiling(int limit) const;
    void waitForDescriptors();
    void retryAfterWaiting();
    bool hasRoomNow();
    void countHeldDescriptors(int lowestFree);
    void updateNotifier();
    void closePending();
    static void closeDescriptor(qintptr descriptor);

    QList<Client> pending;
    DescriptorBudget descriptors;
    QBasicTimer retryTimer;
    QString errorText;
    QSocketNotifier *notifier = nullptr;
    QTcpServer *toolkit = nullptr; // where there is no other way to accept
    int listenFd = -1;
    int maxPending = 30;
    int retryMs = 100;
    // Clients accepted whose descriptors have not been said to be free.
    int openClients = 0;
    int lastAccepted = -1; // the descriptor the last accept() returned
    quint16 port = 0;
    bool paused = false;
    bool waitingForDescriptors = false;
};

#endif // LISTENER_H
