// SPDX-License-Identifier: MIT
// The listener on Unix: its own non-blocking socket, accepted from with
// accept4() (or accept()) whenever the socket is readable.
#include "listener.h"
#include "acceptfailure.h"
#include "descriptorprobe.h"
#include "socketport.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef MOTLET_POISON_ACCEPT4
// Builds the path of systems without accept4() on one that has it.
#  undef SOCK_NONBLOCK
#  pragma GCC poison accept4 SOCK_NONBLOCK
#endif

bool Listener::listen(Address address, quint16 port)
{
    close();
    sockaddr_in bound = {};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(port);
    bound.sin_addr.s_addr = htonl(address == Address::LoopbackIPv4 ? INADDR_LOOPBACK : INADDR_ANY);

    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    // SO_REUSEADDR lets a restarted server listen on its port again while
    // the connections of the last run linger; the largest backlog is capped
    // by the system at what it allows.
    const bool ok = fd >= 0 && ::fcntl(fd, F_SETFD, FD_CLOEXEC) == 0
        && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0
        && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) == 0
        && ::bind(fd, reinterpret_cast<sockaddr *>(&bound), sizeof(bound)) == 0
        && ::listen(fd, INT_MAX) == 0;
    if (!ok) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        // The toolkit's own words for the usual failures, which the message
        // box shows as they are.
        switch (error) {
        case EADDRINUSE:
            errorText = tr("The bound address is already in use");
            break;
        case EACCES:
            errorText = tr("The address is protected");
            break;
        case EADDRNOTAVAIL:
            errorText = tr("The address is not available");
            break;
        case EMFILE:
        case ENFILE:
        case ENOBUFS:
        case ENOMEM:
            errorText = tr("Out of resources");
            break;
        default:
            errorText = qt_error_string(error);
            break;
        }
        return false;
    }
    sockaddr_storage local = {};
    socklen_t localSize = sizeof(local);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&local), &localSize);
    listenFd = fd;
    this->port = portOf(local);
    errorText.clear();
    paused = false;
    waitingForDescriptors = false;
    lastAccepted = -1;
    descriptors.start(DescriptorProbe::lowestFree());
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &Listener::acceptPending);
    return true;
}

void Listener::close()
{
    retryTimer.stop();
    waitingForDescriptors = false;
    delete notifier;
    notifier = nullptr;
    if (listenFd >= 0)
        ::close(listenFd);
    listenFd = -1;
    port = 0;
    closePending();
}

bool Listener::isListening() const
{
    return listenFd >= 0;
}

quint16 Listener::serverPort() const
{
    return port;
}

void Listener::updateNotifier()
{
    // A full queue is not watched: the socket stays readable while clients
    // wait, and a watched readable socket wakes the loop for ever.
    if (notifier)
        notifier->setEnabled(!paused && !waitingForDescriptors && pending.size() < maxPending);
}

void Listener::acceptPending()
{
    // Read at every wake-up: the limit can change while the program runs.
    const int limit = DescriptorProbe::currentLimit();
    const QPointer<Listener> self(this);
    for (int i = 0; i < acceptsPerWakeUp; ++i) {
        if (pending.size() >= maxPending) {
            // nextClient() makes room and resumes.
            updateNotifier();
            return;
        }
        // A new descriptor takes the lowest free number: if that lies in
        // what the budget leaves to the rest of the program, the client
        // waits. Only a probe tells that number, so it is asked only where
        // the last client's number came near the ceiling; far from it, the
        // number accept() returns is checked instead (below).
        if (nearTheCeiling(limit)) {
            // One probe serves both: with no client's descriptor open, the
            // lowest free number is also what the program holds.
            const int lowest = DescriptorProbe::lowestFree();
            countHeldDescriptors(lowest);
            if (!descriptors.hasRoom(lowest, limit)) {
                waitForDescriptors();
                return;
            }
        }
        Client accepted;
        int error = 0;
        if (!acceptOne(&accepted, &error)) {
            switch (AcceptFailure::classify(error)) {
            case AcceptFailure::Kind::NextClient:
                continue;
            case AcceptFailure::Kind::NoneWaiting:
                return;
            case AcceptFailure::Kind::OutOfResources:
                waitForDescriptors();
                return;
            case AcceptFailure::Kind::Fatal:
                // Accepting pauses until resumeAccepting().
                paused = true;
                updateNotifier();
                errorText = qt_error_string(error);
                emit acceptFailed();
                return;
            }
        }
        // Should the rest of the program have opened so many descriptors
        // since the last client that this one's lies in the reserve, it
        // is still served (its delivery frees the descriptor at once), and
        // its number makes the next one ask above.
        lastAccepted = int(accepted.descriptor);
        pending.append(accepted);
        ++openClients;
        emit newClient();
        // A slot may have deleted or closed the listener, or paused it.
        if (!self || !notifier || !notifier->isEnabled())
            return;
    }
}

// Whether the next client's descriptor might lie in the reserve: the rest
// of the program opens a few descriptors at a time (an icon, a plugin),
// far fewer than the margin, so a client's number that far below the
// ceiling leaves the next one below it too, as a rule. The ceiling follows
// the limit, which may have been lowered since.
bool Listener::nearTheCeiling(int limit) const
{
    constexpr int margin = 64;
    const int last = lastAccepted >= 0 ? lastAccepted : descriptors.heldAtStart();
    return qint64(last) + margin >= descriptors.ceiling(limit);
}

// Accepts one client, non-blocking and closed on exec; false and the
// error when there is none or it fails.
bool Listener::acceptOne(Client *accepted, int *error)
{
    sockaddr_storage peer = {};
    socklen_t peerSize = sizeof(peer);
    auto *peerAddress = reinterpret_cast<sockaddr *>(&peer);
#ifdef MOTLET_HAVE_ACCEPT4
    const int fd = ::accept4(listenFd, peerAddress, &peerSize, SOCK_NONBLOCK | SOCK_CLOEXEC);
#else
    // Between accept() and FD_CLOEXEC a fork in another thread could inherit
    // the descriptor; this program starts no processes.
    int fd = ::accept(listenFd, peerAddress, &peerSize);
    if (fd >= 0
        && (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0
            || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)) {
        const int failure = errno;
        ::close(fd);
        errno = failure;
        fd = -1;
    }
#endif
    if (fd < 0) {
        *error = errno;
        return false;
    }
    accepted->descriptor = fd;
    accepted->peerPort = portOf(peer);
    return true;
}

void Listener::closeDescriptor(qintptr descriptor)
{
    ::close(int(descriptor));
}

// The descriptors the rest of the program holds are counted again first,
// since they may have changed while accepting waited.
bool Listener::hasRoomNow()
{
    const int lowest = DescriptorProbe::lowestFree();
    countHeldDescriptors(lowest);
    return descriptors.hasRoom(lowest, DescriptorProbe::currentLimit());
}
