// SPDX-License-Identifier: MIT
#include "client.h"
#include "qsayings.h"
#include "refusedport.h"
#include "server.h"
#include "shownwindow.h"
#include "testwarnings.h"
#include "wireformat.h"

#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QStringListModel>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QAbstractItemView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Builds the bytes a well-behaved server would send for text: a 16-bit block size, a 32-bit byte
// count and the UTF-16 text. The fake servers send these as they are, cut up or with altered
// fields, and several rows reach into them by offset, so the layout matters: size at 0, count at
// 2, text at 6.
QByteArray frameOf(const QString &text)
{
    return QByteArray::fromStdString(WireFormat::frame(text.toStdU16String()));
}

// What a fake server does with each connection: the pieces it writes, each
// after its pause, and then whether it closes.
struct Script
{
    // Written in this order. An empty list makes a server that accepts and stays silent.
    QList<QByteArray> pieces;
    // The gap between one piece and the next, and also between the last piece and the close.
    int pauseMs = 0;
    // When false the connection stays open, so the window has to end the fetch by itself, from the
    // bytes it has or by its time limit.
    bool closeAfter = true;
};

// Splits bytes into pieces cut at the given offsets.
QList<QByteArray> cut(const QByteArray &bytes, const QList<int> &offsets)
{
    // The offsets count from the start of bytes, not from the previous cut, and must ascend, since
    // a piece's length is the difference of two neighbours. For the 46-byte frame, cut(good, { 4,
    // 20 }) gives pieces of 4, 16 and 26 bytes.
    QList<QByteArray> pieces;
    int from = 0;
    for (int offset : offsets) {
        pieces << bytes.mid(from, offset - from);
        from = offset;
    }
    pieces << bytes.mid(from);
    return pieces;
}

// Gives one piece per byte. The count-and-character constructor is used because frames hold zero
// bytes, which a piece built from a C string would lose.
QList<QByteArray> bytewise(const QByteArray &bytes)
{
    QList<QByteArray> pieces;
    for (char c : bytes)
        pieces << QByteArray(1, c);
    return pieces;
}

// Whether text is expected, with TIME standing for a time of day.
bool matchesWithTime(const QString &text, const QString &expected)
{
    // The escaping has to come before TIME is replaced: the other way round, the brackets of the
    // time pattern would be escaped too and match only themselves. TIME consists of letters, so
    // escaping leaves it intact.
    QString pattern = QRegularExpression::escape(expected);
    pattern.replace(QStringLiteral("TIME"), QStringLiteral("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"));
    // Anchored at both ends, so extra text before or after fails. An expected text without TIME
    // must match exactly.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

} // namespace

// Lets a Script travel in a QVariant, which the test table needs for its Script column and QFETCH.
// The macro belongs at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Script)

// A server on loopback in this process that plays a script to every
// connection, and the next script to the next.
class FakeServer : public QTcpServer
{
public:
    // Listens from construction on, at a port the system picks, which tests read with
    // serverPort(). The list must not be empty: a connection's number modulo its size picks the
    // script. With three scripts, connections 0, 1 and 2 play one each and connection 3 starts
    // over.
    explicit FakeServer(const QList<Script> &scripts)
        : scripts(scripts)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting connections, so the loop
            // takes them until none is left.
            while (QTcpSocket *socket = nextPendingConnection())
                play(socket, this->scripts.at(connections++ % this->scripts.size()));
        });
        listen(QHostAddress::LocalHost, 0);
    }

    // Counts the connections accepted and, before each increase, serves as the index of the next
    // script. Tests read it to tell how many fetches reached the server.
    int connections = 0;

private:
    // Sets up the whole script at once as timers counted from the moment of connection. Two pieces
    // with a pause of 300 ms go out at 0 and 300 ms, and the close follows at 600 ms. The socket
    // is the timers' context, so those still pending are dropped when it is deleted.
    void play(QTcpSocket *socket, const Script &script)
    {
        // The socket deletes itself once the connection ends, from whichever side, so a long-lived
        // server does not gather dead sockets.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        int delay = 0;
        for (const QByteArray &piece : script.pieces) {
            QTimer::singleShot(delay, socket, [socket, piece] { socket->write(piece); });
            delay += script.pauseMs;
        }
        // At this point delay is one pause past the last piece. disconnectFromHost() lets data
        // still waiting to be written go out first, so a close right after a piece does not cut it
        // short.
        if (script.closeAfter)
            QTimer::singleShot(delay, socket, [socket] { socket->disconnectFromHost(); });
    }

    QList<Script> scripts;
};

// Drives a real Client window through its widgets, by mouse, keyboard and clipboard, against
// servers living in this process. init() gives a test an empty settings store, an empty search
// result and a fresh window; a test then plays a server, calls startFetch() and waitUntilReady(),
// and reads the saying, the hint or the message boxes. Window, servers and test share one thread,
// so nothing moves unless the test lets events run.
class tst_ClientWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test calls a slot ending in _data to fill a table and then runs the slot of the same name
    // once per row, with init() and cleanup() around each row.
    void fakeServers_data();
    void fakeServers();
    void refusedPort_data();
    void refusedPort();
    void unknownHost();
    void defaultTimeLimit();
    void eachFetchIsANewConnection();
    void anOlderConnectionChangesNothing();
    void sayingsFromTheRealServer();
    void editingDuringAFetchKeepsFetchOff();
    void longSayingsWrapAndScroll_data();
    void longSayingsWrapAndScroll();

    void titleAndFirstStatus();
    void portRules_data();
    void portRules();
    void pastedPort_data();
    void pastedPort();
    void returnFetchesOnlyWithAValidPort();
    void mnemonicFetches();
    void noFetchWithoutAHost();
    void tabOrder();
    void sayingIsCopiedByKeyboard();
    void escapeAndCloseEndWithZero_data();
    void escapeAndCloseEndWithZero();
    void accessibleNames();
    void remembersTheLastSuccessfulFetch();
    void remembersItsGeometry();
    void findsRunningServers_data();
    void findsRunningServers();
    void picksOneOfSeveralServers();
    void hostRules_data();
    void hostRules();
    void recentHostsLeaveTheFieldAlone();
    void unwritableSettingsAreTold();
    void aSmallWindowIsNotRestored();
    void outcomeIsHeard();

private:
    void makeClient();
    void startFetch(const QString &host, quint16 port);
    // Must be longer than the window's own time limit, or a fetch that ends by time-out would look
    // like one that hangs.
    bool waitUntilReady(int timeoutMs = 10000);
    QList<QMessageBox *> messageBoxes() const;

    // Holds the settings files of this run and is removed with the test object.
    QTemporaryDir settingsDir;
    // Owns the window. The widget pointers below belong to it and dangle once it is replaced,
    // until makeClient() looks them up again.
    std::unique_ptr<Client> client;
    // What the window finds when it looks for servers on this machine.
    Client::Search found;
    QLineEdit *host = nullptr;
    QLineEdit *port = nullptr;
    QPlainTextEdit *saying = nullptr;
    QPushButton *findButton = nullptr;
    QPushButton *fetchButton = nullptr;
    QPushButton *quitButton = nullptr;
};

// Runs once, before the other tests. From here on a default-constructed QSettings is an INI file
// in the temporary directory. init() clears that store before each test, so without this
// redirection it would wipe settings kept elsewhere.
void tst_ClientWindow::initTestCase()
{
    TestSupport::failOnUnexpectedWarnings();
    QVERIFY(settingsDir.isValid());
    // Format and path go together: setPath() below redirects the INI format, which a
    // default-constructed QSettings uses because of this line.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    QCoreApplication::setOrganizationName(QStringLiteral("Motlet"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_clientwindow"));
}

