// SPDX-License-Identifier: MIT
// What the listener does alike on every system; listener_unix.cpp and
// listener_tcpserver.cpp hold the listening and accepting.
#include "listener.h"

#include <QTimerEvent>

Listener::Listener(QObject *parent)
    : QObject(parent)
{
}

Listener::~Listener()
{
    close();
}

// Accepted clients nobody took are closed with the port: each sees the end
// of its connection now rather than waiting for a frame.
void Listener::closePending()
{
    for (const Client &client : std::as_const(pending))
        closeDescriptor(client.descriptor);
    openClients = qMax(0, openClients - int(pending.size()));
    pending.clear();
}

void Listener::pauseAccepting()
{
    paused = true;
    updateNotifier();
}

void Listener::resumeAccepting()
{
    paused = false;
    updateNotifier();
}

Listener::Client Listener::nextClient()
{
    if (pending.isEmpty())
        return Client();
    // Only a full queue leaves the socket unwatched on its own account:
    // below that, taking a client changes nothing the notifier depends on.
    const bool wasFull = pending.size() >= maxPending;
    const Client next = pending.takeFirst();
    if (wasFull)
        updateNotifier();
    return next;
}

void Listener::setMaxPendingClients(int count)
{
    maxPending = count;
    updateNotifier();
}

void Listener::waitForDescriptors()
{
    // Not watching the socket, so as not to spin on one that stays
    // readable.
    waitingForDescriptors = true;
    updateNotifier();
    retryTimer.start(retryMs, this);
}

void Listener::descriptorFreed()
{
    if (openClients > 0)
        --openClients;
    retryAfterWaiting();
}

// What the rest of the program holds grows after listening: the window's
// first paint makes a drawing buffer shared with the display server, and
// some releases open more. So it is counted again, from the lowest free
// number, whenever no client's descriptor is open, and the reserve always
// leaves a client room above what the program holds now.
void Listener::countHeldDescriptors(int lowestFree)
{
    if (openClients == 0 && lowestFree >= 0)
        descriptors.start(lowestFree);
}

void Listener::retryAfterWaiting()
{
    if (!waitingForDescriptors)
        return;
    if (!hasRoomNow())
        return; // the timer keeps running
    retryTimer.stop();
    waitingForDescriptors = false;
    updateNotifier();
}

void Listener::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == retryTimer.timerId())
        retryAfterWaiting();
    else
        QObject::timerEvent(event);
}
