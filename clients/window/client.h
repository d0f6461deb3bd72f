// SPDX-License-Identifier: MIT
#ifndef CLIENT_H
#define CLIENT_H

#include "sayingfetch.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The desktop client's window: fetches one saying at a time from a Motlet
// server and shows it.
class Client : public QDialog
{
    Q_OBJECT

public:
    explicit Client(QWidget *parent = nullptr);

    // The time limit of a fetch, from the name lookup to the whole frame.
    void setTimeout(int milliseconds) { timeoutMs = milliseconds; }

private:
    void fetchSaying();
    void showSaying(const QString &saying);
    void showFailure(SayingFetch::Failure failure, const QString &reason);
    void endFetch();
    void updateFetchButton();
    void restoreSettings();
    void saveSettings();

    QComboBox *hostCombo;
    QLineEdit *portLineEdit;
    QLabel *statusLabel;
    QPushButton *fetchButton;
    QPushButton *quitButton;

    QPointer<SayingFetch> fetch;
    QString fetchHost;
    quint16 fetchPort = 0;
    QString statusBeforeFetch;
    int timeoutMs = 5000;
};

#endif // CLIENT_H
