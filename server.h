/*
 * Declares a dialog that has already started listening, or failed to, once it is constructed, so
 * main() checks isListening() before showing it and running its event loop.
 */
#ifndef SERVER_H
#define SERVER_H

#include <QDialog>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QLabel;
class QPushButton;
QT_END_NAMESPACE

class DeliveryLog;
class Listener;

class Server : public QDialog
{
    Q_OBJECT

public:
    explicit Server(QWidget *parent = nullptr);

    bool isListening() const;

private slots:
    void doEcho();

private:
    DeliveryLog *history;
    QLabel *statusLabel;
    QPushButton *quitButton;
    Listener *tcpServer;
    QStringList motlets;
};

#endif // SERVER_H
