// SPDX-License-Identifier: MIT
#ifndef FETCH_H
#define FETCH_H

#include <QByteArray>

// Connects to the port on the loopback address, sends `toSend` if any, and
// collects every byte until the server closes. The event loop runs while it
// waits, so the server may live in the same thread. On failure the result
// starts with "FAILED: ".
QByteArray fetch(quint16 port, const QByteArray &toSend = QByteArray(),
                 quint16 *localPort = nullptr);

#endif // FETCH_H
