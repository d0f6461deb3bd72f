// SPDX-License-Identifier: MIT
#include "client.h"
#include "qsayings.h"
#include "server.h"
#include "testwarnings.h"
#include "wireformat.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QByteArray frameOf(const QString &text)
{
    return QByteArray::fromStdString(WireFormat::frame(text.toStdU16String()));
}

// What a fake server does with each connection: the pieces it writes, each
// after its pause, and then whether it closes.
struct Script
{
    QList<QByteArray> pieces;
    int pauseMs = 0;
    bool closeAfter = true;
};

// Splits bytes into pieces cut at the given offsets.
QList<QByteArray> cut(const QByteArray &bytes, const QList<int> &offsets)
{
    QList<QByteArray> pieces;
    int from = 0;
    for (int offset : offsets) {
        pieces << bytes.mid(from, offset - from);
        from = offset;
    }
    pieces << bytes.mid(from);
    return pieces;
}

QList<QByteArray> bytewise(const QByteArray &bytes)
{
    QList<QByteArray> pieces;
    for (char c : bytes)
        pieces << QByteArray(1, c);
    return pieces;
}

} // namespace

Q_DECLARE_METATYPE(Script)

// A server on loopback in this process that plays a script to every
// connection, and the next script to the next.
class FakeServer : public QTcpServer
{
public:
    explicit FakeServer(const QList<Script> &scripts)
        : scripts(scripts)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                play(socket, this->scripts.at(connections++ % this->scripts.size()));
        });
        listen(QHostAddress::LocalHost, 0);
    }

    int connections = 0;

private:
    void play(QTcpSocket *socket, const Script &script)
    {
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        int delay = 0;
        for (const QByteArray &piece : script.pieces) {
            QTimer::singleShot(delay, socket, [socket, piece] { socket->write(piece); });
            delay += script.pauseMs;
        }
        if (script.closeAfter)
            QTimer::singleShot(delay, socket, [socket] { socket->disconnectFromHost(); });
    }

    QList<Script> scripts;
};

class tst_ClientWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fakeServers_data();
    void fakeServers();
    void refusedPort();
    void unknownHost();
    void defaultTimeLimit();
    void eachFetchIsANewConnection();
    void anOlderConnectionChangesNothing();
    void sayingsFromTheRealServer();

    void titleAndFirstStatus();
    void portRules_data();
    void portRules();
    void returnFetchesOnlyWithAValidPort();
    void noFetchWithoutAHost();
    void tabOrder();
    void escapeAndCloseEndWithZero_data();
    void escapeAndCloseEndWithZero();
    void accessibleNames();
    void remembersTheLastSuccessfulFetch();

private:
    void startFetch(const QString &host, quint16 port);
    bool waitUntilReady(int timeoutMs = 10000);
    QList<QMessageBox *> messageBoxes() const;

    QTemporaryDir settingsDir;
    std::unique_ptr<Client> client;
    QComboBox *host = nullptr;
    QLineEdit *port = nullptr;
    QLabel *status = nullptr;
    QPushButton *fetchButton = nullptr;
    QPushButton *quitButton = nullptr;
};

void tst_ClientWindow::initTestCase()
{
    TestSupport::failOnUnexpectedWarnings();
    QVERIFY(settingsDir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Motlet"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_clientwindow"));
}

void tst_ClientWindow::init()
{
    TestSupport::failOnUnexpectedWarnings();
    QSettings().clear();
    client.reset(new Client);
    client->setTimeout(800);
    host = client->findChild<QComboBox *>(QStringLiteral("host"));
    port = client->findChild<QLineEdit *>(QStringLiteral("port"));
    status = client->findChild<QLabel *>(QStringLiteral("status"));
    fetchButton = client->findChild<QPushButton *>(QStringLiteral("fetch"));
    quitButton = client->findChild<QPushButton *>(QStringLiteral("quit"));
    QVERIFY(host && port && status && fetchButton && quitButton);
    client->show();
    QVERIFY(QTest::qWaitForWindowExposed(client.get()));
}