// The settings are cleared before the window is made, because it reads its remembered host and
// port while it is constructed. The search result is reset before the window is shown, because
// showing it starts the look for servers.
void tst_ClientWindow::init()
{
    TestSupport::failOnUnexpectedWarnings();
    QSettings().clear();
    found = Client::Search();
    makeClient();
    // Short, so that the time-out rows end soon. The expected message "within 0.8 seconds" follows
    // from this number.
    client->setTimeout(800);
    QVERIFY(TestSupport::showExposed(client.get()));
}

// A new window, which looks for servers in `found` rather than on the
// system, where other programs' servers come and go.
void tst_ClientWindow::makeClient()
{
    // The function hands over found as it is at the moment of the look, so a test can change found
    // after the window was built and press Find server. The new window is constructed before
    // reset() deletes the old one, so what it is to remember must already be stored by then.
    client.reset(new Client(nullptr, [this] { return found; }));
    // Widgets are found by object name; a name changed in the window gives a null pointer here,
    // which the check below reports.
    host = client->findChild<QLineEdit *>(QStringLiteral("host"));
    port = client->findChild<QLineEdit *>(QStringLiteral("port"));
    saying = client->findChild<QPlainTextEdit *>(QStringLiteral("saying"));
    findButton = client->findChild<QPushButton *>(QStringLiteral("find"));
    fetchButton = client->findChild<QPushButton *>(QStringLiteral("fetch"));
    quitButton = client->findChild<QPushButton *>(QStringLiteral("quit"));
    QVERIFY(host && port && saying && findButton && fetchButton && quitButton);
}

// Deleting the window also deletes the message boxes and dialogs that are its children, so a box
// left open by one test is not counted in the next.
void tst_ClientWindow::cleanup()
{
    client.reset();
}

// Fills in both fields and clicks Fetch as a user would. The click is handled before mouseClick()
// returns, so the fetch has begun and the button is off when the last check runs. Both values must
// be ones the window accepts, or Fetch is not enabled to begin with.
void tst_ClientWindow::startFetch(const QString &hostName, quint16 portNumber)
{
    host->setText(hostName);
    port->setText(QString::number(portNumber));
    QVERIFY(fetchButton->isEnabled());
    QTest::mouseClick(fetchButton, Qt::LeftButton);
    // Disabled while the fetch runs.
    QVERIFY(!fetchButton->isEnabled());
}

// Takes Fetch being enabled again as the end of the fetch, whether it succeeded or not, and runs
// the event loop meanwhile, the fake servers' timers included. The button also depends on the
// fields, so these must hold a valid host and port, or the wait runs out and gives false.
bool tst_ClientWindow::waitUntilReady(int timeoutMs)
{
    return QTest::qWaitFor([this] { return fetchButton->isEnabled(); }, timeoutMs);
}

// Counts visible boxes alone, since one that was dismissed may still exist as a child of the
// window.
QList<QMessageBox *> tst_ClientWindow::messageBoxes() const
{
    QList<QMessageBox *> shown;
    for (QMessageBox *box : client->findChildren<QMessageBox *>()) {
        if (box->isVisible())
            shown << box;
    }
    return shown;
}

// A row has either a saying in status or a text in message; the other is empty, and fakeServers()
// tells success from failure by that. PORT stands for the port known at run time. The HTTP row's
// odd numbers are its first letters read as a header: "HT" is 0x4854 or 18516, and "TP/1" is
// 0x54502F31 or 1414541105.
void tst_ClientWindow::fakeServers_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QString>("status");  // the saying shown, if one comes
    QTest::addColumn<QString>("message"); // the one message box, or none

    const QString mail = QStringLiteral("You might have mail.");
    // 20 characters make 40 bytes of text; with 4 bytes of count the block is 44, and with the
    // size field the frame is 46. The offsets and numbers in the rows below follow from this.
    const QByteArray good = frameOf(mail);
    // A failure leaves no older saying in view: the message takes its place.
    const QString before;
    const QString malformed = QStringLiteral("The server at 127.0.0.1 port PORT did not send a saying: "
                                             "its reply is malformed (%1).");
    const QString timedOut = QStringLiteral("The server at 127.0.0.1 port PORT sent no whole saying "
                                            "within 0.8 seconds.");

    QTest::newRow("a good frame") << Script{ { good }, 0, true } << mail << QString();
    // 46 pieces 5 ms apart: the last leaves after 225 ms, well inside the time limit.
    QTest::newRow("one byte at a time, with pauses")
        << Script{ bytewise(good), 5, true } << mail << QString();
    QTest::newRow("split inside the size field")
        << Script{ cut(good, { 1 }), 100, true } << mail << QString();
    // Offset 4 lies in the middle of the count, which takes up bytes 2 to 5, and offset 20 lies in
    // the text.
    QTest::newRow("split inside the byte count")
        << Script{ cut(good, { 4, 20 }), 100, true } << mail << QString();
    // The window must see from the size field that the frame is whole, as no close comes to tell
    // it.
    QTest::newRow("good frame, left open") << Script{ { good }, 0, false } << mail << QString();
    // The size field has arrived, so the total of 2 + 44 = 46 bytes is known and can be told.
    QTest::newRow("closed after half a frame")
        << Script{ { good.left(23) }, 0, true } << before
        << QStringLiteral("The server at 127.0.0.1 port PORT closed the connection before it sent a "
                          "whole saying (the connection closed after 23 of 46 bytes).");
    // With half a size field the total is not known yet, so the message counts against the 2 bytes
    // of the field itself.
    QTest::newRow("closed inside the size field")
        << Script{ { good.left(1) }, 0, true } << before
        << QStringLiteral("The server at 127.0.0.1 port PORT closed the connection before it sent a "
                          "whole saying (the connection closed after 1 of 2 bytes).");
    // good.mid(2) is the frame without its size field. A block of 200 would need a string of 196
    // bytes, and the count says 40.
    QTest::newRow("size field larger than what follows")
        << Script{ { be16(200) + good.mid(2) }, 0, true } << before
        << malformed.arg(QStringLiteral("the block size 200 does not match a string of 40 bytes"));
    QTest::newRow("the stream ends in the text")
        << Script{ { good.left(30) }, 0, true } << before
        << QStringLiteral("The server at 127.0.0.1 port PORT closed the connection before it sent a "
                          "whole saying (the connection closed after 30 of 46 bytes).");
    // A block of 30 has room for 26 bytes of text after the count, fewer than the 40 announced.
    QTest::newRow("size field smaller than the string")
        << Script{ { be16(30) + good.mid(2) }, 0, true } << before
        << malformed.arg(QStringLiteral("the string's 40 bytes exceed the block of 30"));
    // The text is complete, but a block of 44 calls for a count of 40 and the count says 38.
    QTest::newRow("size field and string disagree")
        << Script{ { be16(44) + be32(38) + good.mid(6, 40) }, 0, true } << before
        << malformed.arg(QStringLiteral("the block size 44 does not match a string of 38 bytes"));
    // Size and count agree here, 43 = 4 + 39, so the odd length is the one thing wrong: UTF-16
    // text takes two bytes per code unit.
    QTest::newRow("odd text length")
        << Script{ { be16(4 + 39) + be32(39) + good.mid(6, 39) }, 0, true } << before
        << malformed.arg(QStringLiteral("the string has an odd byte count, 39"));
    // In Qt's data stream format a count of 0xffffffff marks a null string, which has no text
    // after it, so the block is the count alone.
    QTest::newRow("a null string") << Script{ { be16(4) + be32(0xffffffffu) }, 0, true } << before
                                   << malformed.arg(QStringLiteral("a null string instead of a saying"));
    // The surplus goes out together with the frame and spoils it. In
    // anOlderConnectionChangesNothing() extra bytes follow 300 ms later, after the fetch is over,
    // and do no harm.
    QTest::newRow("trailing bytes") << Script{ { good + "junk" }, 0, true } << before
                                    << malformed.arg(QStringLiteral("more bytes follow the frame"));
    // Headers no saying can follow are refused at once, though the server
    // then sends nothing more and keeps the connection open.
    QTest::newRow("null marker in a full block, then silence")
        << Script{ { be16(0xffff) + be32(0xffffffffu) }, 0, false } << before
        << malformed.arg(QStringLiteral("a null string instead of a saying"));
    // Read as a number, the marker would also be odd and far larger than the block. The expected
    // text shows that the null string is recognised before those rules apply.
    QTest::newRow("null marker in a small block, then silence")
        << Script{ { be16(10) + be32(0xffffffffu) }, 0, false } << before
        << malformed.arg(QStringLiteral("a null string instead of a saying"));
    // The counts are even and larger than the 65531 bytes a full block leaves for text. The first
    // two do not fit a signed 32-bit number, so the message shows whether they are handled
    // unsigned: 0x80000000 must read 2147483648.
    for (const quint32 count : { 0xfffffff0u, 0x80000000u, 1000000u })
        QTest::newRow(qPrintable(QStringLiteral("a count of %1 in a full block, then silence").arg(count)))
            << Script{ { be16(0xffff) + be32(count) }, 0, false } << before
            << malformed.arg(QStringLiteral("the string's %1 bytes exceed the block of 65535").arg(count));
    // 65531 is exactly what a block of 65535 leaves after the count, so size and count agree and
    // the odd length is what remains to refuse.
    QTest::newRow("an odd count, then silence")
        << Script{ { be16(0xffff) + be32(65531) }, 0, false } << before
        << malformed.arg(QStringLiteral("the string has an odd byte count, 65531"));
    // 100 bytes fit the block but do not fill it. The window need not wait for the rest of the
    // block to know that.
    QTest::newRow("a count short of the block, then silence")
        << Script{ { be16(0xffff) + be32(100) }, 0, false } << before
        << malformed.arg(QStringLiteral("the block size 65535 does not match a string of 100 bytes"));
    // The largest frame there is: 32,765 code units in a block of 65,534.
    const QString longest(32765, QLatin1Char('m'));
    // A 16-bit size field ends at 65535, which leaves 65531 bytes for text, or 65530 in whole code
    // units. One more letter would need a block of 65536.
    QTest::newRow("the largest frame, left open")
        << Script{ { frameOf(longest) }, 0, false } << longest << QString();
    QTest::newRow("bytes after the largest frame")
        << Script{ { frameOf(longest) + "x" }, 0, true } << before
        << malformed.arg(QStringLiteral("more bytes follow the frame"));
    // Another protocol's text is named as such.
    QTest::newRow("an HTTP reply")
        << Script{ { "HTTP/1.1 400 Bad Request\r\n\r\n" }, 0, true } << before
        << QStringLiteral("The program at 127.0.0.1 port PORT is not a Motlet Server: it answered with text, "
                          "\"HTTP/1.1 400 Bad Request\" (the string's 1414541105 bytes exceed the block of "
                          "18516).");
    QTest::newRow("never sends (time limit)") << Script{ {}, 0, false } << before << timedOut;
    // Bytes leave at 0, 300 and 600 ms, so three are sent when the limit of 800 ms is up. The
    // limit holds for the whole fetch: if each byte started it anew, this server could keep the
    // window busy for over 13 seconds.
    QTest::newRow("a byte every 300 ms (time limit)")
        << Script{ bytewise(good), 300, false } << before << timedOut;
    // The view must show the characters as sent, with no link, image or bold text made of them.
    QTest::newRow("markup is shown as text")
        << Script{ { frameOf(QStringLiteral("<a href=\"http://x.example/\">click</a><img src=\"y.png\"><b>bold</b>")) }, 0, true }
        << QStringLiteral("<a href=\"http://x.example/\">click</a><img src=\"y.png\"><b>bold</b>")
        << QString();
    QTest::newRow("control characters are made visible")
        << Script{ { frameOf(QStringLiteral("\x1b[2Jabc\u202edef\nghi\u2028\u200b")) }, 0, true }
        << QStringLiteral("\\x1b[2Jabc\\u202edef\\x0aghi\\u2028\\u200b") << QString();
}

