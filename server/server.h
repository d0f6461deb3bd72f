// SPDX-License-Identifier: MIT
#ifndef SERVER_H
#define SERVER_H

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QLabel;
class QPushButton;
QT_END_NAMESPACE

class Delivery;
class DeliveryLog;
class Listener;

class Server : public QDialog
{
    Q_OBJECT

public:
    explicit Server(QWidget *parent = nullptr);

    bool isListening() const;
    quint16 serverPort() const;

private slots:
    void doEcho();
    void listenAgain();

private:
    // A saying of 20 UTF-16 units gives a size field of 44 (4 bytes of length, 40 of text) and a
    // frame of 46 bytes.
    static QByteArray frameFor(const QString &motlet);

    // If the constructor cannot listen, this and the next two are deleted and set to null, and
    // frames stays empty.
    DeliveryLog *history;
    QLabel *statusLabel;
    QPushButton *quitButton;
    Listener *tcpServer;
    Delivery *delivery = nullptr;
    QStringList motlets;
    QList<QByteArray> frames;
};

#endif // SERVER_H
