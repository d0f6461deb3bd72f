// SPDX-License-Identifier: MIT
#include "client.h"

#include "decimal.h"
#include "escape.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QVBoxLayout>

namespace {

constexpr int recentHostCount = 10;

} // namespace

Client::Client(QWidget *parent)
    : QDialog(parent)
{
    hostCombo = new QComboBox;
    hostCombo->setObjectName(QStringLiteral("host"));
    hostCombo->setEditable(true);
    // The list holds the hosts of successful fetches, added by the window.
    hostCombo->setInsertPolicy(QComboBox::NoInsert);
    hostCombo->setAccessibleName(tr("Host"));
    // Some platforms name a combo box by its text; its field keeps the name.
    hostCombo->lineEdit()->setAccessibleName(tr("Host"));

    portLineEdit = new QLineEdit;
    portLineEdit->setObjectName(QStringLiteral("port"));
    portLineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), portLineEdit));
    portLineEdit->setAccessibleName(tr("Port"));

    auto *hostLabel = new QLabel(tr("&Host:"));
    hostLabel->setBuddy(hostCombo);
    auto *portLabel = new QLabel(tr("&Port:"));
    portLabel->setBuddy(portLineEdit);

    // Text from the network: plain text only, never markup.
    statusLabel = new QLabel(tr("Start the Motlet Server, then type the port its window shows "
                                "and press Fetch."));
    statusLabel->setObjectName(QStringLiteral("status"));
    statusLabel->setTextFormat(Qt::PlainText);
    statusLabel->setWordWrap(true);
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Its name is the text it shows, so that a screen reader reads the
    // saying and hears when it changes.
    statusLabel->setAccessibleDescription(tr("The saying, or what to do next"));

    fetchButton = new QPushButton(tr("Fetch"));
    fetchButton->setObjectName(QStringLiteral("fetch"));
    fetchButton->setDefault(true);
    fetchButton->setEnabled(false);
    quitButton = new QPushButton(tr("Quit"));
    quitButton->setObjectName(QStringLiteral("quit"));
    quitButton->setAutoDefault(false);

    connect(portLineEdit, &QLineEdit::textChanged, this, &Client::updateFetchButton);
    connect(hostCombo, &QComboBox::editTextChanged, this, &Client::updateFetchButton);
    connect(fetchButton, &QPushButton::clicked, this, &Client::fetchSaying);
    connect(quitButton, &QPushButton::clicked, this, &QDialog::close);

    auto *fieldLayout = new QFormLayout;
    fieldLayout->addRow(hostLabel, hostCombo);
    fieldLayout->addRow(portLabel, portLineEdit);

    auto *buttonLayout = new QHBoxLayout;
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(fetchButton);
    buttonLayout->addWidget(quitButton);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->addLayout(fieldLayout);
    mainLayout->addWidget(statusLabel);
    mainLayout->addLayout(buttonLayout);

    setTabOrder(hostCombo, portLineEdit);
    setTabOrder(portLineEdit, fetchButton);
    setTabOrder(fetchButton, quitButton);

    setWindowTitle(tr("Motlet Client"));
    restoreSettings();
    // The host rarely changes; the port does at every start of the server.
    portLineEdit->setFocus();
}

void Client::updateFetchButton()
{
    fetchButton->setEnabled(!fetch && Motlet::parsePort(portLineEdit->text()) > 0
                            && !hostCombo->currentText().trimmed().isEmpty());
}

void Client::fetchSaying()
{
    const int port = Motlet::parsePort(portLineEdit->text());
    if (fetch || port < 0)
        return;
    fetchHost = hostCombo->currentText().trimmed();
    fetchPort = quint16(port);
    statusBeforeFetch = statusLabel->text();

    // A new object for every fetch: signals of an older one, queued or not,
    // cannot reach this window once it has been replaced.
    fetch = new SayingFetch(this);
    connect(fetch, &SayingFetch::fetched, this, &Client::showSaying);
    connect(fetch, &SayingFetch::failed, this, &Client::showFailure);
    fetchButton->setEnabled(false);
    statusLabel->setText(tr("Fetching a saying from %1 port %2...").arg(fetchHost).arg(fetchPort));
    fetch->start(fetchHost, fetchPort, timeoutMs);
}