// Plays one script to one fetch and checks the outcome: how soon it came, what the view shows, and
// that a failure brings exactly one message box.
void tst_ClientWindow::fakeServers()
{
    QFETCH(Script, script);
    QFETCH(QString, status);
    QFETCH(QString, message);

    FakeServer server({ script });
    QVERIFY(server.isListening());
    const QString portText = QString::number(server.serverPort());
    // A marker in the view, so that a fetch that leaves the view untouched cannot pass for one
    // that showed the right text.
    saying->setPlainText(QStringLiteral("BEFORE"));
    // Started before the connection is made. The slowest script that succeeds has sent its frame
    // after 225 ms, so 700 ms leaves room for a busy machine and still lies below the time limit.
    QElapsedTimer timer;
    timer.start();
    startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(waitUntilReady());
    QVERIFY(quitButton->isEnabled());
    // Only a time-out takes the time limit (800 ms) to tell.
    if (!message.contains(QLatin1String("within")))
        QVERIFY2(timer.elapsed() < 700, qPrintable(QString::number(timer.elapsed())));

    // Anything late would show up within this time.
    QTest::qWait(message.isEmpty() ? 100 : 400);
    // Filled in after the uses of message above; whether it is empty, which decides between
    // success and failure, does not change by it.
    message.replace(QStringLiteral("PORT"), portText);
    // On failure the view shows the same text as the box, so the message is what to expect in
    // either place.
    QCOMPARE(saying->toPlainText(), message.isEmpty() ? status : message);
    const QList<QMessageBox *> boxes = messageBoxes();
    if (message.isEmpty()) {
        QCOMPARE(boxes.size(), 0);
        return;
    }
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Motlet Client"));
    QCOMPARE(boxes.first()->text(), message);
    // The text may quote what a server sent, as in the HTTP row, so it must not be taken for rich
    // text.
    QCOMPARE(boxes.first()->textFormat(), Qt::PlainText);
    // Dismissed, it leaves the window ready for the next fetch.
    QTest::keyClick(boxes.first(), Qt::Key_Escape);
    // Closing may take a turn of the event loop, so the check is repeated until the box is gone.
    QTRY_COMPARE(messageBoxes().size(), 0);
    QVERIFY(fetchButton->isEnabled());
}

// The same refusal calls for different advice, depending on whether the port was typed or
// remembered and on the kind of address. The texts are compared whole.
void tst_ClientWindow::refusedPort_data()
{
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("message");

    const QString ipv4 = QStringLiteral("127.0.0.1");
    QTest::newRow("a port typed") << false << ipv4
            << QStringLiteral("Could not connect to 127.0.0.1 port PORT: Connection refused. Make sure the "
                              "Motlet Server is running and that the host and port are the ones its "
                              "window shows.");
    // The server picks a new port at every start.
    QTest::newRow("the port remembered") << true << ipv4
            << QStringLiteral("Could not connect to 127.0.0.1 port PORT: Connection refused. The Motlet "
                              "Server picks a new port each time it starts: read the port its window "
                              "shows now, or press Find server.");
    // The server listens on IPv4 only: over IPv6 its own port refuses.
    QTest::newRow("over IPv6") << false << QStringLiteral("::1")
            << QStringLiteral("Could not connect to ::1 port PORT: Connection refused. The Motlet Server listens "
                              "on IPv4 only: use localhost or 127.0.0.1 as the host.");
}

