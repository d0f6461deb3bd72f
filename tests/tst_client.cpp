#include "qsayings.h"
#include "wireformat.h"
#include "server.h"
#include "testwarnings.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <cstring>

namespace {

struct Result
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs motlet-client to its end while this thread's event loop goes on, so
// that servers living here can answer it.
Result runClient(const QStringList &arguments)
{
    QProcess client;
    QSignalSpy finished(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    client.start(QStringLiteral(MOTLET_CLIENT_BINARY), arguments);
    Result result;
    if (!client.waitForStarted() || !finished.wait(20000)) {
        client.kill();
        client.waitForFinished();
        result.err = "the client did not end";
        return result;
    }
    result.exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -2;
    result.out = client.readAllStandardOutput();
    result.err = client.readAllStandardError();
    return result;
}

QByteArray be16(quint16 value)
{
    std::string bytes;
    WireFormat::appendBigEndian(bytes, value, 2);
    return QByteArray::fromStdString(bytes);
}

QByteArray be32(quint32 value)
{
    std::string bytes;
    WireFormat::appendBigEndian(bytes, value, 4);
    return QByteArray::fromStdString(bytes);
}

QByteArray utf16be(const char *text)
{
    // The frame's text without its two length fields.
    return QByteArray::fromStdString(WireFormat::frame(std::u16string(text, text + strlen(text))).substr(6));
}

// A server that answers every connection with fixed bytes, then closes it
// or keeps it open.
class FakeServer : public QTcpServer
{
public:
    FakeServer(const QByteArray &reply, bool closeAfter)
    {
        connect(this, &QTcpServer::newConnection, this, [this, reply, closeAfter] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->write(reply);
                if (closeAfter)
                    socket->disconnectFromHost();
            }
        });
        listen(QHostAddress::LocalHost, 0);
    }
};

} // namespace

class tst_Client : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void sayingsFromTheRealServer();
    void fakeServers_data();
    void fakeServers();
    void hostileText_data();
    void hostileText();
    void badArguments_data();
    void badArguments();
    void connectionFailures();
    void helpAndVersion();
};

void tst_Client::initTestCase()
{
    TestSupport::failOnUnexpectedWarnings();
    // QSignalSpy copies the arguments of finished(); Qt 5 registers none of
    // them on its own.
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
}

void tst_Client::init()
{
    TestSupport::failOnUnexpectedWarnings();
}

void tst_Client::sayingsFromTheRealServer()
{
    Server server;
    QVERIFY(server.isListening());
    const quint16 port = server.findChild<QTcpServer *>()->serverPort();
    const Result result = runClient({ "--count", "25", QString::number(port) });
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    QVERIFY(result.out.endsWith('\n'));
    const QList<QByteArray> lines = result.out.chopped(1).split('\n');
    QCOMPARE(lines.size(), 25);
    for (const QByteArray &line : lines) {
        bool known = false;
        for (const char *saying : sayings)
            known = known || line == saying;
        QVERIFY2(known, line.constData());
    }
}

