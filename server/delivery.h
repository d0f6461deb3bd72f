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
// burst of them a write buffer each at once. Where the
// system takes only part of the frame, a writer waits until the
// connection takes more, writes the rest and closes; a client that takes
// nothing more for writeTimeout() loses its connection, so that a peer
// that never reads cannot hold a descriptor for ever. Where there is no
// such path (not Unix), a socket object writes the frame, closes, and
// deletes itself once disconnected.
class Delivery : public QObject
{
    Q_OBJECT

public:
    enum Outcome {
        Sent,           // the whole frame went; the descriptor is closed
        HandedToWriter, // a writer sends the rest, then closes
        Gone            // the client had gone; the descriptor is closed
    };

    explicit Delivery(QObject *parent = nullptr);
    ~Delivery() override;

    // Takes over the descriptor, which is non-blocking. Unless it is handed
    // to a writer, the descriptor is closed when this returns.
    Outcome deliver(qintptr descriptor, const QByteArray &frame);

    // How long a client may take nothing of the rest of its frame before
    // its connection is closed, in milliseconds.
    int writeTimeout() const { return timeoutMs; }
    void setWriteTimeout(int milliseconds) { timeoutMs = milliseconds; }
    // Frames handed to a writer and not finished yet.
    int unfinishedWrites() const { return unfinished; }

signals:
    // A descriptor handed to a writer has been closed. The others are
    // closed within deliver(), whose outcome tells of it: a signal for
    // each would cost as much as the rest of the delivery's own work.
    void descriptorFreed();

private:
    void writerFinished();
    static qint64 sendAtOnce(qintptr descriptor, const QByteArray &frame);

    int timeoutMs = 30000;
    int unfinished = 0;
};

#endif // DELIVERY_H