void tst_ClientWindow::refusedPort()
{
    QFETCH(bool, remembered);
    QFETCH(QString, host);
    QFETCH(QString, message);

    // Kept for the whole test, as the port has to go on refusing until the fetch has been tried.
    const RefusedPort refused;
    QVERIFY(refused.isValid());
    const quint16 closedPort = refused.port();
    // The port has to be stored before makeClient(), which builds the window that reads it. This
    // window replaces the one from init(), so it runs with its default time limit rather than 800
    // ms.
    if (remembered) {
        // Where the window cannot look for servers, it keeps the port.
        QSettings().setValue(QStringLiteral("port"), closedPort);
        // With a search that works and finds nothing, the window would clear the remembered port
        // when shown, as a row of findsRunningServers() expects.
        found.supported = false;
        makeClient();
        client->show();
        // Shows that the port came from the settings before startFetch() writes the same number
        // into the field.
        QCOMPARE(port->text(), QString::number(closedPort));
    }
    // Without IPv6 loopback the connection would fail for another reason and with another message.
    // Listening on ::1 at a port of the system's choice tells whether the machine has it.
    if (host != QLatin1String("127.0.0.1")) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHostIPv6, 0))
            QSKIP("this machine has no IPv6 loopback");
    }
    startFetch(host, closedPort);
    QVERIFY(waitUntilReady());
    // Gives a second box, were there one, the time to appear before the boxes are counted.
    QTest::qWait(200);
    const QList<QMessageBox *> boxes = messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->text(), QString(message).replace(QStringLiteral("PORT"), QString::number(closedPort)));
}

void tst_ClientWindow::unknownHost()
{
    // Names under .invalid never resolve, whatever the resolver.
    client->setTimeout(5000);
    // The port plays no part, since the lookup fails before a connection is tried. The longer
    // limit set above leaves a slow resolver time to answer; after 800 ms the window might report
    // a time-out instead.
    startFetch(QStringLiteral("nowhere.invalid"), 80);
    QVERIFY(waitUntilReady());
    QTest::qWait(200);
    const QList<QMessageBox *> boxes = messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->text(), QStringLiteral("The host \"nowhere.invalid\" was not found. Check its name."));
}

// init() has shortened the limit of its window, so a new one is made and setTimeout() is not
// called on it.
void tst_ClientWindow::defaultTimeLimit()
{
    // A server that accepts and never sends: the window gives up after 5 s.
    makeClient();
    client->show();
    FakeServer server({ Script{ {}, 0, false } });
    QElapsedTimer timer;
    timer.start();
    startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
    // Longer than the 8 seconds allowed below, so a limit somewhat too long fails there, with the
    // measured time, rather than here.
    QVERIFY(waitUntilReady(15000));
    // A coarse timer, as the toolkit's timers are by default, may end up to
    // 5 % early.
    QVERIFY2(timer.elapsed() >= 4700 && timer.elapsed() < 8000, qPrintable(QString::number(timer.elapsed())));
    const QList<QMessageBox *> boxes = messageBoxes();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->text(), QStringLiteral("The server at 127.0.0.1 port %1 sent no whole saying "
                                                   "within 5 seconds.").arg(server.serverPort()));
}

// The server plays script i to connection i, and script i sends saying i. A window that kept using
// one connection could not show the three sayings in turn.
void tst_ClientWindow::eachFetchIsANewConnection()
{
    QList<Script> scripts;
    for (int i = 0; i < 3; ++i)
        scripts << Script{ { expectedFrame(i) }, 0, true };
    FakeServer server(scripts);
    for (int i = 0; i < 3; ++i) {
        startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
        QVERIFY(waitUntilReady());
        QCOMPARE(saying->toPlainText(), QString::fromLatin1(sayings[i]));
    }
    QCOMPARE(server.connections, 3);
    QCOMPARE(messageBoxes().size(), 0);
}

void tst_ClientWindow::anOlderConnectionChangesNothing()
{
    // The first server sends a whole frame and, once the window has moved
    // on, more bytes and a close; the second answers late.
    const QByteArray first = frameOf(QStringLiteral("first"));
    // After the connection is made, the frame leaves at 0 ms, the extra bytes at 300 ms and the
    // close at 600 ms. The second fetch starts as soon as the first saying is shown, so both fall
    // into the time it spends waiting.
    FakeServer early({ Script{ { first, "late bytes" }, 300, true } });
    // The empty first piece takes the slot at 0 ms and so moves the real frame to 700 ms, after
    // the first server's close.
    FakeServer late({ Script{ { QByteArray(), frameOf(QStringLiteral("second")) }, 700, true } });
    // The second answer takes 700 ms by design, too close to the usual 800.
    client->setTimeout(3000);
    startFetch(QStringLiteral("127.0.0.1"), early.serverPort());
    QVERIFY(waitUntilReady());
    QCOMPARE(saying->toPlainText(), QStringLiteral("first"));
    startFetch(QStringLiteral("127.0.0.1"), late.serverPort());
    QVERIFY(waitUntilReady());
    QCOMPARE(saying->toPlainText(), QStringLiteral("second"));
    // Time for anything still under way to show its effect on the view.
    QTest::qWait(400);
    QCOMPARE(saying->toPlainText(), QStringLiteral("second"));
    QCOMPARE(messageBoxes().size(), 0);
}

// Runs the window against the real Server rather than a script, and by the name localhost, so that
// the name lookup takes part as well.
void tst_ClientWindow::sayingsFromTheRealServer()
{
    Server server;
    QVERIFY(server.isListening());
    const quint16 serverPort = server.serverPort();
    for (int i = 0; i < 5; ++i) {
        startFetch(QStringLiteral("localhost"), serverPort);
        QVERIFY(waitUntilReady());
        bool known = false;
        // Which saying comes is up to the server, so one equal to an entry of the table will do.
        for (const char *text : sayings)
            known = known || saying->toPlainText() == QLatin1String(text);
        QVERIFY2(known, qPrintable(saying->toPlainText()));
    }
    QCOMPARE(messageBoxes().size(), 0);
}

// What the window shows with nothing remembered and no server found: init() has emptied both. The
// host falls back to localhost and the port stays empty, which is why Fetch is off.
void tst_ClientWindow::titleAndFirstStatus()
{
    QCOMPARE(client->windowTitle(), QStringLiteral("Motlet Client"));
    QCOMPARE(host->text(), QStringLiteral("localhost"));
    QCOMPARE(port->text(), QString());
    // Nothing is running here, and the window says so.
    QVERIFY2(matchesWithTime(saying->toPlainText(),
                             QStringLiteral("No Motlet Server of yours is running on this machine (looked at "
                                            "TIME). Start it and press Find server, or type the host and the "
                                            "port a server's window shows.")),
             qPrintable(saying->toPlainText()));
    QVERIFY(!fetchButton->isEnabled());
    QVERIFY(fetchButton->isDefault());
    QVERIFY(!quitButton->isDefault());
    // In a dialog an auto-default button acts as the default one while it has the focus, so Return
    // on Quit would end the program.
    QVERIFY(!quitButton->autoDefault());
}

// typed goes in key by key, shown is what the field holds afterwards, and hint is the text under
// the fields, empty when there is nothing to say.
void tst_ClientWindow::portRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("fetchEnabled");
    QTest::addColumn<QString>("hint");

    const QString notTaken = QStringLiteral("The port is a number from 1 to 65535 (or a text with one number in "
                                            "it, such as the server's status line, or HOST:PORT): that was not "
                                            "taken.");
    const QString range = QStringLiteral("A port is a number from 1 to 65535: %1 is not one.");
    QTest::newRow("nothing") << QString() << QString() << false << QString();
    // A number out of range stays in the field, where the user can correct it, but keeps Fetch
    // off. The empty field above keeps Fetch off too, without a hint.
    QTest::newRow("0") << "0" << "0" << false << range.arg(0);
    QTest::newRow("1") << "1" << "1" << true << QString();
    QTest::newRow("65535") << "65535" << "65535" << true << QString();
    // Fetch is off, and the window says why.
    QTest::newRow("65536") << "65536" << "65536" << false << range.arg(65536);
    QTest::newRow("99999") << "99999" << "99999" << false << range.arg(99999);
    // The zero stays in view and the value is 80, so Fetch is on.
    QTest::newRow("a leading zero") << "080" << "080" << true << QString();
    // The sixth digit is dropped. What remains, 12345, is a valid port, so Fetch is on while the
    // hint tells that something was not taken.
    QTest::newRow("six digits are not taken") << "123456" << "12345" << true << notTaken;
    // Of the keys typed, 8 and 0 stay. Unlike a sixth digit, the other characters go without a
    // hint.
    QTest::newRow("letters and signs are dropped") << "+8a0 -" << "80" << true << QString();
}

