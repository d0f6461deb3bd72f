// SPDX-License-Identifier: MIT
#include "client.h"

#include "decimal.h"
#include "escape.h"
#include "hostandport.h"

#include <QAccessible>
#include <QAction>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStringListModel>
#include <QStyle>
#include <QTime>
#include <QValidator>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int recentHostCount = 10;

// The host and port a host field's text names, if it is HOST:PORT.
bool hostWithPort(const QString &text, QString *host, int *port)
{
    QString portText;
    if (!Motlet::splitHostAndPort(text, host, &portText) || !Motlet::isHostLike(*host))
        return false;
    *port = Motlet::parsePort(portText);
    return *port > 0;
}

// The port field takes digits, up to five; out of HOST:PORT it takes the
// port (and hands the host on), and out of whatever holds exactly one
// number, such as the server's status line pasted whole, the number.
// Anything else is refused as typed.
class PortValidator : public QValidator
{
public:
    PortValidator(QObject *parent, std::function<void(const QString &)> hostFound)
        : QValidator(parent)
        , hostFound(std::move(hostFound))
    {
    }

    State validate(QString &input, int &pos) const override
    {
        if (input.isEmpty())
            return Intermediate;
        QString number = Motlet::soleNumber(input);
        QString host;
        QString port;
        if (Motlet::splitHostAndPort(input.trimmed(), &host, &port) && Motlet::isAllDigits(port)
            && Motlet::isHostLike(host)) {
            number = port;
            hostFound(host);
        }
        if (number.isNull() || number.size() > 5)
            return Invalid;
        if (number != input) {
            input = number;
            pos = int(number.size());
        }
        return Motlet::parsePort(input) > 0 ? Acceptable : Intermediate;
    }

private:
    std::function<void(const QString &)> hostFound;
};

// The host field refuses, as typed, characters that no host name or
// address holds; the rest may be on its way to one (Fetch tells).
class HostValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        Q_UNUSED(pos);
        const QString text = input.trimmed();
        for (const QChar c : text) {
            if (!c.isLetterOrNumber() && !QStringLiteral("-_.:[]%").contains(c))
                return Invalid;
        }
        QString host;
        int port = -1;
        return Motlet::isHostLike(text) || hostWithPort(text, &host, &port) ? Acceptable : Intermediate;
    }
};

bool isThisMachine(const QString &host)
{
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
            || QHostAddress(host).isLoopback();
}

