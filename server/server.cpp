// SPDX-License-Identifier: MIT
#include "server.h"
#include "deliverylog.h"
#include "listener.h"

#include <QAction>
#include <QByteArray>
#include <QDataStream>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringBuilder>
#include <QTcpSocket>
#include <QVBoxLayout>

#include <cstdlib>

#ifdef Q_OS_UNIX
#  include <cerrno>
#  include <sys/ioctl.h>
#  include <sys/socket.h>
#endif

namespace {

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
qint64 sendFrameAtOnce(qintptr socketDescriptor, const QByteArray &frame)
{
#ifdef Q_OS_UNIX
    const int fd = int(socketDescriptor);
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
    Q_UNUSED(socketDescriptor);
    Q_UNUSED(frame);
    return 0;
#endif
}

} // namespace

Server::Server(QWidget *parent)
    : QDialog(parent)
{
    // The widgets get no parent yet: if listening fails they must never
    // appear in the dialog, so they are adopted only by the layout below.
    statusLabel = new QLabel;
    quitButton = new QPushButton(tr("Quit"));
    quitButton->setAutoDefault(false);
    history = new DeliveryLog;

    tcpServer = new Listener(this);
    // IPv4 only: QHostAddress::Any would also listen on [::].
    if (!tcpServer->listen(QHostAddress::AnyIPv4, 0)) {
        QMessageBox::critical(this, tr("Motlet Server"),
                              tr("Unable to start the server: %1.")
                                  .arg(tcpServer->errorString()));
        close();
        delete statusLabel;
        delete quitButton;
        delete history;
        statusLabel = nullptr;
        quitButton = nullptr;
        history = nullptr;
        return;
    }

    statusLabel->setText(tr("The server is running on port %1.\n"
                            "Run the Motlet Client example now.")
                             .arg(tcpServer->serverPort()));
    // So that the port can be copied; Tab reaches it, as it does the log.
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    statusLabel->setFocusPolicy(Qt::StrongFocus);
    // The name says what the text is; the description carries the text
    // itself, port and all, since a name set on a label replaces its text
    // for a screen reader.
    statusLabel->setAccessibleName(tr("Server status"));
    statusLabel->setAccessibleDescription(statusLabel->text());
    history->setAccessibleName(tr("Delivery log"));

    motlets << tr("You've been leading a dog's life. Stay off the furniture.")
            << tr("You've got to think about tomorrow.")
            << tr("You will be surprised by a loud noise.")
            << tr("You will feel hungry again in another hour.")
            << tr("You might have mail.")
            << tr("You cannot kill time without injuring eternity.")
            << tr("Computers are not intelligent. They only think they are.");
    // The frames and the log line's text never change, so they are built
    // and translated once, not per delivery. The port goes between the
    // line's two halves: arg() would parse the text for every delivery,
    // the largest cost of a delivery outside the system.
    for (const QString &motlet : std::as_const(motlets))
        frames << frameFor(motlet);
    const QString deliveryLine = tr("Sending motlet to %1");
    qsizetype portAt = deliveryLine.indexOf(QLatin1String("%1"));
    if (portAt < 0)
        portAt = deliveryLine.size();
    lineBeforePort = deliveryLine.left(portAt);
    lineAfterPort = deliveryLine.mid(portAt + 2);

    connect(quitButton, &QPushButton::clicked, this, &Server::close);
    // The platform's Quit key quits as Esc does; Ctrl+Q where it has none.
    QAction *quitAction = new QAction(this);
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty())
        quitKeys << QKeySequence(Qt::CTRL | Qt::Key_Q);
    quitAction->setShortcuts(quitKeys);
    connect(quitAction, &QAction::triggered, this, &Server::close);
    addAction(quitAction);
    connect(tcpServer, &QTcpServer::newConnection, this, &Server::doEcho);

    QHBoxLayout *buttonLayout = new QHBoxLayout;
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(quitButton);
    buttonLayout->addStretch(1);

    QVBoxLayout *mainLayout = new QVBoxLayout;
    mainLayout->addWidget(statusLabel);
    mainLayout->addLayout(buttonLayout);
    mainLayout->addWidget(history);
    setLayout(mainLayout);

    setWindowTitle(tr("Motlet Server 2"));
}

// One frame: a 16-bit size of what follows, then the saying as a QString,
// in the data-stream format every client of ours reads.
QByteArray Server::frameFor(const QString &motlet)
{
    QByteArray block;
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << quint16(0);
    out << motlet;
    out.device()->seek(0);
    out << quint16(block.size() - sizeof(quint16));
    return block;
}

bool Server::isListening() const
{
    return tcpServer->isListening();
}

// One delivery: the pick, the frame, the log line, the close.
//
// A fresh connection's send buffer takes a frame whole, so the frame goes
// straight to the accepted descriptor, which is then closed: the client
// sees the frame and the end of stream (or, if it sent data that nobody
// read, a reset), as from a socket object, and mostly in one segment. A socket object per client
// would cost more than the rest of the delivery, and a burst of them
// hundreds of write buffers of 32 KiB at once. Where the system takes only
// part of the frame, or has no such path, a socket object writes the rest,
// closes, and deletes itself once disconnected.
void Server::doEcho()
{
    quint16 peerPort = 0;
    const qintptr descriptor = tcpServer->nextPendingDescriptor(&peerPort);
    if (descriptor < 0)
        return;

    const QByteArray &frame = frames.at(std::rand() % frames.size());
    const qint64 sent = sendFrameAtOnce(descriptor, frame);
    history->appendLine(lineBeforePort % QString::number(peerPort) % lineAfterPort);
    if (sent < 0 || sent == frame.size()) {
        tcpServer->releaseDescriptor(descriptor);
        return;
    }

    QTcpSocket *clientConnection = tcpServer->socketForDescriptor(descriptor);
    if (!clientConnection)
        return;
    connect(clientConnection, &QAbstractSocket::disconnected,
            clientConnection, &QObject::deleteLater);
    clientConnection->write(frame.constData() + sent, frame.size() - sent);
    clientConnection->disconnectFromHost();
}
