// SPDX-License-Identifier: MIT
#ifndef CLIENT_H
#define CLIENT_H

#include "localservers.h"
#include "sayingfetch.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The desktop client's window: fetches one saying at a time from a Motlet
// server and shows it.
class Client : public QDialog
{
    Q_OBJECT

public:
    // What a look for the user's own servers on this machine finds.
    struct Search
    {
        bool supported = true;
        QList<LocalServers::Server> servers;
    };
    using ServerSearch = std::function<Search()>;

    // The window looks for running servers once it is shown, and again
    // when asked, with search (by default the system's tables).
    explicit Client(QWidget *parent = nullptr, ServerSearch search = ServerSearch());

    // The time limit of a fetch, from the name lookup to the whole frame.
    void setTimeout(int milliseconds) { timeoutMs = milliseconds; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fetchSaying();
    void showSaying(const QString &saying);
    void showFailure(SayingFetch::Failure failure, const QString &reason);
    void showText(const QString &text);
    void endFetch();
    void updateFetchButton();
    void findServers(bool asked);
    void takeServer(const LocalServers::Server &server);
    void restoreSettings();
    void saveSettings();

    QComboBox *hostCombo;
    QLineEdit *portLineEdit;
    QPlainTextEdit *sayingView;
    QPushButton *findButton;
    QPushButton *fetchButton;
    QPushButton *quitButton;

    ServerSearch search;
    bool searchedAtStart = false;
    QPointer<SayingFetch> fetch;
    QString fetchHost;
    quint16 fetchPort = 0;
    quint16 rememberedPort = 0;
    QString textBeforeFetch;
    int timeoutMs = 5000;
};

#endif // CLIENT_H