QString timeOfDay()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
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
    // A line edit, not an editable combo box, whose name on Linux's
    // accessibility bus would be its text: it stays "Host", and changes to
    // the list of recent hosts leave its text alone.
    hostLineEdit = new QLineEdit;
    hostLineEdit->setObjectName(QStringLiteral("host"));
    hostLineEdit->setAccessibleName(tr("Host"));
    hostLineEdit->setValidator(new HostValidator(hostLineEdit));
    recentHosts = new QStringListModel(this);
    hostCompleter = new QCompleter(recentHosts, this);
    hostCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    hostLineEdit->setCompleter(hostCompleter);
    // The list of recent hosts: from the arrow in the field, or Down.
    QAction *recentAction = hostLineEdit->addAction(style()->standardIcon(QStyle::SP_ArrowDown),
                                                    QLineEdit::TrailingPosition);
    recentAction->setObjectName(QStringLiteral("recentHosts"));
    recentAction->setText(tr("Recent hosts"));
    recentAction->setToolTip(tr("Recent hosts"));
    recentAction->setShortcut(QKeySequence(Qt::Key_Down));
    recentAction->setShortcutContext(Qt::WidgetShortcut);
    connect(recentAction, &QAction::triggered, this, [this] {
        hostCompleter->setCompletionPrefix(QString());
        hostCompleter->complete();
    });

    portLineEdit = new QLineEdit;
    portLineEdit->setObjectName(QStringLiteral("port"));
    portLineEdit->setValidator(new PortValidator(portLineEdit, [this](const QString &host) {
        if (hostLineEdit->text().trimmed() != host)
            hostLineEdit->setText(host);
    }));
    portLineEdit->setAccessibleName(tr("Port"));
    findButton = new QPushButton(tr("Find &server"));
    findButton->setObjectName(QStringLiteral("find"));
    findButton->setAutoDefault(false);
    findButton->setToolTip(tr("Look for a Motlet Server running on this machine and take its port"));

    auto *hostLabel = new QLabel(tr("&Host:"));
    hostLabel->setBuddy(hostLineEdit);
    auto *portLabel = new QLabel(tr("&Port:"));
    portLabel->setBuddy(portLineEdit);

    // Why Fetch is off, or what a field did not take: under the fields,
    // shown only when there is something to say.
    hintLabel = new QLabel;
    hintLabel->setObjectName(QStringLiteral("hint"));
    hintLabel->setWordWrap(true);
    hintLabel->setTextFormat(Qt::PlainText);
    hintLabel->hide();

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
    connect(hostLineEdit, &QLineEdit::textChanged, this, &Client::updateFetchButton);
    connect(hostLineEdit, &QLineEdit::editingFinished, this, &Client::takeHostAndPort);
    connect(portLineEdit, &QLineEdit::inputRejected, this, [this] {
        setHint(tr("The port is a number from 1 to 65535 (or a text with one number in it, such as the "
                   "server's status line, or HOST:PORT): that was not taken."));
    });
    connect(hostLineEdit, &QLineEdit::inputRejected, this, [this] {
        setHint(tr("A host is a name or an address, of letters, digits, hyphens, dots and colons (HOST:PORT "
                   "as well): that was not taken. The server's status line goes in the Port field."));
    });
    connect(findButton, &QPushButton::clicked, this, [this] { findServers(true); });
    connect(fetchButton, &QPushButton::clicked, this, &Client::fetchSaying);
    connect(quitButton, &QPushButton::clicked, this, &QDialog::close);
    connect(quitShortcut, &QShortcut::activated, this, &QDialog::close);

    auto *portRow = new QHBoxLayout;
    portRow->addWidget(portLineEdit, 1);
    portRow->addWidget(findButton);
    auto *fieldLayout = new QFormLayout;
    fieldLayout->addRow(hostLabel, hostLineEdit);
    fieldLayout->addRow(portLabel, portRow);

    auto *buttonLayout = new QHBoxLayout;
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(fetchButton);
    buttonLayout->addWidget(quitButton);

    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->addLayout(fieldLayout);
    mainLayout->addWidget(hintLabel);
    mainLayout->addWidget(sayingView, 1);
    mainLayout->addLayout(buttonLayout);

    setTabOrder(hostLineEdit, portLineEdit);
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

// What the window has to say as the outcome of what was asked, for a
// screen reader, which speaks what has the focus and passes over changes
// elsewhere. With announcements (Qt 6.8 on), the reader is told the text
// and the focus stays; before, the text view takes the focus, which a
// reader speaks with its text, unless the window is not the one in use.
void Client::tell(const QString &text, bool assertive)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announcement(sayingView, text);
    announcement.setPoliteness(assertive ? QAccessible::AnnouncementPoliteness::Assertive
                                         : QAccessible::AnnouncementPoliteness::Polite);
    QAccessible::updateAccessibility(&announcement);
#else
    Q_UNUSED(text);
    Q_UNUSED(assertive);
    if (isActiveWindow())
        sayingView->setFocus(Qt::OtherFocusReason);
#endif
}

void Client::setHint(const QString &hint)
{
    if (hint == hintLabel->text())
        return;
    hintLabel->setText(hint);
    hintLabel->setVisible(!hint.isEmpty());
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (!hint.isEmpty()) {
        QAccessibleAnnouncementEvent announcement(hintLabel, hint);
        QAccessible::updateAccessibility(&announcement);
    }
#endif
    // The field being typed in carries the hint as its description, which
    // a reader gives with the field.
    for (QLineEdit *field : { hostLineEdit, portLineEdit })
        field->setAccessibleDescription(hint);
}