void tst_ClientWindow::cleanup()
{
    client.reset();
}

void tst_ClientWindow::startFetch(const QString &hostName, quint16 portNumber)
{
    host->setCurrentText(hostName);
    port->setText(QString::number(portNumber));
    QVERIFY(fetchButton->isEnabled());
    QTest::mouseClick(fetchButton, Qt::LeftButton);
    // Disabled while the fetch runs.
    QVERIFY(!fetchButton->isEnabled());
}

bool tst_ClientWindow::waitUntilReady(int timeoutMs)
{
    return QTest::qWaitFor([this] { return fetchButton->isEnabled(); }, timeoutMs);
}

QList<QMessageBox *> tst_ClientWindow::messageBoxes() const
{
    QList<QMessageBox *> shown;
    for (QMessageBox *box : client->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            shown << box;
    }
    return shown;
}

void tst_ClientWindow::fakeServers_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("status");  // after the fetch; empty: unchanged
    QTest::addColumn<QString>("message"); // the one message box, or none

    const QString mail = QStringLiteral("You might have mail.");
    const QByteArray good = frameOf(mail);
    const QString before = QStringLiteral("BEFORE");
    const QString malformed = QStringLiteral("The server at 127.0.0.1 port PORT did not send a saying: "
                                             "its reply is malformed (%1).");
    const QString timedOut = QStringLiteral("The server at 127.0.0.1 port PORT sent no whole saying "
                                            "within 0.8 seconds.");

    QTest::newRow("a good frame") << Script{ { good }, 0, true } << mail << QString();
    QTest::newRow("one byte at a time, with pauses")
        << Script{ bytewise(good), 5, true } << mail << QString();
    QTest::newRow("split inside the size field")
        << Script{ cut(good, { 1 }), 100, true } << mail << QString();
    QTest::newRow("split inside the byte count")
        << Script{ cut(good, { 4, 20 }), 100, true } << mail << QString();
    QTest::newRow("good frame, left open") << Script{ { good }, 0, false } << mail << QString();
    QTest::newRow("closed after half a frame")
        << Script{ { good.left(23) }, 0, true } << before
        << QStringLiteral("The server at 127.0.0.1 port PORT closed the connection before it sent a "
                          "whole saying (the connection closed after 23 of 46 bytes).");
    QTest::newRow("closed inside the size field")
        << Script{ { good.left(1) }, 0, true } << before
        << QStringLiteral("The server at 127.0.0.1 port PORT closed the connection before it sent a "
                          "whole saying (the connection closed after 1 of 2 bytes).");
    QTest::newRow("size field larger than what follows")
        << Script{ { be16(200) + good.mid(2) }, 0, true } << before
        << QStringLiteral("The server at 127.0.0.1 port PORT closed the connection before it sent a "
                          "whole saying (the connection closed after 46 of 202 bytes).");
    QTest::newRow("size field smaller than the string")
        << Script{ { be16(30) + good.mid(2) }, 0, true } << before
        << malformed.arg(QStringLiteral("the string's 40 bytes exceed the block of 30"));
    QTest::newRow("size field and string disagree")
        << Script{ { be16(44) + be32(38) + good.mid(6, 40) }, 0, true } << before
        << malformed.arg(QStringLiteral("the block size 44 does not match a string of 38 bytes"));
    QTest::newRow("odd text length")
        << Script{ { be16(4 + 39) + be32(39) + good.mid(6, 39) }, 0, true } << before
        << malformed.arg(QStringLiteral("the string has an odd byte count, 39"));
    QTest::newRow("a null string") << Script{ { be16(4) + be32(0xffffffffu) }, 0, true } << before
                                   << malformed.arg(QStringLiteral("a null string instead of a saying"));
    QTest::newRow("trailing bytes") << Script{ { good + "junk" }, 0, true } << before
                                    << malformed.arg(QStringLiteral("more bytes follow the frame"));
    QTest::newRow("never sends (time limit)") << Script{ {}, 0, false } << before << timedOut;
    QTest::newRow("a byte every 300 ms (time limit)")
        << Script{ bytewise(good), 300, false } << before << timedOut;
    QTest::newRow("markup is shown as text")
        << Script{ { frameOf(QStringLiteral("<a href=\"http://x.example/\">click</a><img src=\"y.png\"><b>bold</b>")) }, 0, true }
        << QStringLiteral("<a href=\"http://x.example/\">click</a><img src=\"y.png\"><b>bold</b>")
        << QString();
    QTest::newRow("control characters are made visible")
        << Script{ { frameOf(QStringLiteral("\x1b[2Jabc\u202edef\nghi\u2028\u200b")) }, 0, true }
        << QStringLiteral("\\x1b[2Jabc\\u202edef\\x0aghi\\u2028\\u200b") << QString();
}

