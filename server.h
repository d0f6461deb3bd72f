#ifndef SERVER_H
#define SERVER_H

#include <QDialog>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QLabel;
class QPushButton;
class QTextEdit;
QT_END_NAMESPACE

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
    QTextEdit *history;
    QLabel *statusLabel;
    QPushButton *quitButton;
    Listener *tcpServer;
    QStringList motlets;
};

#endif // SERVER_H
