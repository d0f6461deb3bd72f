// SPDX-License-Identifier: MIT
#ifndef SAYINGFETCH_H
#define SAYINGFETCH_H

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "resetwatch.h"

class QHostInfo;
class QTcpSocket;

// One fetch of one saying, driven by signals only: looks the host up,
// connects to its addresses in turn, reads exactly one frame and closes.
// One time limit covers all of it. It ends with exactly one of fetched()
// or failed(), and emits nothing after abort() or once it has ended.
class SayingFetch : public QObject
{
    Q_OBJECT

public:
    enum Failure {
        HostNotFound,   // the name service says there is no such host
        LookupFailed,   // the name service failed, perhaps only for now
        ConnectFailed,  // unreachable, or no socket could be made
        Refused,        // nothing listens on the port, at every address
        LookupTimedOut,
        ConnectTimedOut,
        FrameTimedOut,  // connected, but no whole frame in time
        ClosedEarly,    // the stream ended inside the frame
        Reset,          // the peer reset the connection inside the frame
        Malformed,      // a whole frame that holds no saying
        OtherProtocol,  // a reply of plain text: not a Motlet server
    };
    Q_ENUM(Failure)

    explicit SayingFetch(QObject *parent = nullptr);
    ~SayingFetch() override;

    // Bytes after the frame, already received when the frame is whole, make
    // the reply malformed unless allowed.
    void setTrailingBytesAllowed(bool allowed) { trailingBytesAllowed = allowed; }

    // Starts the fetch; an object fetches once.
    void start(const QString &host, quint16 port, int timeoutMs);
    void abort();
    bool isRunning() const { return state != Idle && state != Done; }
    // The first line of a reply that is plain text, after OtherProtocol.
    QString replyText() const { return textReply; }

signals:
    void fetched(const QString &saying);
    // `reason` is a short technical phrase (the system's words for a network
    // error, or what is wrong with the frame), for the caller's message.
    void failed(SayingFetch::Failure failure, const QString &reason);

private:
    enum State { Idle, LookingUp, Connecting, Reading, Done };

    void lookedUp(const QHostInfo &info);
    void connectToNextAddress(const QString &lastError);
    void readFrame();
    void socketError();
    void streamEnded();
    void timedOut();
    void fail(Failure failure, const QString &reason);
    void finish();

    State state = Idle;
    bool starting = false;
    bool everyAddressRefused = true;
    bool trailingBytesAllowed = false;
    quint16 port = 0;
    int lookupId = -1;
    qint64 expectedBytes = 2;
    QList<QHostAddress> addresses;
    QPointer<QTcpSocket> socket;
    ResetWatch resetWatch;
    QString textReply;
    QTimer timer;
};

#endif // SAYINGFETCH_H