void tst_ClientWindow::fakeServers()
{
    QFETCH(Script, script);
    QFETCH(QString, status);
    QFETCH(QString, message);

    FakeServer server({ script });
    QVERIFY(server.isListening());
    const QString portText = QString::number(server.serverPort());
    this->status->setText(QStringLiteral("BEFORE"));
    startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(waitUntilReady());
    QVERIFY(quitButton->isEnabled());

    // Anything late would show up within this time.
    QTest::qWait(message.isEmpty() ? 100 : 400);
    QCOMPARE(this->status->text(), status);
    QCOMPARE(this->status->textFormat(), Qt::PlainText);
    const QList<QMessageBox *> boxes = messageBoxes();
    if (message.isEmpty()) {
        QCOMPARE(boxes.size(), 0);
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Motlet Client"));
    QCOMPARE(boxes.first()->text(), QString(message).replace(QStringLiteral("PORT"), portText));
    QCOMPARE(boxes.first()->textFormat(), Qt::PlainText);
    // Dismissed, it leaves the window ready for the next fetch.
    QTest::keyClick(boxes.first(), Qt::Key_Escape);
    QTRY_COMPARE(messageBoxes().size(), 0);
    QVERIFY(fetchButton->isEnabled());
}

void tst_ClientWindow::refusedPort()
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    startFetch(QStringLiteral("127.0.0.1"), closedPort);
    QVERIFY(waitUntilReady());
    QTest::qWait(200);
    const QList<QMessageBox *> boxes = messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->text(),
             QStringLiteral("Could not connect to 127.0.0.1 port %1: Connection refused. Make sure the "
                            "Motlet Server is running and that the host and port are the ones its "
                            "window shows.").arg(closedPort));
}

void tst_ClientWindow::unknownHost()
{
    // Names under .invalid never resolve, whatever the resolver.
    client->setTimeout(5000);
    startFetch(QStringLiteral("nowhere.invalid"), 80);
    QVERIFY(waitUntilReady());
    QTest::qWait(200);
    const QList<QMessageBox *> boxes = messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->text(), QStringLiteral("The host nowhere.invalid was not found. Check its name."));
}

void tst_ClientWindow::defaultTimeLimit()
{
    // A server that accepts and never sends: the window gives up after 5 s.
    client.reset(new Client);
    host = client->findChild<QComboBox *>(QStringLiteral("host"));
    port = client->findChild<QLineEdit *>(QStringLiteral("port"));
    status = client->findChild<QLabel *>(QStringLiteral("status"));
    fetchButton = client->findChild<QPushButton *>(QStringLiteral("fetch"));
    client->show();
    FakeServer server({ Script{ {}, 0, false } });
    QElapsedTimer timer;
    timer.start();
    startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(waitUntilReady(15000));
    // A coarse timer, as the toolkit's timers are by default, may end up to
    // 5 % early.
    QVERIFY2(timer.elapsed() >= 4700 && timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
    const QList<QMessageBox *> boxes = messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->text(), QStringLiteral("The server at 127.0.0.1 port %1 sent no whole saying "
                                                   "within 5 seconds.").arg(server.serverPort()));
}

