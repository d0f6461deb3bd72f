// SPDX-License-Identifier: MIT
#include "fetch.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>

// Gathers the server's bytes through readyRead while nested event loops wait first for the
// connection and then for its end; each wait is limited to 5 seconds.
QByteArray fetch(quint16 port, const QByteArray &toSend, quint16 *localPort)
{
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QIODevice::readyRead, &socket,
                     [&] { received += socket.readAll(); });
    QSignalSpy connected(&socket, &QAbstractSocket::connected);
    QSignalSpy disconnected(&socket, &QAbstractSocket::disconnected);
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (socket.state() != QAbstractSocket::ConnectedState && !connected.wait(5000))
        return "FAILED: no connection: " + socket.errorString().toUtf8();
    if (localPort)
        *localPort = socket.localPort();
    if (!toSend.isEmpty())
        socket.write(toSend);
    // wait() counts only signals emitted while it runs, so a socket that has already closed must
    // skip it or sit out the full time.
    if (socket.state() != QAbstractSocket::UnconnectedState && !disconnected.wait(5000))
        return "FAILED: no end of stream after " + received.toHex(' ');
    return received + socket.readAll();
}