void Client::endFetch()
{
    if (fetch)
        fetch->deleteLater();
    fetch = nullptr;
    updateFetchButton();
}

void Client::showSaying(const QString &saying)
{
    if (sender() != fetch)
        return;
    statusLabel->setText(Motlet::printable(saying));
    saveSettings();
    endFetch();
}

void Client::showFailure(SayingFetch::Failure failure, const QString &reason)
{
    if (sender() != fetch)
        return;
    const QString where = tr("%1 port %2").arg(fetchHost).arg(fetchPort);
    const QString seconds = QString::number(timeoutMs / 1000.0);
    // The reasons come from the system or describe the frame: they are
    // shown as plain text like everything the network decides.
    QString message;
    switch (failure) {
    case SayingFetch::HostNotFound:
        message = tr("The host %1 was not found. Check its name.").arg(fetchHost);
        break;
    case SayingFetch::LookupFailed:
        message = tr("The host %1 could not be looked up for now (%2). Try again later.")
                      .arg(fetchHost, reason);
        break;
    case SayingFetch::ConnectFailed:
        message = tr("Could not connect to %1: %2. Make sure the Motlet Server is running and "
                     "that the host and port are the ones its window shows.")
                      .arg(where, reason);
        break;
    case SayingFetch::LookupTimedOut:
        message = tr("The host %1 could not be looked up within %2 seconds.").arg(fetchHost, seconds);
        break;
    case SayingFetch::ConnectTimedOut:
        message = tr("Could not connect to %1 within %2 seconds.").arg(where, seconds);
        break;
    case SayingFetch::FrameTimedOut:
        message = tr("The server at %1 sent no whole saying within %2 seconds.").arg(where, seconds);
        break;
    case SayingFetch::ClosedEarly:
        message = tr("The server at %1 closed the connection before it sent a whole saying (%2).")
                      .arg(where, reason);
        break;
    case SayingFetch::Malformed:
        message = tr("The server at %1 did not send a saying: its reply is malformed (%2).")
                      .arg(where, reason);
        break;
    }
    statusLabel->setText(statusBeforeFetch);
    endFetch();

    // Window-modal and not waited for: the window's own loop goes on.
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Motlet Client"), message,
                                QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Client::restoreSettings()
{
    QSettings settings;
    const QStringList hosts = settings.value(QStringLiteral("recentHosts")).toStringList();
    const QString host = settings.value(QStringLiteral("host"), QStringLiteral("localhost")).toString();
    hostCombo->addItems(hosts.isEmpty() ? QStringList{ QStringLiteral("localhost") } : hosts);
    hostCombo->setCurrentText(host);
    const int port = Motlet::parsePort(settings.value(QStringLiteral("port")).toString());
    if (port > 0)
        portLineEdit->setText(QString::number(port));
}

void Client::saveSettings()
{
    QStringList hosts{ fetchHost };
    for (int i = 0; i < hostCombo->count() && hosts.size() < recentHostCount; ++i) {
        if (hostCombo->itemText(i) != fetchHost)
            hosts << hostCombo->itemText(i);
    }
    // The combo's text stays what the user typed while its list changes.
    const QString typed = hostCombo->currentText();
    hostCombo->clear();
    hostCombo->addItems(hosts);
    hostCombo->setCurrentText(typed);

    QSettings settings;
    settings.setValue(QStringLiteral("host"), fetchHost);
    settings.setValue(QStringLiteral("port"), fetchPort);
    settings.setValue(QStringLiteral("recentHosts"), hosts);
}