void tst_ClientWindow::eachFetchIsANewConnection()
{
    QList<Script> scripts;
    for (int i = 0; i < 3; ++i)
        scripts << Script{ { expectedFrame(i) }, 0, true };
    FakeServer server(scripts);
    for (int i = 0; i < 3; ++i) {
        startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
        QVERIFY(waitUntilReady());
        QCOMPARE(status->text(), QString::fromLatin1(sayings[i]));
    }
    QCOMPARE(server.connections, 3);
    QCOMPARE(messageBoxes().size(), 0);
}

void tst_ClientWindow::anOlderConnectionChangesNothing()
{
    // The first server sends a whole frame and, once the window has moved
    // on, more bytes and a close; the second answers late.
    const QByteArray first = frameOf(QStringLiteral("first"));
    FakeServer early({ Script{ { first, "late bytes" }, 300, true } });
    FakeServer late({ Script{ { QByteArray(), frameOf(QStringLiteral("second")) }, 700, true } });
    client->setTimeout(3000);
    startFetch(QStringLiteral("127.0.0.1"), early.serverPort());
    QVERIFY(waitUntilReady());
    QCOMPARE(status->text(), QStringLiteral("first"));
    startFetch(QStringLiteral("127.0.0.1"), late.serverPort());
    QVERIFY(waitUntilReady());
    QCOMPARE(status->text(), QStringLiteral("second"));
    QTest::qWait(400);
    QCOMPARE(status->text(), QStringLiteral("second"));
    QCOMPARE(messageBoxes().size(), 0);
}

void tst_ClientWindow::sayingsFromTheRealServer()
{
    Server server;
    QVERIFY(server.isListening());
    const quint16 serverPort = server.serverPort();
    for (int i = 0; i < 5; ++i) {
        startFetch(QStringLiteral("localhost"), serverPort);
        QVERIFY(waitUntilReady());
        bool known = false;
        for (const char *saying : sayings)
            known = known || status->text() == QLatin1String(saying);
        QVERIFY2(known, qPrintable(status->text()));
    }
    QCOMPARE(messageBoxes().size(), 0);
}

void tst_ClientWindow::titleAndFirstStatus()
{
    QCOMPARE(client->windowTitle(), QStringLiteral("Motlet Client"));
    QCOMPARE(host->currentText(), QStringLiteral("localhost"));
    QCOMPARE(port->text(), QString());
    QCOMPARE(status->text(), QStringLiteral("Start the Motlet Server, then type the port its window "
                                            "shows and press Fetch."));
    QVERIFY(!fetchButton->isEnabled());
    QVERIFY(fetchButton->isDefault());
    QVERIFY(!quitButton->isDefault());
    QVERIFY(!quitButton->autoDefault());
}

void tst_ClientWindow::portRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("fetchEnabled");

    QTest::newRow("nothing") << QString() << QString() << false;
    QTest::newRow("0") << "0" << "0" << false;
    QTest::newRow("1") << "1" << "1" << true;
    QTest::newRow("65535") << "65535" << "65535" << true;
    QTest::newRow("65536") << "65536" << "65536" << false;
    QTest::newRow("99999") << "99999" << "99999" << false;
    QTest::newRow("a leading zero") << "080" << "080" << true;
    QTest::newRow("six digits are not taken") << "123456" << "12345" << true;
    QTest::newRow("letters and signs are not taken") << "+8a0 -" << "80" << true;
}

void tst_ClientWindow::portRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, fetchEnabled);

    port->setFocus();
    QTest::keyClicks(port, typed);
    QCOMPARE(port->text(), shown);
    QCOMPARE(fetchButton->isEnabled(), fetchEnabled);
}