void tst_ClientWindow::portRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, fetchEnabled);
    QFETCH(QString, hint);

    port->setFocus();
    // Sends one key event per character, so the field's rules act on each step and not on the
    // finished text; pastedPort() covers text that arrives in one go.
    QTest::keyClicks(port, typed);
    QCOMPARE(port->text(), shown);
    QCOMPARE(fetchButton->isEnabled(), fetchEnabled);
    QLabel *hintLabel = client->findChild<QLabel *>(QStringLiteral("hint"));
    QVERIFY(hintLabel);
    QCOMPARE(hintLabel->text(), hint);
    QCOMPARE(hintLabel->isVisible(), !hint.isEmpty());
    // A reader hears it with the field.
    QCOMPARE(port->accessibleDescription(), hint);
}

void tst_ClientWindow::returnFetchesOnlyWithAValidPort()
{
    FakeServer server({ Script{ { frameOf(QStringLiteral("By Return.")) }, 0, true } });
    // Without an active window the widgets do not get the keyboard focus the key presses rely on.
    QVERIFY(QTest::qWaitForWindowActive(client.get()));
    port->setFocus();
    QTest::keyClicks(port, QStringLiteral("0"));
    QTest::keyClick(port, Qt::Key_Return);
    QTest::qWait(100);
    QCOMPARE(server.connections, 0);
    // Return in a dialog goes to the default button; with that button off, the window must simply
    // stay open.
    QVERIFY(client->isVisible());

    port->clear();
    host->setText(QStringLiteral("127.0.0.1"));
    QTest::keyClicks(port, QString::number(server.serverPort()));
    QTest::keyClick(port, Qt::Key_Return);
    QVERIFY(waitUntilReady());
    QCOMPARE(saying->toPlainText(), QStringLiteral("By Return."));
    QCOMPARE(server.connections, 1);

    // Return in the host field fetches as well.
    host->setFocus();
    // The port field still holds the server's port, so this fetch goes to the same server.
    QTest::keyClick(host, Qt::Key_Return);
    // The count rises when the event loop delivers the connection, some time after the key press.
    QTRY_COMPARE(server.connections, 2);
    QVERIFY(waitUntilReady());
    QVERIFY(client->isVisible());
}

void tst_ClientWindow::noFetchWithoutAHost()
{
    // A valid port first, so that the host alone decides whether Fetch is on. Blanks count as no
    // host.
    port->setText(QStringLiteral("4000"));
    QVERIFY(fetchButton->isEnabled());
    host->setText(QStringLiteral("  "));
    QVERIFY(!fetchButton->isEnabled());
    host->setText(QStringLiteral("server.example"));
    QVERIFY(fetchButton->isEnabled());
}

void tst_ClientWindow::tabOrder()
{
    // Makes Fetch enabled: Tab passes over disabled widgets, and the order below includes the
    // button.
    port->setText(QStringLiteral("4000"));
    QVERIFY(QTest::qWaitForWindowActive(client.get()));
    // The port has the focus at the start: it is what changes every time.
    QCOMPARE(QApplication::focusWidget(), port);
    host->setFocus();
    // The focus starts at the host and the list ends with it, so the six presses go round the
    // window once and show that no other widget takes part.
    const QList<QWidget *> order{ port, findButton, saying, fetchButton, quitButton, host };
    for (QWidget *next : order) {
        // Sent to whichever widget has the focus at that moment. The saying must pass Tab on as
        // well, though a text view can be set to take it as input.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus == next || (next == host && focus == host),
                 qPrintable(focus ? focus->objectName() : QStringLiteral("none")));
    }
}

void tst_ClientWindow::sayingIsCopiedByKeyboard()
{
    const QString text = QStringLiteral("Copy me, all of me.");
    FakeServer server({ Script{ { frameOf(text) }, 0, true } });
    startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(waitUntilReady());
    QVERIFY(QTest::qWaitForWindowActive(client.get()));
    // So that the text found at the end can have come from this copy alone.
    QApplication::clipboard()->clear();
    // Reached by Tab from the port and the button beside it.
    port->setFocus();
    QTest::keyClick(port, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), saying);
    QTest::keySequence(saying, QKeySequence::SelectAll);
    QTest::keySequence(saying, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), text);
    // Selecting and copying by keyboard has not altered the saying.
    QCOMPARE(saying->toPlainText(), text);
}

void tst_ClientWindow::escapeAndCloseEndWithZero_data()
{
    // The number picks the branch in escapeAndCloseEndWithZero(); a new way to close needs both a
    // row and a branch.
    QTest::addColumn<int>("how");
    QTest::newRow("Esc") << 0;
    QTest::newRow("Quit") << 1;
    QTest::newRow("window close") << 2;
    QTest::newRow("the desktop's Quit keys") << 3;
    QTest::newRow("Quit's mnemonic") << 4;
}

void tst_ClientWindow::escapeAndCloseEndWithZero()
{
    QFETCH(int, how);
    // Windows has no such keys (Alt+F4 closes), nor has this platform.
    if (how == 3 && QKeySequence::keyBindings(QKeySequence::Quit).isEmpty())
        QSKIP("the platform has no keys to quit with; the real program's test presses them on X11");
    // init() has shown the window already; exec() shows it again, this time with an event loop of
    // its own.
    client->hide();
    // exec() blocks, so the key press or click is queued beforehand and runs inside its loop.
    QTimer::singleShot(0, this, [this, how] {
        QVERIFY(QTest::qWaitForWindowActive(client.get()));
        if (how == 0)
            QTest::keyClick(port, Qt::Key_Escape);
        else if (how == 1)
            QTest::mouseClick(quitButton, Qt::LeftButton);
        else if (how == 2)
            client->close();
        else if (how == 3)
            QTest::keySequence(port, QKeySequence(QKeySequence::Quit));
        else
            QTest::keyClick(port, Qt::Key_Q, Qt::AltModifier);
    });
    // A way out if the window does not close: exec() then gives 42 and the comparison fails
    // instead of hanging. The window is the timer's context, so the timer goes with it.
    QTimer::singleShot(10000, client.get(), [this] { client->done(42); });
    // Zero is QDialog::Rejected; the ways of closing in the table must all come to this result.
    QCOMPARE(client->exec(), 0);
}

void tst_ClientWindow::accessibleNames()
{
    QCOMPARE(host->accessibleName(), QStringLiteral("Host"));
    QCOMPARE(port->accessibleName(), QStringLiteral("Port"));
    // The saying is named for what it is; a screen reader reads its text.
    QCOMPARE(saying->accessibleName(), QStringLiteral("Saying"));
    // The wording is left open here; that there is a description is what counts.
    QVERIFY(!saying->accessibleDescription().isEmpty());
}

void tst_ClientWindow::remembersTheLastSuccessfulFetch()
{
    FakeServer server({ Script{ { frameOf(QStringLiteral("Remember me.")) }, 0, true } });
    startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(waitUntilReady());
    // The same server under a second name, since both lead to loopback. Two successes with
    // different hosts are needed to see the order of the recent ones.
    startFetch(QStringLiteral("localhost"), server.serverPort());
    QVERIFY(waitUntilReady());
    QCOMPARE(saying->toPlainText(), QStringLiteral("Remember me."));

    // A failed fetch is not remembered.
    client->setTimeout(5000);
    startFetch(QStringLiteral("nowhere.invalid"), 4);
    QVERIFY(waitUntilReady());

    // The new window is built before reset() deletes the old one, so host and port must have been
    // stored when the fetch succeeded, not when the window went. It is not shown, so it does not
    // look for servers and keeps the remembered port. The other widget pointers still refer to the
    // old window and must not be used from here on.
    client.reset(new Client);
    host = client->findChild<QLineEdit *>(QStringLiteral("host"));
    port = client->findChild<QLineEdit *>(QStringLiteral("port"));
    QCOMPARE(host->text(), QStringLiteral("localhost"));
    QCOMPARE(port->text(), QString::number(server.serverPort()));
    // The recent hosts, the last first, come with the field's completion.
    QVERIFY(host->completer());
    auto *offered = qobject_cast<QStringListModel *>(host->completer()->model());
    QVERIFY(offered);
    // The failed host is missing from the list, and the later success stands before the earlier
    // one.
    QCOMPARE(offered->stringList(), (QStringList{ QStringLiteral("localhost"), QStringLiteral("127.0.0.1") }));
}