void tst_Client::fakeServers_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("closeAfter");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QByteArray mail = utf16be("You might have mail.");
    const QByteArray good = be16(44) + be32(40) + mail;

    QTest::newRow("a good frame") << good << true << 0 << QByteArray("You might have mail.\n")
                                  << QByteArray();
    QTest::newRow("bytes after the frame, left open")
        << good + "trailing junk" << false << 0 << QByteArray("You might have mail.\n")
        << QByteArray();
    QTest::newRow("non-ASCII text") << be16(4 + 4) + be32(4) + QByteArray::fromHex("00e920ac")
                                    << true << 0 << QByteArray("\xc3\xa9\xe2\x82\xac\n") << QByteArray();
    QTest::newRow("an empty string") << be16(4) + be32(0) << true << 0 << QByteArray("\n")
                                     << QByteArray();
    QTest::newRow("the stream ends in the text")
        << good.left(20) << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the connection closed after 20 of 46 bytes\n");
    QTest::newRow("the stream ends in the block size")
        << QByteArray(1, '\0') << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the connection closed after 1 of 2 bytes\n");
    QTest::newRow("nothing at all") << QByteArray() << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the connection closed after 0 of 2 bytes\n");
    QTest::newRow("block size disagrees")
        << be16(44) + be32(38) + mail.left(38) + "xx" << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the block size 44 does not match a string of 38 bytes\n");
    QTest::newRow("odd byte count")
        << be16(4 + 41) + be32(41) + mail.left(40) + "x" << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the string has an odd byte count, 41\n");
    QTest::newRow("count exceeds the block")
        << be16(10) + be32(100) + mail.left(6) << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the string's 100 bytes exceed the block of 10\n");
    QTest::newRow("null string marker")
        << be16(4) + be32(0xffffffffu) << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: a null string instead of a saying\n");
    QTest::newRow("block too small for a string")
        << be16(2) + "ab" << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: a block of 2 bytes cannot hold a string\n");
    QTest::newRow("huge block, short stream")
        << be16(65535) + be32(65531) + "abc" << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the connection closed after 9 of 65537 bytes\n");
    QTest::newRow("never answers")
        << QByteArray() << false << 5 << QByteArray()
        << QByteArray("motlet-client: no complete frame from 127.0.0.1 port PORT within 700 ms\n");
    QTest::newRow("half a frame, then silence")
        << good.left(10) << false << 5 << QByteArray()
        << QByteArray("motlet-client: no complete frame from 127.0.0.1 port PORT within 700 ms\n");
}

void tst_Client::fakeServers()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, closeAfter);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    FakeServer server(reply, closeAfter);
    QVERIFY(server.isListening());
    const QByteArray port = QByteArray::number(server.serverPort());
    QElapsedTimer timer;
    timer.start();
    const Result result = runClient({ "--timeout", "700", QString::fromLatin1(port) });
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, QByteArray(err).replace("PORT", port));
    // A time-out is kept to, not overrun by much.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

void tst_Client::hostileText_data()
{
    QTest::addColumn<QString>("saying");
    QTest::addColumn<QByteArray>("out");

    // What a terminal would act on is shown, not sent: one saying, one line.
    QTest::newRow("window title (OSC 0)") << QStringLiteral("\x1b]0;owned\x07Hi.")
                                          << QByteArray("\\x1b]0;owned\\x07Hi.");
    QTest::newRow("clear screen") << QStringLiteral("\x1b[2JHi.") << QByteArray("\\x1b[2JHi.");
    QTest::newRow("clipboard (OSC 52)") << QStringLiteral("\x1b]52;c;cm0gLXJm\x1b\\")
                                        << QByteArray("\\x1b]52;c;cm0gLXJm\\x1b\\\\");
    QTest::newRow("cursor report (types into the shell)") << QStringLiteral("\x1b[6n")
                                                          << QByteArray("\\x1b[6n");
    QTest::newRow("newline, fake message") << QStringLiteral("Hi.\nmotlet-client: fake")
                                           << QByteArray("Hi.\\x0amotlet-client: fake");
    QTest::newRow("carriage return") << QStringLiteral("rm -rf\rHi.") << QByteArray("rm -rf\\x0dHi.");
    QTest::newRow("NUL and DEL") << QString(QChar(0)) + QStringLiteral("a\x7f")
                                 << QByteArray("\\x00a\\x7f");
    QTest::newRow("C1 control (CSI)") << QStringLiteral("\u009b2J") << QByteArray("\\u009b2J");
    QTest::newRow("bidi override") << QStringLiteral("abc\u202edef\u2066\u200f")
                                   << QByteArray("abc\\u202edef\\u2066\\u200f");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QByteArray("a\\u2028b");
    QTest::newRow("backslash, so escapes stay readable") << QStringLiteral("C:\\x1b")
                                                         << QByteArray("C:\\\\x1b");
    // Printable text passes untouched.
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\tb");
    QTest::newRow("accents, symbols, emoji")
        << QStringLiteral("caf\u00e9 \u20ac \u00a0 \U0001F600") << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xc2\xa0 \xf0\x9f\x98\x80");
    QTest::newRow("a saying") << QStringLiteral("You might have mail.")
                              << QByteArray("You might have mail.");
}