void Client::findServers(bool asked)
{
    const Search found = search();
    if (!found.supported) {
        // Nothing to look in: the button would only ever say so.
        findButton->hide();
        if (asked) {
            showText(tr("This system does not show which program listens on which port: type the "
                        "port the Motlet Server's window shows."));
            tell(sayingView->toPlainText());
        }
        return;
    }
    // At the start, a server chosen elsewhere stays chosen.
    if (!asked && !isThisMachine(hostLineEdit->text().trimmed()))
        return;
    if (found.servers.isEmpty()) {
        // A remembered port has nothing behind it: it is not offered.
        portLineEdit->clear();
        const QString what = tr("Start it and press Find server, or type the host and the port a server's "
                                "window shows.");
        if (!asked) {
            showText(tr("No Motlet Server of yours is running on this machine (looked at %1). %2")
                         .arg(timeOfDay(), what));
            return;
        }
        showText(tr("Looked again at %1: no Motlet Server of yours is running on this machine. %2")
                     .arg(timeOfDay(), what));
        tell(sayingView->toPlainText());
        return;
    }
    if (found.servers.size() == 1) {
        takeServer(found.servers.first());
        if (asked)
            tell(sayingView->toPlainText());
        return;
    }
    if (!asked) {
        showText(tr("%1 Motlet Servers of yours are running on this machine: press Find server to "
                    "pick one.").arg(found.servers.size()));
        return;
    }
    // A window of its own rather than a menu, which would grab the
    // keyboard: the user reads the list and picks one, and it is fetched
    // from.
    QStringList choices;
    for (const LocalServers::Server &server : found.servers) {
        if (server.started.isValid())
            choices << tr("Port %1, process %2, started %3")
                           .arg(server.port)
                           .arg(server.pid)
                           .arg(QLocale().toString(server.started, QLocale::ShortFormat));
        else
            choices << tr("Port %1, process %2").arg(server.port).arg(server.pid);
    }
    auto *picker = new QInputDialog(this);
    picker->setObjectName(QStringLiteral("servers"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setWindowTitle(tr("Motlet Client"));
    const QString question = tr("Motlet Server runs here %1 times. Fetch from the one on:")
                                 .arg(found.servers.size());
    picker->setLabelText(question);
    picker->setOption(QInputDialog::UseListViewForComboBoxItems);
    picker->setComboBoxItems(choices);
    picker->setTextValue(choices.first());
    picker->setOkButtonText(tr("&Fetch"));
    // The label is the buddy of a field the list stands in for: the list
    // is named by the question itself.
    if (QListView *list = picker->findChild<QListView *>())
        list->setAccessibleName(question);
    const QList<LocalServers::Server> servers = found.servers;
    connect(picker, &QInputDialog::textValueSelected, this, [this, choices, servers](const QString &choice) {
        const int index = int(choices.indexOf(choice));
        if (index < 0)
            return;
        takeServer(servers.at(index));
        fetchSaying();
    });
    picker->open();
}

void Client::takeServer(const LocalServers::Server &server)
{
    hostLineEdit->setText(QStringLiteral("localhost"));
    portLineEdit->setText(QString::number(server.port));
    showText(tr("The Motlet Server running on this machine listens on port %1: press Fetch.")
                 .arg(server.port));
}

bool Client::takeHostAndPort()
{
    QString host;
    int port = -1;
    if (!hostWithPort(hostLineEdit->text().trimmed(), &host, &port))
        return false;
    hostLineEdit->setText(host);
    portLineEdit->setText(QString::number(port));
    return true;
}

void Client::updateFetchButton()
{
    const QString host = hostLineEdit->text().trimmed();
    const QString portText = portLineEdit->text();
    QString splitHost;
    int splitPort = -1;
    const bool carriesPort = hostWithPort(host, &splitHost, &splitPort);
    const bool hostOk = carriesPort || Motlet::isHostLike(host);
    const bool portOk = carriesPort || Motlet::parsePort(portText) > 0;
    fetchButton->setEnabled(!fetch && hostOk && portOk);
    if (!portText.isEmpty() && !carriesPort && Motlet::parsePort(portText) < 0)
        setHint(tr("A port is a number from 1 to 65535: %1 is not one.").arg(portText));
    else if (!host.isEmpty() && !hostOk)
        setHint(tr("\"%1\" is not a host name or address.").arg(host));
    else
        setHint(settingsLost);
}

void Client::fetchSaying()
{
    takeHostAndPort();
    const int port = Motlet::parsePort(portLineEdit->text());
    const QString host = hostLineEdit->text().trimmed();
    if (fetch || port < 0 || !Motlet::isHostLike(host))
        return;
    fetchHost = Motlet::withoutBrackets(host);
    fetchPort = quint16(port);

    // A new object for every fetch: signals of an older one, queued or not,
    // cannot reach this window once it has been replaced.
    fetch = new SayingFetch(this);
    connect(fetch, &SayingFetch::fetched, this, &Client::showSaying);
    connect(fetch, &SayingFetch::failed, this, &Client::showFailure);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // The view takes the focus when the saying comes; from where it has
    // it already, a reader would hear nothing new: it goes back to the
    // port meanwhile.
    if (sayingView->hasFocus())
        portLineEdit->setFocus(Qt::OtherFocusReason);
#endif
    fetchButton->setEnabled(false);
    showText(tr("Fetching a saying from %1 port %2...").arg(fetchHost).arg(fetchPort));
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    tell(sayingView->toPlainText());
#endif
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
    tell(sayingView->toPlainText());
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
        message = tr("The host \"%1\" was not found. Check its name.").arg(fetchHost);
        break;
    case SayingFetch::LookupFailed:
        message = tr("The host \"%1\" could not be looked up for now (%2). Try again later.")
                      .arg(fetchHost, reason);
        break;
    case SayingFetch::Refused:
        // The server listens on IPv4 only: over IPv6 it refuses on the
        // very port it shows.
        if (QHostAddress(fetchHost).protocol() == QAbstractSocket::IPv6Protocol) {
            message = tr("Could not connect to %1: %2. The Motlet Server listens on IPv4 only: %3")
                          .arg(where, reason,
                               QHostAddress(fetchHost).isLoopback()
                                   ? tr("use localhost or 127.0.0.1 as the host.")
                                   : tr("use the server's IPv4 address as the host."));
            break;
        }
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
        message = tr("The host \"%1\" could not be looked up within %2 seconds.").arg(fetchHost, seconds);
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
    // The view holds no older saying, which could be taken for the answer.
    showText(message);
    endFetch();

    // Window-modal and not waited for: the window's own loop goes on. A
    // reader speaks it as it appears.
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
    recentHosts->setStringList(hosts.isEmpty() ? QStringList{ QStringLiteral("localhost") } : hosts);
    hostLineEdit->setText(host);
    const int port = Motlet::parsePort(settings.value(QStringLiteral("port")).toString());
    if (port > 0) {
        portLineEdit->setText(QString::number(port));
        rememberedPort = quint16(port);
    }
    // Within the screen as it is now; the toolkit moves it there if not.
    // Never smaller than the window needs to show its fields and title.
    restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
    resize(size().expandedTo(sizeHint()));
}

void Client::saveSettings()
{
    QStringList hosts{ fetchHost };
    for (const QString &host : recentHosts->stringList()) {
        if (host != fetchHost && hosts.size() < recentHostCount)
            hosts << host;
    }
    if (hosts != recentHosts->stringList())
        recentHosts->setStringList(hosts);
    saveValue(QStringLiteral("host"), fetchHost);
    saveValue(QStringLiteral("port"), fetchPort);
    saveValue(QStringLiteral("recentHosts"), hosts);
    rememberedPort = fetchPort;
}

void Client::saveValue(const QString &key, const QVariant &value)
{
    QSettings settings;
    settings.setValue(key, value);
    settings.sync();
    // A full disk or a settings file that cannot be written: said once.
    if (settings.status() == QSettings::NoError || !settingsLost.isEmpty())
        return;
    settingsLost = tr("The host and port could not be remembered for the next start: %1 cannot be "
                      "written.").arg(settings.fileName());
    setHint(settingsLost);
}