void tst_ClientWindow::editingDuringAFetchKeepsFetchOff()
{
    // Silent and left open, so the fetch lasts until the time limit and the edits fall in the
    // middle of it.
    FakeServer server({ Script{ {}, 0, false } });
    startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
    // Fields changed while the fetch runs leave Fetch off until it ends.
    port->setText(QStringLiteral("4711"));
    QVERIFY(!fetchButton->isEnabled());
    host->setText(QStringLiteral("localhost"));
    QVERIFY(!fetchButton->isEnabled());
    // 4711 and localhost are valid, so Fetch comes back as soon as the time-out has ended the
    // fetch.
    QVERIFY(waitUntilReady());
    // The box reporting the time-out; the edits have not added another.
    QCOMPARE(messageBoxes().size(), 1);
}

void tst_ClientWindow::longSayingsWrapAndScroll_data()
{
    QTest::addColumn<QString>("text");

    // With no space to break at, the view has to wrap inside the word.
    QTest::newRow("32,765 letters without a space") << QString(32765, QLatin1Char('w'));
    // As many as a frame holds: 29,999 code units.
    QTest::newRow("6,000 words") << QStringLiteral("word ").repeated(6000).trimmed();
}

void tst_ClientWindow::longSayingsWrapAndScroll()
{
    QFETCH(QString, text);

    const QString shortOne = QStringLiteral("Short.");
    // The long saying first and the short one on the next connection, to see that the window also
    // keeps its size on the way back.
    FakeServer server({ Script{ { frameOf(text) }, 0, true }, Script{ { frameOf(shortOne) }, 0, true } });
    const QSize before = client->size();
    const QRect screen = client->screen()->availableGeometry();
    startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(waitUntilReady());
    QCOMPARE(saying->toPlainText(), text);
    // Lets the layout settle; before that, size and scroll bars could still be those of the old
    // text.
    QApplication::processEvents();
    // The window keeps its size; the saying wraps and scrolls within it.
    QCOMPARE(client->size(), before);
    QVERIFY(client->width() <= screen.width() && client->height() <= screen.height());
    QVERIFY(client->sizeHint().width() <= screen.width());
    // A maximum of 0 means there is nothing to scroll to sideways, so the lines are wrapped to the
    // width of the view.
    QCOMPARE(saying->horizontalScrollBar()->maximum(), 0);
    QVERIFY(saying->verticalScrollBar()->maximum() > 0);
    // All of it is there to select and copy.
    saying->setFocus();
    QTest::keySequence(saying, QKeySequence::SelectAll);
    // Wrapped lines add no characters to a selection. The cursor would give paragraph breaks as
    // U+2029, but these texts are a single paragraph, so they can be compared directly.
    QCOMPARE(saying->textCursor().selectedText(), text);

    startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
    QVERIFY(waitUntilReady());
    QCOMPARE(saying->toPlainText(), shortOne);
    QCOMPARE(client->size(), before);
}

// An empty shown means the paste was refused: the port stays empty, the host keeps its default and
// the hint tells so.
void tst_ClientWindow::pastedPort_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("host");

    const QString localhost = QStringLiteral("localhost");
    QTest::newRow("the server's status line")
        << QStringLiteral("The server is running on port 40123.\nRun the Motlet Client example now.")
        << QStringLiteral("40123") << localhost;
    QTest::newRow("a port in words") << QStringLiteral(" port: 8080 ") << QStringLiteral("8080") << localhost;
    QTest::newRow("digits only") << QStringLiteral("1234") << QStringLiteral("1234") << localhost;
    // HOST:PORT: the port here, the host in its own field.
    QTest::newRow("HOST:PORT") << QStringLiteral("127.0.0.1:45975") << QStringLiteral("45975")
                               << QStringLiteral("127.0.0.1");
    // The brackets set the address apart from the port and are not part of the host.
    QTest::newRow("[IPv6]:PORT") << QStringLiteral("[::1]:45975") << QStringLiteral("45975") << QStringLiteral("::1");
    QTest::newRow("a name:PORT") << QStringLiteral(" server.example:7 ") << QStringLiteral("7")
                                 << QStringLiteral("server.example");
    // Neither number is clearly the port, so none is taken.
    QTest::newRow("two numbers") << QStringLiteral("from 1 to 2") << QString() << localhost;
    QTest::newRow("no number") << QStringLiteral("port") << QString() << localhost;
    // Not shortened to five digits, unlike typing in portRules(): in a pasted text the number
    // counts as a whole or not at all.
    QTest::newRow("six digits") << QStringLiteral("port 123456") << QString() << localhost;
    // Refused although it contains a host and a port: the forms taken are a text with one number,
    // and HOST:PORT.
    QTest::newRow("a URL") << QStringLiteral("http://127.0.0.1:45975/") << QString() << localhost;
}

void tst_ClientWindow::pastedPort()
{
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(QString, host);

    QApplication::clipboard()->setText(pasted);
    port->setFocus();
    QTest::keySequence(port, QKeySequence::Paste);
    QCOMPARE(port->text(), shown);
    // The local host is the expected text from the table and hides the member, which is therefore
    // reached through this.
    QCOMPARE(this->host->text(), host);
    // A port taken from these rows is valid, so Fetch is on exactly when something was taken.
    QCOMPARE(fetchButton->isEnabled(), !shown.isEmpty());
    // What was not taken is said.
    QLabel *hintLabel = client->findChild<QLabel *>(QStringLiteral("hint"));
    QVERIFY(hintLabel);
    // Works both ways: the hint must be there after a refused paste and must not be there after
    // one that was taken.
    QCOMPARE(hintLabel->text().endsWith(QLatin1String("that was not taken.")), shown.isEmpty());
}