void tst_Client::hostileText()
{
    QFETCH(QString, saying);
    QFETCH(QByteArray, out);

    FakeServer server(QByteArray::fromStdString(WireFormat::frame(saying.toStdU16String())), true);
    QVERIFY(server.isListening());
    const Result result = runClient({ QString::number(server.serverPort()) });
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, out + '\n');
    QCOMPARE(result.err, QByteArray());
}

void tst_Client::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("no port") << QStringList()
                             << QByteArray("expected one PORT argument; see --help");
    QTest::newRow("two ports") << QStringList{ "1", "2" }
                               << QByteArray("expected one PORT argument; see --help");
    QTest::newRow("not a number") << QStringList{ "http" }
                                  << QByteArray("port must be a number from 1 to 65535, not \"http\"");
    QTest::newRow("port 0") << QStringList{ "0" }
                            << QByteArray("port must be a number from 1 to 65535, not \"0\"");
    QTest::newRow("port too large") << QStringList{ "65536" }
                                    << QByteArray("port must be a number from 1 to 65535, not \"65536\"");
    QTest::newRow("negative port") << QStringList{ "-5" }
                                   << QByteArray("Unknown option '5'.");
    QTest::newRow("leading space") << QStringList{ " 80" }
                                   << QByteArray("port must be a number from 1 to 65535, not \" 80\"");
    QTest::newRow("plus sign") << QStringList{ "+80" }
                               << QByteArray("port must be a number from 1 to 65535, not \"+80\"");
    QTest::newRow("trailing space") << QStringList{ "80 " }
                                    << QByteArray("port must be a number from 1 to 65535, not \"80 \"");
    QTest::newRow("hexadecimal") << QStringList{ "0x50" }
                                 << QByteArray("port must be a number from 1 to 65535, not \"0x50\"");
    QTest::newRow("bad count") << QStringList{ "--count", "0", "80" }
                               << QByteArray("--count must be a positive number");
    QTest::newRow("bad timeout") << QStringList{ "--timeout", "soon", "80" }
                                 << QByteArray("--timeout must be a positive number of milliseconds");
    QTest::newRow("unknown option") << QStringList{ "--colour", "80" }
                                    << QByteArray("Unknown option 'colour'.");
}

void tst_Client::badArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, err);

    const Result result = runClient(arguments);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QByteArray());
    QCOMPARE(result.err, "motlet-client: " + err + "\n");
}

void tst_Client::connectionFailures()
{
    // A port that nobody listens on: take a free one, then let it go.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    Result result = runClient({ QString::number(closedPort) });
    QCOMPARE(result.exitCode, 4);
    QCOMPARE(result.err, QByteArray("motlet-client: cannot connect to 127.0.0.1 port ")
                             + QByteArray::number(closedPort) + ": Connection refused\n");

    // Names under .invalid never resolve, whatever the resolver.
    QCOMPARE(QHostInfo::fromName(QStringLiteral("nowhere.invalid")).error(), QHostInfo::HostNotFound);
    result = runClient({ "--host", "nowhere.invalid", "--timeout", "3000", "80" });
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.err, QByteArray("motlet-client: host not found: nowhere.invalid\n"));
    QVERIFY(result.out.isEmpty());
}

void tst_Client::helpAndVersion()
{
    Result result = runClient({ "--help" });
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains("--count <N>"));
    QVERIFY(result.out.contains("PORT"));

    result = runClient({ "--version" });
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("motlet-client 1.0\n"));
}

QTEST_MAIN(tst_Client)
#include "tst_client.moc"
