// SPDX-License-Identifier: MIT
#include "delivery.h"

#ifdef Q_OS_UNIX
#  include <QBasicTimer>
#  include <QSocketNotifier>
#  include <QTimerEvent>

#  include <cerrno>
#  include <functional>
#  include <sys/ioctl.h>
#  include <sys/socket.h>
#  include <unistd.h>
#else
#  include <QTcpSocket>
#  ifdef Q_OS_WIN
#    include <winsock2.h>
#  endif
#endif

namespace {

#ifdef Q_OS_UNIX
// A client that has gone must not raise SIGPIPE, which would end the
// program; where there is no such flag, sendAtOnce() sets SO_NOSIGPIPE.
#  ifdef MSG_NOSIGNAL
constexpr int noSignal = MSG_NOSIGNAL;
#  else
constexpr int noSignal = 0;
#  endif

// Writes the rest of a frame whenever the connection takes more, then
// closes the descriptor, as a socket object would after writing all it
// holds. It closes it as well once the client has gone, or has taken
// nothing for the time given.
class FrameWriter : public QObject
{
public:
    FrameWriter(int descriptor, const QByteArray &frame, qint64 sent, int timeoutMs,
                std::function<void()> finished, QObject *parent)
        : QObject(parent),
          notifier(descriptor, QSocketNotifier::Write),
          frame(frame),
          finished(std::move(finished)),
          written(sent),
          timeoutMs(timeoutMs),
          fd(descriptor)
    {
        connect(&notifier, &QSocketNotifier::activated, this, &FrameWriter::writeMore);
        deadline.start(timeoutMs, this);
    }

    // Only where the delivery itself goes first: the client gets no more.
    ~FrameWriter() override
    {
        if (fd >= 0)
            ::close(fd);
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() == deadline.timerId())
            finish();
        else
            QObject::timerEvent(event);
    }

private:
    void writeMore()
    {
        bool progress = false;
        while (written < frame.size()) {
            // The descriptor is non-blocking: this never waits.
            const ssize_t sent = ::send(fd, frame.constData() + written,
                                        size_t(frame.size() - written), noSignal);
            if (sent > 0) {
                written += sent;
                progress = true;
            } else if (sent < 0 && errno == EINTR) {
                continue;
            } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The time a client may take counts from its last progress.
                if (progress)
                    deadline.start(timeoutMs, this);
                return;
            } else {
                break; // the client has gone
            }
        }
        finish();
    }

    void finish()
    {
        notifier.setEnabled(false);
        deadline.stop();
        ::close(fd);
        fd = -1;
        finished();
        // Not deleted at once: this may run within the notifier's own
        // activation.
        deleteLater();
    }

    QSocketNotifier notifier;
    QBasicTimer deadline;
    const QByteArray frame;
    const std::function<void()> finished;
    qint64 written;
    const int timeoutMs;
    int fd;
};
#endif

} // namespace

Delivery::Delivery(QObject *parent)
    : QObject(parent)
{
}

Delivery::~Delivery() = default;

Delivery::Outcome Delivery::deliver(qintptr descriptor, const QByteArray &frame)
{
    const qint64 sent = sendAtOnce(descriptor, frame);
    if (sent >= 0 && sent < frame.size()) {
#ifdef Q_OS_UNIX
        ++unfinished;
        new FrameWriter(int(descriptor), frame, sent, timeoutMs, [this] { writerFinished(); }, this);
        return HandedToWriter;
#else
        auto *socket = new QTcpSocket(this);
        if (socket->setSocketDescriptor(descriptor)) {
            ++unfinished;
            connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QObject::destroyed, this, &Delivery::writerFinished);
            socket->write(frame.constData() + sent, frame.size() - sent);
            socket->disconnectFromHost();
            return HandedToWriter;
        }
        // No resources for the socket object: the client gets nothing more.
        delete socket;
#endif
    }
#ifdef Q_OS_UNIX
    ::close(int(descriptor));
#else
    ::closesocket(SOCKET(descriptor));
#endif
    return sent == frame.size() ? Sent : Gone;
}

void Delivery::writerFinished()
{
    --unfinished;
    emit descriptorFreed();
}

// Sends what the system takes of the frame at once, without waiting, and
// tells how many bytes went: 0 when it took none for now, or where this
// cannot be done; -1 when the connection is broken (the client has gone).
//
// Once the whole frame has gone, nothing more will: so where the system
// allows, the end of stream goes in the same segment as the frame, which
// spares the system and the client a segment and a wake-up each. Not for a
// client that has sent something: the close then resets the connection,
// and that client sees the frame and then the reset, with no end of stream
// in between.
qint64 Delivery::sendAtOnce(qintptr descriptor, const QByteArray &frame)
{
#ifdef Q_OS_UNIX
    const int fd = int(descriptor);
    int flags = noSignal | MSG_DONTWAIT;
#  if !defined(MSG_NOSIGNAL) && defined(SO_NOSIGPIPE)
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof(on));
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