void tst_ClientWindow::mnemonicFetches()
{
    FakeServer server({ Script{ { frameOf(QStringLiteral("By Alt+F.")) }, 0, true } });
    QVERIFY(QTest::qWaitForWindowActive(client.get()));
    host->setText(QStringLiteral("127.0.0.1"));
    port->setText(QString::number(server.serverPort()));
    // Away from the port and the button, to show that the mnemonic works from another field.
    host->setFocus();
    QTest::keyClick(host, Qt::Key_F, Qt::AltModifier);
    QTRY_COMPARE(server.connections, 1);
    QVERIFY(waitUntilReady());
    QCOMPARE(saying->toPlainText(), QStringLiteral("By Alt+F."));
    // Alt+P goes to the port field through its label.
    QTest::keyClick(host, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(QApplication::focusWidget(), port);
}

// Closing the window stores its size, and the next one reads it. close() therefore has to come
// before makeClient().
void tst_ClientWindow::remembersItsGeometry()
{
    client->resize(520, 410);
    // Makes sure the window took this size; if a minimum had enlarged it, the comparison at the
    // end would mean something else.
    QCOMPARE(client->size(), QSize(520, 410));
    client->close();
    makeClient();
    client->show();
    QVERIFY(QTest::qWaitForWindowExposed(client.get()));
    QCOMPARE(client->size(), QSize(520, 410));
}

// port, text and findShown are what the window shows once it is visible. rememberedHost, if given,
// is stored along with port 7, a number that is easy to tell from a port that was found.
void tst_ClientWindow::findsRunningServers_data()
{
    QTest::addColumn<bool>("supported");
    QTest::addColumn<QList<int>>("ports");
    QTest::addColumn<QString>("rememberedHost");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("findShown");

    const QString first = QStringLiteral("Start the Motlet Server, then type the port its window shows and "
                                         "press Fetch.");
    const QString none = QStringLiteral("No Motlet Server of yours is running on this machine (looked at "
                                        "TIME). Start it and press Find server, or type the host and the "
                                        "port a server's window shows.");
    const QString one = QStringLiteral("The Motlet Server running on this machine listens on port 40123: "
                                       "press Fetch.");
    QTest::newRow("none") << true << QList<int>() << QString() << QString() << none << true;
    // A port remembered from before has nothing behind it: not offered.
    QTest::newRow("none, a port remembered")
        << true << QList<int>() << QStringLiteral("localhost") << QString() << none << true;
    QTest::newRow("one") << true << QList<int>{ 40123 } << QString() << QStringLiteral("40123") << one << true;
    QTest::newRow("one, the host remembered as 127.0.0.1")
        << true << QList<int>{ 40123 } << QStringLiteral("127.0.0.1") << QStringLiteral("40123") << one << true;
    // The user last fetched from another machine, so a server found here does not replace host and
    // port on its own. Pressing Find server later in the test does.
    QTest::newRow("one, another host remembered")
        << true << QList<int>{ 40123 } << QStringLiteral("server.example") << QStringLiteral("7") << first << true;
    QTest::newRow("two") << true << QList<int>{ 40123, 40124 } << QString() << QString()
                         << QStringLiteral("2 Motlet Servers of yours are running on this machine: press "
                                           "Find server to pick one.")
                         << true;
    // Where the search is not supported the button is hidden and the text does not mention it.
    QTest::newRow("a system without the tables") << false << QList<int>() << QString() << QString() << first
                                                 << false;
}

void tst_ClientWindow::findsRunningServers()
{
    QFETCH(bool, supported);
    QFETCH(QList<int>, ports);
    QFETCH(QString, rememberedHost);
    QFETCH(QString, port);
    QFETCH(QString, text);
    QFETCH(bool, findShown);

    // Stored before makeClient(), as the window reads them when it is built.
    if (!rememberedHost.isEmpty()) {
        QSettings().setValue(QStringLiteral("host"), rememberedHost);
        QSettings().setValue(QStringLiteral("port"), 7);
    }
    found.supported = supported;
    // The process number is made up from the port, for instance 40223 for 40123, and an empty
    // QDateTime stands for a start that is not known.
    for (int p : ports)
        found.servers << LocalServers::Server{ quint16(p), 100 + p, QDateTime() };
    makeClient();
    // It looks when it is shown.
    QCOMPARE(this->port->text(), rememberedHost.isEmpty() ? QString() : QStringLiteral("7"));
    client->show();
    QVERIFY(QTest::qWaitForWindowExposed(client.get()));
    QCOMPARE(this->port->text(), port);
    QVERIFY2(matchesWithTime(saying->toPlainText(), text), qPrintable(saying->toPlainText()));
    QCOMPARE(findButton->isVisible(), findShown);
    // localhost is expected when no host was remembered, and also when a found port of several
    // digits was filled in, even over a remembered 127.0.0.1. With port "7", one digit,
    // server.example has to stay.
    QCOMPARE(host->text(), rememberedHost.isEmpty() || port.size() > 1 ? QStringLiteral("localhost")
                                                                               : rememberedHost);

    // Looking again says that it did.
    if (findShown && ports.isEmpty()) {
        // The same empty result gets a different wording here, so that pressing the button has a
        // visible effect.
        QTest::mouseClick(findButton, Qt::LeftButton);
        QVERIFY2(matchesWithTime(saying->toPlainText(),
                                 QStringLiteral("Looked again at TIME: no Motlet Server of yours is running on "
                                                "this machine. Start it and press Find server, or type the host "
                                                "and the port a server's window shows.")),
                 qPrintable(saying->toPlainText()));
    }
    // Looking again finds what runs now.
    found = Client::Search{ true, { LocalServers::Server{ 50000, 9, QDateTime() } } };
    // A single server fills in both fields at once. This holds for the row with server.example
    // too: an explicit look replaces the remembered host with localhost.
    if (findShown) {
        QTest::mouseClick(findButton, Qt::LeftButton);
        QCOMPARE(this->port->text(), QStringLiteral("50000"));
        QCOMPARE(host->text(), QStringLiteral("localhost"));
        QVERIFY(fetchButton->isEnabled());
    }
}

void tst_ClientWindow::picksOneOfSeveralServers()
{
    FakeServer server({ Script{ { frameOf(QStringLiteral("Picked.")) }, 0, true } });
    const QDateTime started = QDateTime::currentDateTime().addSecs(-3600);
    // The first entry is a decoy with nothing to fetch from; the second is the fake server above.
    // The window is already open, and the click makes it look again.
    found.servers = { LocalServers::Server{ 40123, 11, QDateTime() },
                      LocalServers::Server{ server.serverPort(), 12, started } };
    QTest::mouseClick(findButton, Qt::LeftButton);
    QInputDialog *picker = nullptr;
    // The picker is a child of the window and is looked up until it is visible. That the test gets
    // here at all means the click returned while the picker was still open.
    QTRY_VERIFY((picker = client->findChild<QInputDialog *>(QStringLiteral("servers"))) && picker->isVisible());
    // Which is which: each with its process and, where known, its start.
    QCOMPARE(picker->comboBoxItems(),
             (QStringList{ QStringLiteral("Port 40123, process 11"),
                           QStringLiteral("Port %1, process 12, started %2")
                               .arg(server.serverPort())
                               .arg(QLocale().toString(started, QLocale::ShortFormat)) }));
    // Nothing is filled in until one is chosen.
    QCOMPARE(port->text(), QString());
    // The list is named by the question, its label being another's.
    QListView *list = picker->findChild<QListView *>();
    QVERIFY(list);
    QCOMPARE(list->accessibleName(), QStringLiteral("Motlet Server runs here 2 times. Fetch from the one on:"));
    // Picked by keyboard: the list has the focus; the button fetches.
    QTRY_VERIFY(picker->isAncestorOf(QApplication::focusWidget()));
    // The first entry is the current one, so one step down reaches the fake server.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return takes the choice, fills in the port and starts the fetch without a click on Fetch;
    // both results arrive through the event loop.
    QTRY_COMPARE(port->text(), QString::number(server.serverPort()));
    QTRY_COMPARE(saying->toPlainText(), QStringLiteral("Picked."));
    // Picking by keyboard has led to one fetch, not two.
    QCOMPARE(server.connections, 1);
}

// host and port are what the fields hold after the paste and after the focus has left the host
// field. The test puts 4000 into the port beforehand, so 4000 means the port was left alone.
void tst_ClientWindow::hostRules_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("fetchEnabled");
    QTest::addColumn<QString>("hint");

    const QString refused = QStringLiteral("A host is a name or an address, of letters, digits, hyphens, dots and "
                                           "colons (HOST:PORT as well): that was not taken. The server's status "
                                           "line goes in the Port field.");
    // HOST:PORT, as the command line takes it, fills in both fields.
    QTest::newRow("HOST:PORT") << "localhost:45975" << "localhost" << "45975" << true << QString();
    QTest::newRow("[IPv6]:PORT") << "[::1]:45975" << "::1" << "45975" << true << QString();
    QTest::newRow("a name") << "server.example" << "server.example" << "4000" << true << QString();
    // The colons here belong to the address: without brackets it is not split into host and port.
    QTest::newRow("an IPv6 address") << "fe80::1%eth0" << "fe80::1%eth0" << "4000" << true << QString();
    // What cannot be a host is refused, with a word why.
    QTest::newRow("the server's status line") << "The server is running on port 45975." << "localhost"
                                              << "4000" << true << refused;
    // The host is still localhost, although it was selected when the paste came: a refused paste
    // does not delete the selection either.
    QTest::newRow("a URL") << "http://server.example/" << "localhost" << "4000" << true << refused;
    // On its way to an address, but not one: Fetch says why it is off.
    QTest::newRow("half an address") << "[::1" << "[::1" << "4000" << false
                                     << QStringLiteral("\"[::1\" is not a host name or address.");
    // 99999 is not a port, so the text is not taken apart. It stays whole, and as a whole it is
    // not a host.
    QTest::newRow("HOST: and a port too large") << "localhost:99999" << "localhost:99999" << "4000" << false
                                                << QStringLiteral("\"localhost:99999\" is not a host name or "
                                                                  "address.");
}

