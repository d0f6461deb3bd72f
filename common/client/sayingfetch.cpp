// SPDX-License-Identifier: MIT
#include "sayingfetch.h"

#include "framereader.h"

#include <QHostInfo>
#include <QTcpSocket>

namespace {

// The largest frame is a 16-bit block size and the 65,535 bytes it can
// announce; one byte more shows whether anything follows it. The socket
// buffers no more than this, whatever the server sends.
constexpr qint64 readLimit = 2 + 65535 + 1;

} // namespace

SayingFetch::SayingFetch(QObject *parent)
    : QObject(parent)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &SayingFetch::timedOut);
}

SayingFetch::~SayingFetch()
{
    if (lookupId != -1)
        QHostInfo::abortHostLookup(lookupId);
}

void SayingFetch::start(const QString &host, quint16 port, int timeoutMs)
{
    if (state != Idle)
        return;
    this->port = port;
    timer.start(timeoutMs);
    // A fetch can fail before start() returns (no socket can be made when
    // the process is out of descriptors); the caller hears of it from its
    // event loop, as of every other end, not before it has begun to wait.
    starting = true;
    QHostAddress address;
    if (address.setAddress(host)) {
        addresses = { address };
        state = Connecting;
        connectToNextAddress(QString());
    } else {
        state = LookingUp;
        lookupId = QHostInfo::lookupHost(host, this, [this](const QHostInfo &info) { lookedUp(info); });
    }
    starting = false;
}

void SayingFetch::abort()
{
    if (isRunning())
        finish();
    state = Done;
}

void SayingFetch::lookedUp(const QHostInfo &info)
{
    lookupId = -1;
    if (state != LookingUp)
        return;
    if (info.error() == QHostInfo::HostNotFound)
        return fail(HostNotFound, info.errorString());
    if (info.error() != QHostInfo::NoError)
        return fail(LookupFailed, info.errorString());
    addresses = info.addresses();
    if (addresses.isEmpty())
        return fail(HostNotFound, tr("no address"));
    state = Connecting;
    connectToNextAddress(QString());
}

void SayingFetch::connectToNextAddress(const QString &lastError)
{
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    if (addresses.isEmpty())
        return fail(everyAddressRefused && !lastError.isNull() ? Refused : ConnectFailed, lastError);
    socket = new QTcpSocket(this);
    socket->setReadBufferSize(readLimit);
    connect(socket, &QTcpSocket::connected, this, [this] {
        state = Reading;
        resetWatch.watch(socket->socketDescriptor());
        readFrame();
    });
    connect(socket, &QIODevice::readyRead, this, &SayingFetch::readFrame);
    connect(socket, &QAbstractSocket::disconnected, this, &SayingFetch::streamEnded);
    connect(socket, &QAbstractSocket::errorOccurred, this, &SayingFetch::socketError);
    socket->connectToHost(addresses.takeFirst(), port);
}

void SayingFetch::socketError()
{
    if (state == Connecting) {
        if (socket->error() != QAbstractSocket::ConnectionRefusedError)
            everyAddressRefused = false;
        // Out of descriptors (or memory) for the socket itself: the same
        // at every address, so say what it is.
        if (socket->error() == QAbstractSocket::SocketResourceError)
            return fail(ConnectFailed, tr("no socket can be made (%1)").arg(socket->errorString()));
        connectToNextAddress(socket->errorString());
    }
    else if (state == Reading)
        streamEnded();
}

void SayingFetch::readFrame()
{
    if (state != Reading)
        return;
    // Only what is already here is looked at: the buffer holds at most one
    // byte beyond the largest frame.
    const QByteArray bytes = socket->peek(socket->bytesAvailable());
    const FrameReader::Result frame = FrameReader::read(bytes, trailingBytesAllowed);
    expectedBytes = frame.expectedBytes;
    switch (frame.status) {
    case FrameReader::Incomplete:
        return;
    case FrameReader::Malformed:
        textReply = FrameReader::textLine(bytes);
        return fail(textReply.isNull() ? Malformed : OtherProtocol, frame.reason);
    case FrameReader::Complete:
        break;
    }
    finish();
    emit fetched(frame.saying);
}

void SayingFetch::streamEnded()
{
    if (state == Connecting) {
        if (socket->error() != QAbstractSocket::ConnectionRefusedError)
            everyAddressRefused = false;
        return connectToNextAddress(socket->errorString());
    }
    if (state != Reading)
        return;
    // Whatever arrived before the end is still in the buffer.
    readFrame();
    if (state != Reading)
        return;
    const QByteArray bytes = socket->peek(socket->bytesAvailable());
    const qint64 received = bytes.size();
    const QString closed = tr("the connection closed after %1 of %2 bytes").arg(received).arg(expectedBytes);
    textReply = FrameReader::textLine(bytes);
    if (!textReply.isNull())
        fail(OtherProtocol, closed);
    else if (resetWatch.wasReset())
        fail(Reset, tr("the connection was reset after %1 of %2 bytes").arg(received).arg(expectedBytes));
    else if (socket->error() == QAbstractSocket::RemoteHostClosedError
             || socket->error() == QAbstractSocket::UnknownSocketError)
        fail(ClosedEarly, closed);
    else
        fail(ClosedEarly, tr("the connection was lost after %1 of %2 bytes: %3")
                              .arg(received).arg(expectedBytes).arg(socket->errorString()));
}

void SayingFetch::timedOut()
{
    switch (state) {
    case LookingUp:
        fail(LookupTimedOut, QString());
        break;
    case Connecting:
        fail(ConnectTimedOut, QString());
        break;
    case Reading:
        fail(FrameTimedOut, QString());
        break;
    case Idle:
    case Done:
        break;
    }
}

void SayingFetch::fail(Failure failure, const QString &reason)
{
    finish();
    if (!starting) {
        emit failed(failure, reason);
        return;
    }
    QMetaObject::invokeMethod(this, [this, failure, reason] { emit failed(failure, reason); },
                              Qt::QueuedConnection);
}

void SayingFetch::finish()
{
    state = Done;
    timer.stop();
    resetWatch.release();
    if (lookupId != -1) {
        QHostInfo::abortHostLookup(lookupId);
        lookupId = -1;
    }
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}
