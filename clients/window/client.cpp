// SPDX-License-Identifier: MIT
#include "client.h"

#include "decimal.h"
#include "escape.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QValidator>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int recentHostCount = 10;

// The port field takes digits, up to five, and takes the port out of
// whatever holds exactly one number, such as the server's status line
// pasted whole; anything else is refused as typed.
class PortValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        const QString number = Motlet::soleNumber(input);
        if (input.isEmpty())
            return Intermediate;
        if (number.isNull() || number.size() > 5)
            return Invalid;
        if (number != input) {
            input = number;
            pos = int(number.size());
        }
        return Motlet::parsePort(input) > 0 ? Acceptable : Intermediate;
    }
};

bool isThisMachine(const QString &host)
{
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
            || QHostAddress(host).isLoopback();
}

Client::Search searchTheSystem()
{
    return { LocalServers::isSupported(), LocalServers::find() };
}

} // namespace

Client::Client(QWidget *parent, ServerSearch search)
    : QDialog(parent)
    , search(search ? std::move(search) : ServerSearch(searchTheSystem))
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
    portLineEdit->setValidator(new PortValidator(portLineEdit));
    portLineEdit->setAccessibleName(tr("Port"));
    findButton = new QPushButton(tr("Find &server"));
    findButton->setObjectName(QStringLiteral("find"));
    findButton->setAutoDefault(false);
    findButton->setToolTip(tr("Look for a Motlet Server running on this machine and take its port"));

    auto *hostLabel = new QLabel(tr("&Host:"));
    hostLabel->setBuddy(hostCombo);
    auto *portLabel = new QLabel(tr("&Port:"));
    portLabel->setBuddy(portLineEdit);

    // Text from the network: plain text only, never markup. A long saying
    // wraps, anywhere if it must, and scrolls within the window, which
    // keeps its size; the keyboard reaches, selects and copies it.
    sayingView = new QPlainTextEdit;
    sayingView->setObjectName(QStringLiteral("saying"));
    sayingView->setReadOnly(true);
    sayingView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    sayingView->setFocusPolicy(Qt::StrongFocus);
    sayingView->setTabChangesFocus(true);
    sayingView->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    sayingView->setUndoRedoEnabled(false);
    // A screen reader reads its text, and hears when it changes.
    sayingView->setAccessibleName(tr("Saying"));
    sayingView->setAccessibleDescription(tr("The saying, or what to do next"));
    showText(tr("Start the Motlet Server, then type the port its window shows and press Fetch."));

    fetchButton = new QPushButton(tr("&Fetch"));
    fetchButton->setObjectName(QStringLiteral("fetch"));
    fetchButton->setDefault(true);
    fetchButton->setEnabled(false);
    quitButton = new QPushButton(tr("&Quit"));
    quitButton->setObjectName(QStringLiteral("quit"));
    quitButton->setAutoDefault(false);
    auto *quitShortcut = new QShortcut(QKeySequence(QKeySequence::Quit), this);

    connect(portLineEdit, &QLineEdit::textChanged, this, &Client::updateFetchButton);
    connect(hostCombo, &QComboBox::editTextChanged, this, &Client::updateFetchButton);
    connect(findButton, &QPushButton::clicked, this, [this] { findServers(true); });
    connect(fetchButton, &QPushButton::clicked, this, &Client::fetchSaying);
    connect(quitButton, &QPushButton::clicked, this, &QDialog::close);
    connect(quitShortcut, &QShortcut::activated, this, &QDialog::close);

    auto *portRow = new QHBoxLayout;
    portRow->addWidget(portLineEdit, 1);
    portRow->addWidget(findButton);
    auto *fieldLayout = new QFormLayout;
    fieldLayout->addRow(hostLabel, hostCombo);
    fieldLayout->addRow(portLabel, portRow);

    auto *buttonLayout = new QHBoxLayout;
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(fetchButton);
    buttonLayout->addWidget(quitButton);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->addLayout(fieldLayout);
    mainLayout->addWidget(sayingView, 1);
    mainLayout->addLayout(buttonLayout);

    setTabOrder(hostCombo, portLineEdit);
    setTabOrder(portLineEdit, findButton);
    setTabOrder(findButton, sayingView);
    setTabOrder(sayingView, fetchButton);
    setTabOrder(fetchButton, quitButton);

    setWindowTitle(tr("Motlet Client"));
    restoreSettings();
    // The host rarely changes; the port does at every start of the server.
    portLineEdit->setFocus();
}