void tst_ClientWindow::hostRules()
{
    QFETCH(QString, pasted);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(bool, fetchEnabled);
    QFETCH(QString, hint);

    this->port->setText(QStringLiteral("4000"));
    QApplication::clipboard()->setText(pasted);
    this->host->setFocus();
    // The paste is to replace the default host, not to be added to it.
    this->host->selectAll();
    QTest::keySequence(this->host, QKeySequence::Paste);
    // Taken apart once the field is left.
    this->port->setFocus();
    QCOMPARE(this->host->text(), host);
    QCOMPARE(this->port->text(), port);
    QCOMPARE(fetchButton->isEnabled(), fetchEnabled);
    QLabel *hintLabel = client->findChild<QLabel *>(QStringLiteral("hint"));
    QVERIFY(hintLabel);
    QCOMPARE(hintLabel->text(), hint);
    QCOMPARE(hintLabel->isVisible(), !hint.isEmpty());
}

void tst_ClientWindow::recentHostsLeaveTheFieldAlone()
{
    FakeServer server({ Script{ { frameOf(QStringLiteral("Again.")) }, 0, true } });
    startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
    // The first fetch puts the host into the list; the second one is watched, as it updates a list
    // that already has it.
    QVERIFY(waitUntilReady());
    // The list changes; the field, which a reader follows, does not.
    QSignalSpy edits(host, &QLineEdit::textChanged);
    startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
    // Drops edits made by startFetch() itself, so what is counted from here on comes from the end
    // of the fetch.
    edits.clear();
    QVERIFY(waitUntilReady());
    QCOMPARE(saying->toPlainText(), QStringLiteral("Again."));
    QCOMPARE(edits.size(), 0);
    QCOMPARE(host->accessibleName(), QStringLiteral("Host"));
    auto *offered = qobject_cast<QStringListModel *>(host->completer()->model());
    QVERIFY(offered);
    // A host fetched twice stands in the list once. localhost is offered as well, though no fetch
    // in this test used it.
    QCOMPARE(offered->stringList(), (QStringList{ QStringLiteral("127.0.0.1"), QStringLiteral("localhost") }));
}

void tst_ClientWindow::unwritableSettingsAreTold()
{
    // Settings under a path that is a file: nothing can be written there.
    QFile blocker(settingsDir.filePath(QStringLiteral("blocked")));
    // Opening the file for writing creates it, and its path then serves as the settings directory,
    // below which no file can be made.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, blocker.fileName());
    // Runs on every way out, a failed check included, so that the following tests get the
    // temporary directory back.
    const auto restore = qScopeGuard([this] {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
    });
    FakeServer server({ Script{ { frameOf(QStringLiteral("Forgotten.")) }, 0, true } });
    QLabel *hintLabel = client->findChild<QLabel *>(QStringLiteral("hint"));
    QVERIFY(hintLabel);
    // Twice, to see that a failure to store neither stops the next fetch nor makes the hint go
    // away.
    for (int i = 0; i < 2; ++i) {
        startFetch(QStringLiteral("127.0.0.1"), server.serverPort());
        QVERIFY(waitUntilReady());
        QCOMPARE(saying->toPlainText(), QStringLiteral("Forgotten."));
        QVERIFY2(hintLabel->isVisible() && hintLabel->text().startsWith(
                     QLatin1String("The host and port could not be remembered for the next start: ")),
                 qPrintable(hintLabel->text()));
    }
    // Said once: the hint stays, and other hints do not hide it for good.
    port->setText(QStringLiteral("99999"));
    // The port out of range brought a hint of its own; with a valid port again, the one about the
    // settings must return.
    port->setText(QString::number(server.serverPort()));
    QVERIFY(hintLabel->text().startsWith(QLatin1String("The host and port could not be remembered")));
}

void tst_ClientWindow::aSmallWindowIsNotRestored()
{
    // The size the window's layout asks for, taken as the least that a restored window may have.
    const QSize least = client->sizeHint();
    // The window may not shrink quite that far, but whatever size results is stored by close().
    // The next window must not come up too small to use.
    client->resize(1, 1);
    client->close();
    makeClient();
    client->show();
    QVERIFY(QTest::qWaitForWindowExposed(client.get()));
    QVERIFY2(client->width() >= least.width() && client->height() >= least.height(),
             qPrintable(QStringLiteral("%1x%2").arg(client->width()).arg(client->height())));
}

void tst_ClientWindow::outcomeIsHeard()
{
    // Where a screen reader hears the outcome of a fetch and of a look for
    // servers. Announcements (Qt 6.8 on) go by the accessibility bus, and
    // the real program's test hears them; here, what the focus does.
    QStringList focused;
    // Notes the name of each widget that gains the focus, in order. A null widget means that the
    // focus has left the application, and is passed over.
    connect(qApp, &QApplication::focusChanged, client.get(), [&focused](QWidget *, QWidget *now) {
        if (now)
            focused << now->objectName();
    });
    FakeServer server({ Script{ { frameOf(QStringLiteral("Heard.")) }, 0, true } });
    QVERIFY(QTest::qWaitForWindowActive(client.get()));
    host->setText(QStringLiteral("127.0.0.1"));
    port->setFocus();
    QTest::keyClicks(port, QString::number(server.serverPort()));
    // The focus moves of the preparation do not count; the record starts with the key press.
    focused.clear();
    QTest::keyClick(port, Qt::Key_Return);
    QVERIFY(waitUntilReady());
    QCOMPARE(saying->toPlainText(), QStringLiteral("Heard."));
    found.servers = { LocalServers::Server{ 40123, 11, QDateTime() } };
    findButton->setFocus();
    // Space presses the focused button. With one server found, the port is filled in at once and
    // the next line can check it without waiting.
    QTest::keyClick(findButton, Qt::Key_Space);
    QCOMPARE(port->text(), QStringLiteral("40123"));
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Announced: the focus stays where the user is.
    QCOMPARE(focused, QStringList{ QStringLiteral("find") });
#else
    // The view takes the focus, which a reader speaks with its text: after
    // the saying, and after the look.
    QCOMPARE(focused, (QStringList{ QStringLiteral("saying"), QStringLiteral("find"), QStringLiteral("saying") }));
    // Asked from the view itself, by way of the port field, so that the
    // view's gaining the focus is heard again.
    port->setText(QString::number(server.serverPort()));
    // The look has replaced the port with 40123, so the server's own port was put back for this
    // fetch, and the record starts afresh.
    focused.clear();
    // The view does not use Return itself, so it reaches the default button, Fetch.
    QTest::keyClick(saying, Qt::Key_Return);
    QVERIFY(waitUntilReady());
    QCOMPARE(saying->toPlainText(), QStringLiteral("Heard."));
    QCOMPARE(focused, (QStringList{ QStringLiteral("port"), QStringLiteral("saying") }));
#endif
}

// Provides main() with a QApplication, which widgets need, and runs the slots above. The .moc file
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(tst_ClientWindow)
#include "tst_clientwindow.moc"
