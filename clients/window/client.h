// SPDX-License-Identifier: MIT
#ifndef CLIENT_H
#define CLIENT_H

#include "localservers.h"
#include "sayingfetch.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <functional>

class QCompleter;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;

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
    void tell(const QString &text, bool assertive = false);
    void endFetch();
    void updateFetchButton();
    void setHint(const QString &hint);
    bool takeHostAndPort();
    void findServers(bool asked);
    void takeServer(const LocalServers::Server &server);
    void restoreSettings();
    void saveSettings();
    void saveValue(const QString &key, const QVariant &value);

    QLineEdit *hostLineEdit;
    QStringListModel *recentHosts;
    QCompleter *hostCompleter;
    QLineEdit *portLineEdit;
    QLabel *hintLabel;
    QPlainTextEdit *sayingView;
    QPushButton *findButton;
    QPushButton *fetchButton;
    QPushButton *quitButton;

    ServerSearch search;
    bool searchedAtStart = false;
    // Said under the fields from when the settings could not be written.
    QString settingsLost;
    QPointer<SayingFetch> fetch;
    QString fetchHost;
    quint16 fetchPort = 0;
    quint16 rememberedPort = 0;
    int timeoutMs = 5000;
};

#endif // CLIENT_H