void Client::done(int result)
{
    // However the window ends: Quit, Esc, the window's close button.
    QSettings().setValue(QStringLiteral("geometry"), saveGeometry());
    QDialog::done(result);
}

void Client::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!searchedAtStart) {
        searchedAtStart = true;
        findServers(false);
    }
}

void Client::showText(const QString &text)
{
    sayingView->setPlainText(text);
}

void Client::findServers(bool asked)
{
    const Search found = search();
    if (!found.supported) {
        // Nothing to look in: the button would only ever say so.
        findButton->hide();
        if (asked)
            showText(tr("This system does not show which program listens on which port: type the "
                        "port the Motlet Server's window shows."));
        return;
    }
    // At the start, a server chosen elsewhere stays chosen.
    if (!asked && !isThisMachine(hostCombo->currentText().trimmed()))
        return;
    if (found.servers.isEmpty()) {
        showText(tr("No Motlet Server of yours is running on this machine. Start it and press Find "
                    "server, or type the host and the port a server's window shows."));
        return;
    }
    if (found.servers.size() == 1) {
        takeServer(found.servers.first());
        return;
    }
    if (!asked) {
        showText(tr("%1 Motlet Servers of yours are running on this machine: press Find server to "
                    "pick one.").arg(found.servers.size()));
        return;
    }
    // A window of its own rather than a menu, which would grab the
    // keyboard: the user reads the list and picks one.
    QStringList choices;
    for (const LocalServers::Server &server : found.servers)
        choices << tr("Port %1 (process %2)").arg(server.port).arg(server.pid);
    auto *picker = new QInputDialog(this);
    picker->setObjectName(QStringLiteral("servers"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowTitle(tr("Motlet Client"));
    picker->setLabelText(tr("Motlet Server runs here %1 times. Fetch from the one on:")
                             .arg(found.servers.size()));
    picker->setOption(QInputDialog::UseListViewForComboBoxItems);
    picker->setComboBoxItems(choices);
    picker->setTextValue(choices.first());
    const QList<LocalServers::Server> servers = found.servers;
    connect(picker, &QInputDialog::textValueSelected, this, [this, choices, servers](const QString &choice) {
        const int index = int(choices.indexOf(choice));
        if (index >= 0)
            takeServer(servers.at(index));
    });
    picker->open();
}

void Client::takeServer(const LocalServers::Server &server)
{
    hostCombo->setCurrentText(QStringLiteral("localhost"));
    portLineEdit->setText(QString::number(server.port));
    showText(tr("The Motlet Server running on this machine listens on port %1: press Fetch.")
                 .arg(server.port));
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
    textBeforeFetch = sayingView->toPlainText();

    // A new object for every fetch: signals of an older one, queued or not,
    // cannot reach this window once it has been replaced.
    fetch = new SayingFetch(this);
    connect(fetch, &SayingFetch::fetched, this, &Client::showSaying);
    connect(fetch, &SayingFetch::failed, this, &Client::showFailure);
    fetchButton->setEnabled(false);
    showText(tr("Fetching a saying from %1 port %2...").arg(fetchHost).arg(fetchPort));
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
    showText(Motlet::printable(saying));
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
    case SayingFetch::Refused:
        // The server picks a new port at every start: the one kept from
        // the last fetch is the first to go stale.
        if (fetchPort == rememberedPort) {
            message = tr("Could not connect to %1: %2. The Motlet Server picks a new port each time "
                         "it starts: read the port its window shows now, or press Find server.")
                          .arg(where, reason);
            break;
        }
        Q_FALLTHROUGH();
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
    case SayingFetch::Reset:
        message = tr("The server at %1 reset the connection before it sent a whole saying (%2).")
                      .arg(where, reason);
        break;
    case SayingFetch::Malformed:
        message = tr("The server at %1 did not send a saying: its reply is malformed (%2).")
                      .arg(where, reason);
        break;
    case SayingFetch::OtherProtocol:
        message = tr("The program at %1 is not a Motlet Server: it answered with text, \"%2\" (%3).")
                      .arg(where, Motlet::printable(fetch->replyText()), reason);
        break;
    }
    showText(textBeforeFetch);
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
    if (port > 0) {
        portLineEdit->setText(QString::number(port));
        rememberedPort = quint16(port);
    }
    // Within the screen as it is now; the toolkit moves it there if not.
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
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
    rememberedPort = fetchPort;
}
