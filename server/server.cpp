// SPDX-License-Identifier: MIT
#include "server.h"

#include "delivery.h"
#include "deliverylog.h"
#include "labeltextaccessible.h"
#include "listener.h"

#include <QAction>
#include <QByteArray>
#include <QDataStream>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdlib>

Server::Server(QWidget *parent)
    : QDialog(parent)
{
    // The widgets get no parent yet: if listening fails they must never
    // appear in the dialog, so they are adopted only by the layout below.
    statusLabel = new QLabel;
    // Its text, for a screen reader, before anything asks for it.
    statusLabel->setObjectName(QStringLiteral("status"));
    LabelTextAccessible::useFor(statusLabel->objectName());
    quitButton = new QPushButton(tr("Quit"));
    quitButton->setAutoDefault(false);
    history = new DeliveryLog;

    tcpServer = new Listener(this);
    if (!tcpServer->listen(Listener::Address::AnyIPv4, 0)) {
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
    // The frames never change, so they are built once, not per delivery.
    for (const QString &motlet : std::as_const(motlets))
        frames << frameFor(motlet);
    history->setDeliveryLine(tr("Sending motlet to %1"));

    connect(quitButton, &QPushButton::clicked, this, &Server::close);
    // The platform's Quit key quits as Esc does; Ctrl+Q where it has none.
    QAction *quitAction = new QAction(this);
    QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (quitKeys.isEmpty())
        quitKeys << QKeySequence(Qt::CTRL | Qt::Key_Q);
    quitAction->setShortcuts(quitKeys);
    connect(quitAction, &QAction::triggered, this, &Server::close);
    addAction(quitAction);
    delivery = new Delivery(this);
    connect(tcpServer, &Listener::newClient, this, &Server::doEcho);
    connect(tcpServer, &Listener::acceptFailed, this, &Server::listenAgain);
    connect(delivery, &Delivery::descriptorFreed, tcpServer, &Listener::descriptorFreed);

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

quint16 Server::serverPort() const
{
    return tcpServer->serverPort();
}

// One client: accepted, a saying picked, delivered, logged.
void Server::doEcho()
{
    const Listener::Client client = tcpServer->nextClient();
    if (client.descriptor < 0)
        return;
    const QByteArray &frame = frames.at(std::rand() % frames.size());
    // A frame sent whole leaves the descriptor closed at once; a writer's
    // is closed later, and the delivery then says so.
    if (delivery->deliver(client.descriptor, frame) != Delivery::HandedToWriter)
        tcpServer->descriptorFreed();
    history->appendDelivery(client.peerPort);
}

// The listening socket is broken (another process can shut it down, for
// one): a new one on the same port keeps the port that the window shows
// and clients know. Where the system no longer allows that port, the
// window says that the server has stopped, and why, instead of that it
// runs.
void Server::listenAgain()
{
    const quint16 port = tcpServer->serverPort();
    const QString acceptError = tcpServer->errorString();
    if (tcpServer->listen(Listener::Address::AnyIPv4, port))
        return;
    statusLabel->setText(tr("The server has stopped accepting clients on port %1: %2.\n"
                            "Listening on it again failed: %3.")
                             .arg(port)
                             .arg(acceptError, tcpServer->errorString()));
    statusLabel->setAccessibleDescription(statusLabel->text());
}