void tst_ClientWindow::returnFetchesOnlyWithAValidPort()
{
    FakeServer server({ Script{ { frameOf(QStringLiteral("By Return.")) }, 0, true } });
    QVERIFY(QTest::qWaitForWindowActive(client.get()));
    port->setFocus();
    QTest::keyClicks(port, QStringLiteral("0"));
    QTest::keyClick(port, Qt::Key_Return);
    QTest::qWait(100);
    QCOMPARE(server.connections, 0);
    QVERIFY(client->isVisible());

    port->clear();
    host->setCurrentText(QStringLiteral("127.0.0.1"));
    QTest::keyClicks(port, QString::number(server.serverPort()));
    QTest::keyClick(port, Qt::Key_Return);
    QVERIFY(waitUntilReady());
    QCOMPARE(status->text(), QStringLiteral("By Return."));
    QCOMPARE(server.connections, 1);

    // Return in the host field fetches as well.
    host->setFocus();
    QTest::keyClick(host->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(server.connections, 2);
    QVERIFY(waitUntilReady());
    QVERIFY(client->isVisible());
}

void tst_ClientWindow::noFetchWithoutAHost()
{
    port->setText(QStringLiteral("4000"));
    QVERIFY(fetchButton->isEnabled());
    host->setCurrentText(QStringLiteral("  "));
    QVERIFY(!fetchButton->isEnabled());
    host->setCurrentText(QStringLiteral("server.example"));
    QVERIFY(fetchButton->isEnabled());
}

void tst_ClientWindow::tabOrder()
{
    port->setText(QStringLiteral("4000"));
    QVERIFY(QTest::qWaitForWindowActive(client.get()));
    // The port has the focus at the start: it is what changes every time.
    QCOMPARE(QApplication::focusWidget(), port);
    host->setFocus();
    const QList<QWidget *> order{ port, fetchButton, quitButton, host->lineEdit() };
    for (QWidget *next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus == next || (next == host->lineEdit() && focus == host),
                 qPrintable(focus ? focus->objectName() : QStringLiteral("none")));
    }
}

void tst_ClientWindow::escapeAndCloseEndWithZero_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Esc") << 0;
    QTest::newRow("Quit") << 1;
    QTest::newRow("window close") << 2;
}

void tst_ClientWindow::escapeAndCloseEndWithZero()
{
    QFETCH(int, how);
    client->hide();
    QTimer::singleShot(0, this, [this, how] {
        QVERIFY(QTest::qWaitForWindowActive(client.get()));
        if (how == 0)
            QTest::keyClick(port, Qt::Key_Escape);
        else if (how == 1)
            QTest::mouseClick(quitButton, Qt::LeftButton);
        else
            client->close();
    });
    QTimer::singleShot(10000, client.get(), [this] { client->done(42); });
    QCOMPARE(client->exec(), 0);
}

void tst_ClientWindow::accessibleNames()
{
    QCOMPARE(host->accessibleName(), QStringLiteral("Host"));
    QCOMPARE(port->accessibleName(), QStringLiteral("Port"));
    // The status text is named by what it shows.
    QVERIFY(status->accessibleName().isEmpty());
    QVERIFY(!status->accessibleDescription().isEmpty());
}

void tst_ClientWindow::remembersTheLastSuccessfulFetch()
{
    FakeServer server({ Script{ { frameOf(QStringLiteral("Remember me.")) }, 0, true } });
    startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(waitUntilReady());
    startFetch(QStringLiteral("localhost"), server.serverPort());
    QVERIFY(waitUntilReady());
    QCOMPARE(status->text(), QStringLiteral("Remember me."));

    // A failed fetch is not remembered.
    client->setTimeout(5000);
    startFetch(QStringLiteral("nowhere.invalid"), 4);
    QVERIFY(waitUntilReady());

    client.reset(new Client);
    host = client->findChild<QComboBox *>(QStringLiteral("host"));
    port = client->findChild<QLineEdit *>(QStringLiteral("port"));
    QCOMPARE(host->currentText(), QStringLiteral("localhost"));
    QCOMPARE(port->text(), QString::number(server.serverPort()));
    QStringList offered;
    for (int i = 0; i < host->count(); ++i)
        offered << host->itemText(i);
    QCOMPARE(offered, (QStringList{ QStringLiteral("localhost"), QStringLiteral("127.0.0.1") }));
}

QTEST_MAIN(tst_ClientWindow)
#include "tst_clientwindow.moc"
