// SPDX-License-Identifier: MIT
#ifndef DELIVERY_H
#define DELIVERY_H

#include <QByteArray>
#include <QObject>

// Delivers frames to accepted clients and owns each client's descriptor
// until it is closed.
//
// A fresh connection's send buffer takes a frame whole, so the frame goes
// straight to the descriptor, which is then closed: the client sees the
// frame and the end of stream (or, if it sent data that nobody read, a
// reset), as from a socket object, and mostly in one segment. A socket
// object per client would cost more than the rest of the delivery, and a
// burst of them hundreds of write buffers of 32 KiB at once. Where the
// system takes only part of the frame, or has no such path, a socket
// object writes the rest, closes, and deletes itself once disconnected.
class Delivery : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        Sent,           // the whole frame went; the descriptor is closed
        HandedToSocket, // a socket object sends the rest, then closes
        Gone            // the client had gone; the descriptor is closed
    };

    explicit Delivery(QObject *parent = nullptr);

    // Takes over the descriptor.
    Outcome deliver(qintptr descriptor, const QByteArray &frame);

signals:
    // A descriptor this object took over has been closed: at once for a
    // frame sent whole or a client gone, later for one handed to a socket.
    void descriptorFreed();

private:
    static qint64 sendAtOnce(qintptr descriptor, const QByteArray &frame);
};

#endif // DELIVERY_H
