// SPDX-License-Identifier: MIT
#include "delivery.h"

#include <QTcpSocket>

#ifdef Q_OS_UNIX
#  include <cerrno>
#  include <sys/ioctl.h>
#  include <sys/socket.h>
#  include <unistd.h>
#elif defined(Q_OS_WIN)
#  include <winsock2.h>
#endif

Delivery::Delivery(QObject *parent)
    : QObject(parent)
{
}

Delivery::Outcome Delivery::deliver(qintptr descriptor, const QByteArray &frame)
{
    const qint64 sent = sendAtOnce(descriptor, frame);
    if (sent >= 0 && sent < frame.size()) {
        auto *socket = new QTcpSocket(this);
        if (socket->setSocketDescriptor(descriptor)) {
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QObject::destroyed, this, &Delivery::descriptorFreed);
            socket->write(frame.constData() + sent, frame.size() - sent);
            socket->disconnectFromHost();
            return HandedToSocket;
        }
        // No resources for the socket object: the client gets nothing more.
        delete socket;
    }
#ifdef Q_OS_UNIX
    ::close(int(descriptor));
#else
    ::closesocket(SOCKET(descriptor));
#endif
    emit descriptorFreed();
    return sent == frame.size() ? Sent : Gone;
}

// Sends what the system takes of the frame at once, without waiting, and
// tells how many bytes went: 0 when it took none for now, or where this
// cannot be done; -1 when the connection is broken (the client has gone).
//
// Once the whole frame has gone, nothing more will: so where the system
// allows, the end of stream goes in the same segment as the frame, which
// spares the system and the client a segment and a wake-up each. Not for a
// client that has sent something: the close then resets the connection,
// and that client sees the frame and the reset, with no end of stream in
// between, as it always has.
qint64 Delivery::sendAtOnce(qintptr descriptor, const QByteArray &frame)
{
#ifdef Q_OS_UNIX
    const int fd = int(descriptor);
    // A client that has gone must not raise SIGPIPE, which would end the
    // program.
#  ifdef MSG_NOSIGNAL
    int flags = MSG_NOSIGNAL | MSG_DONTWAIT;
#  else
    int flags = MSG_DONTWAIT;
#    ifdef SO_NOSIGPIPE
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof(on));
#    endif
#  endif
    bool endWithFrame = false;
#  ifdef MSG_MORE
    // MSG_MORE holds the frame back until the end of stream joins it.
    int unread = 0;
    endWithFrame = ::ioctl(fd, FIONREAD, &unread) == 0 && unread == 0;
    if (endWithFrame)
        flags |= MSG_MORE;
#  endif
    ssize_t sent;
    do {
        sent = ::send(fd, frame.constData(), size_t(frame.size()), flags);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    // Whatever the client sends from now on, the frame and the end of
    // stream leave together.
    if (endWithFrame && sent == frame.size())
        ::shutdown(fd, SHUT_WR);
    return qint64(sent);
#else
    Q_UNUSED(descriptor);
    Q_UNUSED(frame);
    return 0;
#endif
}
