// SPDX-License-Identifier: MIT
#include "localservers.h"
#include "preparedprocess.h"
#include "procinfo.h"
#include "qsayings.h"
#include "refusedport.h"
#include "wireformat.h"
#include "server.h"
#include "testwarnings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What one run of a program left behind. When the client could not be started or had to be killed,
// exitCode keeps its -1 and err holds the helper's own words in place of the client's.
struct Result
{
    // Besides the program's own status this can be -1 (not started, or not ended within 20 s), -2
    // (ended by a signal) or 97, which the preparation functions below use for "the system does
    // not allow it".
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs motlet-client to its end while this thread's event loop goes on, so
// that servers living here can answer it.
Result runClient(const QStringList &arguments,
                 const std::function<void()> &preparation = std::function<void()>())
{
    // The preparation, if there is one, runs in the child before the client's program starts. It
    // may therefore change namespaces, limits and descriptors without touching the test's own
    // process.
    PreparedProcess client;
    if (preparation)
        client.setPreparation(preparation);
    // Connected before start(), so that an early end is not lost. QOverload is needed because
    // finished() has a second overload in Qt 5.
    QSignalSpy finished(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    client.start(QStringLiteral(MOTLET_CLIENT_BINARY), arguments);
    Result result;
    // finished.wait() runs an event loop, and a FakeServer in this thread needs one to accept and
    // reply. QProcess::waitForFinished() would block the thread, and the client would wait for an
    // answer until its own time limit. Blocking in waitForStarted() is harmless, as the client
    // needs no server to start.
    if (!client.waitForStarted() || !finished.wait(20000)) {
        // The killed child is waited for as well, since destroying a QProcess that still runs
        // prints a warning and blocks.
        client.kill();
        client.waitForFinished();
        result.err = "the client did not end";
        return result;
    }
    // exitCode() has a meaning only after a normal exit. A crash becomes -2, which no test
    // expects, so it cannot pass for a status the client chose.
    result.exitCode = client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -2;
    result.out = client.readAllStandardOutput();
    result.err = client.readAllStandardError();
    return result;
}

// Gives the text as big-endian UTF-16, two bytes for a character: "You might have mail." has 20
// characters and gives 40 bytes. Each char is widened on its own, so the text must be plain ASCII.
// The 6 bytes cut off are the 2-byte block size and the 4-byte string length, which the tests put
// in front themselves, right or wrong as the row needs.
QByteArray utf16be(const char *text)
{
    // The frame's text without its two length fields.
    return QByteArray::fromStdString(WireFormat::frame(std::u16string(text, text + strlen(text))).substr(6));
}

// A server that answers every connection with fixed bytes, then closes it,
// keeps it open, or resets it once the bytes are there to read.
class FakeServer : public QTcpServer
{
public:
    // With KeepOpen the client has to come to its result by itself, from the bytes it has or by
    // its time limit. Close ends the stream in order after the reply, and Reset breaks it off.
    enum Ending { KeepOpen, Close, Reset };

    // The short form for tests that need no reset. An int argument would land here too, as it
    // converts to bool but not to Ending: Reset, which is 2, would turn into true and so into
    // Close. Callers that hold an int must cast it to Ending.
    FakeServer(const QByteArray &reply, bool closeAfter,
               const QHostAddress &address = QHostAddress(QHostAddress::LocalHost))
        : FakeServer(reply, closeAfter ? Close : KeepOpen, address)
    {
    }
    // Starts listening at once, on a port that the system picks. A failure is not reported here,
    // so callers check isListening() before they use serverPort().
    FakeServer(const QByteArray &reply, Ending ending,
               const QHostAddress &address = QHostAddress(QHostAddress::LocalHost))
    {
        // The reply and the ending are captured by value, because the connection outlives the
        // constructor's arguments.
        connect(this, &QTcpServer::newConnection, this, [this, reply, ending] {
            // Several connections can be waiting when the signal comes, so the loop takes them
            // until there is none left. The sockets are children of the server and go when it
            // goes.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // Counted on accepting, whatever becomes of the connection. Tests use it to show
                // how often the client connected, or that it did not connect at all.
                ++connections;
                socket->write(reply);
                // disconnectFromHost() first sends what write() has buffered and closes then, so
                // the whole reply arrives before the end of the stream.
                if (ending == Close)
                    socket->disconnectFromHost();
                if (ending != Reset)
                    continue;
                // Without the flush the reply could still sit in Qt's buffer when abort() throws
                // that buffer away. The 200 ms then give the client time to read the bytes,
                // because a reset can discard what the receiving side has not read yet.
                socket->flush();
                // The socket is also the timer's context: if it is destroyed within the 200 ms,
                // the function is not called on it.
                QTimer::singleShot(200, socket, [socket] {
                    // A close with a zero linger time sends a reset.
                    const linger resetAtClose = { 1, 0 };
                    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &resetAtClose,
                                 sizeof(resetAtClose));
                    // abort() closes the descriptor at once, which is when the linger setting
                    // takes effect.
                    socket->abort();
                });
            }
        });
        // Port 0 lets the system choose a free port, so tests that run side by side do not get in
        // each other's way.
        listen(address, 0);
    }

    int connections = 0;
};

// Reads the client's escapes back into the code units they stand for.
QString unescape(const QString &printed)
{
    // Works through the text from left to right and expects whole escapes: a backslash must be
    // followed by its kind and by all the digits of that kind. hostileText() uses it to show that
    // escaping loses nothing.
    QString text;
    for (int i = 0; i < printed.size(); ++i) {
        if (printed.at(i) != QLatin1Char('\\')) {
            text += printed.at(i);
            continue;
        }
        // Steps onto the character after the backslash, so from here on i stands at the kind and
        // not at the backslash.
        const QChar kind = printed.at(++i);
        // A doubled backslash stands for one. As both are consumed here, the "x1b" in an escaped
        // "C:\\x1b" stays plain text.
        if (kind == QLatin1Char('\\')) {
            text += kind;
            continue;
        }
        // Two digits follow x, four follow u, and eight follow the remaining kind, U. For "\x1b"
        // the digits are "1b" and the code is 0x1b.
        const int digits = kind == QLatin1Char('x') ? 2 : kind == QLatin1Char('u') ? 4 : 8;
        const uint code = printed.mid(i + 1, digits).toUInt(nullptr, 16);
        // Leaves i at the last digit, and the loop's own step moves past it.
        i += digits;
        // A code beyond 16 bits takes two code units in a QString: 0xe0001 becomes 0xdb40 and
        // 0xdc01.
        if (code > 0xffff) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
    }
    return text;
}

// A listener whose queue of connections waiting to be accepted is full and
// is never emptied: the system drops further handshakes, so a client's
// connect never completes.
class FullListener
{
public:
    // Any step that fails leaves port at 0, which is how the caller learns of it.
    FullListener()
    {
        // Close-on-exec keeps the client that the test starts from inheriting the listener.
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // bind() takes this as the size of the address. getsockname() takes it as the room it has,
        // and writes the port the system chose into the same address, which the fillers then
        // connect to.
        socklen_t length = sizeof(address);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(fd, 0) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        // Set only after every call above has succeeded, so a port other than 0 means that the
        // listener stands.
        port = ntohs(address.sin_port);
        // A backlog of 0 holds one connection; the others fill what a
        // system might add to it.
        for (int i = 0; i < 3; ++i) {
            // Non-blocking, because a connect that the full queue does not admit would otherwise
            // hold up the test itself. Its result is of no interest: whether it is done or still
            // under way, it takes up room.
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof(address));
            // Kept open until the destructor, as the queue has to stay full for as long as the
            // client tries.
            fillers << filler;
        }
        // Lets the fillers' handshakes settle before the client makes its attempt. Otherwise the
        // client might take the free place.
        QTest::qWait(200);
    }
    ~FullListener()
    {
        // After an early return in the constructor the list is empty, yet the listening socket may
        // be open, so the two are closed independently.
        for (int filler : std::as_const(fillers))
            ::close(filler);
        if (fd >= 0)
            ::close(fd);
    }

    // The port to connect to, in host byte order, or 0 if the listener could not be set up.
    quint16 port = 0;

private:
    int fd = -1;
    QList<int> fillers;
};

// In a child before its program starts: a network namespace of its own
// (in a user namespace of its own unless run as root, and with a mount
// namespace if asked), with loopback up; _exit(97) where the system does
// not allow it.
void enterPrivateNetwork(int extraNamespaces)
{
    // Root may make a network namespace directly. Any other user needs a user namespace as well,
    // in which it then holds the rights that the network and mount steps ask for.
    if (getuid() != 0) {
        // Both are read before unshare(): in a new user namespace without a mapping they would
        // read as the system's overflow ids, and the maps below need the outer ones.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        // One call makes them all. The kernel creates the user namespace first, and it is that one
        // which permits the others to an ordinary user.
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET | extraNamespaces) != 0)
            _exit(97);
        // Uses plain system calls, which suit a child between fork and exec. The files under
        // /proc/self exist already, so they are opened without O_CREAT.
        auto writeFile = [](const char *path, const char *text) {
            const int fd = ::open(path, O_WRONLY);
            if (fd >= 0) {
                (void)!::write(fd, text, strlen(text));
                ::close(fd);
            }
        };
        char map[64];
        // Has to come before gid_map: for a process without privileges the kernel refuses a group
        // mapping until setgroups is denied.
        writeFile("/proc/self/setgroups", "deny");
        // Inside id, outside id, length of the range. For uid 1000 this gives "0 1000 1": the one
        // user appears as root within the namespace, and outside it stays who it was.
        snprintf(map, sizeof(map), "0 %u 1", unsigned(uid));
        writeFile("/proc/self/uid_map", map);
        snprintf(map, sizeof(map), "0 %u 1", unsigned(gid));
        writeFile("/proc/self/gid_map", map);
    } else if (unshare(CLONE_NEWNET | extraNamespaces) != 0) {
        // _exit() and not exit(), which would run the test program's exit handlers and flush its
        // copied buffers in the child.
        _exit(97);
    }
    // Nothing is sent through this socket. It only gives the ioctl calls below a way into the new
    // network namespace, so it must be made after unshare().
    const int control = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request = {};
    strcpy(request.ifr_name, "lo");
    if (control < 0 || ::ioctl(control, SIOCGIFFLAGS, &request) != 0)
        _exit(97);
    // Added to the flags just read, so that the interface's others are written back as they were.
    request.ifr_flags |= IFF_UP;
    if (::ioctl(control, SIOCSIFFLAGS, &request) != 0)
        _exit(97);
    ::close(control);
}

// In a child: the network namespace (and the user namespace) of another
// process, made by enterPrivateNetwork().
std::function<void()> networkOf(qint64 pid)
{
    // Returns a function to run later in the child, so the process number is captured by value.
    // That process must still be alive when the function runs, since its namespaces are opened
    // through /proc.
    return [pid] {
        char path[64];
        // The same condition as in enterPrivateNetwork(): only a user other than root made a user
        // namespace there that has to be joined here.
        if (getuid() != 0) {
            snprintf(path, sizeof(path), "/proc/%lld/ns/user", static_cast<long long>(pid));
            // The user namespace comes first, because joining it gives the rights that setns()
            // asks for on the network namespace belonging to it.
            const int user = ::open(path, O_RDONLY | O_CLOEXEC);
            if (user < 0 || setns(user, CLONE_NEWUSER) != 0)
                _exit(97);
            ::close(user);
        }
        // For process 1234 this is /proc/1234/ns/net. The descriptor is needed only until setns()
        // has moved the child.
        snprintf(path, sizeof(path), "/proc/%lld/ns/net", static_cast<long long>(pid));
        const int net = ::open(path, O_RDONLY | O_CLOEXEC);
        if (net < 0 || setns(net, CLONE_NEWNET) != 0)
            _exit(97);
        ::close(net);
    };
}

// In the child, before the client starts: a network and mount namespace of
// its own, where the name service is a resolver on loopback that refuses
// (nothing listens) or never answers (a socket bound that nobody reads).
std::function<void()> privateResolver(const QByteArray &resolvConf, bool answers)
{
    // Both values are copied into the function, which runs after this call has returned. With
    // answers true a query is refused at once, and with false it goes unanswered.
    return [resolvConf, answers] {
        // CLONE_NEWNS adds a mount table of the child's own, in which resolv.conf can be covered.
        enterPrivateNetwork(CLONE_NEWNS);
        // All mounts are made private first, throughout the tree. On a system whose mounts are
        // shared, the bind mount over /etc/resolv.conf would otherwise spread to the rest of the
        // machine.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(resolvConf.constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
            _exit(97);
        // With no socket on port 53 the kernel rejects the query, and the resolver hears of it at
        // once. With a bound one the kernel accepts the query, and nobody ever replies.
        if (!answers) {
            // Left open on purpose and made without close-on-exec, so that it lives on in the
            // client and keeps the port bound for as long as the client runs.
            const int dns = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_port = htons(53);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (dns < 0 || ::bind(dns, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
                _exit(97);
        }
    };
}

} // namespace

// Runs the built motlet-client as a process of its own and checks its output, its error text and
// its exit status; only readsTheSystemsTables() calls client code directly. The statuses expected
// are 0 for success, 2 for wrong arguments or a choice the user must make, 3 for an unknown host,
// 4 for no connection, 5 for a time-out, 6 for a bad frame, 7 for a lookup that failed for now,
// and 8 for output that was lost.
class tst_Client : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the slots by name: initTestCase() runs once, init() before each test function
    // and each of its rows, and a slot ending in _data fills the rows for the one it is named
    // after.
    void initTestCase();
    void init();
    void sayingsFromTheRealServer();
    void fakeServers_data();
    void fakeServers();
    void peerEndings_data();
    void peerEndings();
    void hostileText_data();
    void hostileText();
    void argumentForms_data();
    void argumentForms();
    void badArguments_data();
    void badArguments();
    void connectionFailures();
    void connectTimeOut();
    void nameServiceFailures_data();
    void nameServiceFailures();
    void listedOptionsWork_data();
    void listedOptionsWork();
    void lostOutputIsAnError_data();
    void lostOutputIsAnError();
    void noSocketEndsAtOnce();
    void findsTheServerRunningHere_data();
    void findsTheServerRunningHere();
    void readsTheSystemsTables();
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
    // The real server lives in this process and answers from this thread, while runClient() waits
    // in its event loop.
    Server server;
    QVERIFY(server.isListening());
    const quint16 port = server.serverPort();
    const Result result = runClient({ "--count", "25", QString::number(port) });
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.isEmpty(), result.err.constData());
    QVERIFY(result.out.endsWith('\n'));
    // The last newline is cut off first, since splitting with it in place would give a 26th, empty
    // entry.
    const QList<QByteArray> lines = result.out.chopped(1).split('\n');
    QCOMPARE(lines.size(), 25);
    for (const QByteArray &line : lines) {
        bool known = false;
        // Any saying of the list will do, but it must match the whole line, so a cut or joined
        // saying fails.
        for (const char *saying : sayings)
            known = known || line == saying;
        QVERIFY2(known, line.constData());
    }
}

// Each row gives the bytes a server sends, whether it closes afterwards, and what the client must
// make of them. In err, PORT and "700 ms" are placeholders that fakeServers() fills in.
void tst_Client::fakeServers_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("closeAfter");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QByteArray mail = utf16be("You might have mail.");
    // A whole frame has 46 bytes: the 2-byte block size of 44, the 4-byte length of 40, and 40
    // bytes of text. The block size counts the length field and the text, but not itself.
    const QByteArray good = be16(44) + be32(40) + mail;

    QTest::newRow("a good frame") << good << true << 0 << QByteArray("You might have mail.\n")
                                  << QByteArray();
    // The client must stop at the end of the frame. If it read until the connection closed, it
    // would run into its time limit here.
    QTest::newRow("bytes after the frame, left open")
        << good + "trailing junk" << false << 0 << QByteArray("You might have mail.\n")
        << QByteArray();
    // The code units 00e9 and 20ac take 4 bytes, so the block is 8. On output they become 2 and 3
    // bytes of UTF-8.
    QTest::newRow("non-ASCII text") << be16(4 + 4) + be32(4) + QByteArray::fromHex("00e920ac")
                                    << true << 0 << QByteArray("\xc3\xa9\xe2\x82\xac\n") << QByteArray();
    QTest::newRow("an empty string") << be16(4) + be32(0) << true << 0 << QByteArray("\n")
                                     << QByteArray();
    QTest::newRow("the stream ends in the text")
        << good.left(20) << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the connection closed after 20 of 46 bytes\n");
    // With one byte the block size is not known yet, so the message counts towards its 2 bytes and
    // not towards a whole frame.
    QTest::newRow("the stream ends in the block size")
        << QByteArray(1, '\0') << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the connection closed after 1 of 2 bytes\n");
    QTest::newRow("nothing at all") << QByteArray() << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the connection closed after 0 of 2 bytes\n");
    // The two extra bytes fill the block up to 44, so nothing is cut short. What remains wrong is
    // that 4 + 38 gives 42.
    QTest::newRow("block size disagrees")
        << be16(44) + be32(38) + mail.left(38) + "xx" << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the block size 44 does not match a string of 38 bytes\n");
    // Here the block and the length agree, 45 = 4 + 41, so it is the odd count alone that gets the
    // frame refused: UTF-16 text takes two bytes a unit.
    QTest::newRow("odd byte count")
        << be16(4 + 41) + be32(41) + mail.left(40) + "x" << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the string has an odd byte count, 41\n");
    // The block has room for 4 + 6 bytes, while the length claims 100.
    QTest::newRow("count exceeds the block")
        << be16(10) + be32(100) + mail.left(6) << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the string's 100 bytes exceed the block of 10\n");
    // QDataStream writes a null QString as this length with no text after it. The block of 4 would
    // suit an empty string, so the marker has to be told apart from a length of 0.
    QTest::newRow("null string marker")
        << be16(4) + be32(0xffffffffu) << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: a null string instead of a saying\n");
    // The length field alone needs 4 bytes.
    QTest::newRow("block too small for a string")
        << be16(2) + "ab" << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: a block of 2 bytes cannot hold a string\n");
    // The greatest even block size: 65534 and its own 2 bytes make 65536, of which 2 + 4 + 3 = 9
    // arrive.
    QTest::newRow("huge block, short stream")
        << be16(65534) + be32(65530) + "abc" << true << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the connection closed after 9 of 65536 bytes\n");
    // Headers no saying can follow are refused at once, though nothing
    // more comes and the connection stays open.
    QTest::newRow("null marker in a full block, then silence")
        << be16(0xffff) + be32(0xffffffffu) << false << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: a null string instead of a saying\n");
    // Two lengths that would be negative in a signed 32-bit number, and one that is merely too
    // large. All three are even, so the check for an odd count cannot be what refuses them.
    for (const quint32 count : { 0xfffffff0u, 0x80000000u, 1000000u })
        QTest::newRow(qPrintable(QStringLiteral("a count of %1 in a full block, then silence").arg(count)))
            << be16(0xffff) + be32(count) << false << 6 << QByteArray()
            << "motlet-client: malformed frame: the string's " + QByteArray::number(count)
                   + " bytes exceed the block of 65535\n";
    // 65531 + 4 is exactly the block of 65535, which leaves the odd count as the only fault.
    QTest::newRow("an odd count, then silence")
        << be16(0xffff) + be32(65531) << false << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: the string has an odd byte count, 65531\n");
    // Only the block size is sent, and it must be enough for a refusal: 3 bytes cannot hold the 4
    // of a length.
    QTest::newRow("a block too small, then silence")
        << be16(3) << false << 6 << QByteArray()
        << QByteArray("motlet-client: malformed frame: a block of 3 bytes cannot hold a string\n");
    QTest::newRow("never answers")
        << QByteArray() << false << 5 << QByteArray()
        << QByteArray("motlet-client: no complete frame from 127.0.0.1 port PORT within 700 ms\n");
    // The 10 bytes hold both length fields, valid ones, and two characters. The client has no
    // reason to refuse them and must wait until its time limit.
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
    // Counts the start of the process too. The bound of 2500 ms below lies under the 3000 ms time
    // limit, so a result that came only when the limit ran out would fail.
    QElapsedTimer timer;
    timer.start();
    const Result result = runClient({ "--timeout", "3000", QString::fromLatin1(port) });
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(result.out, out);
    // replace() changes the array it is called on, hence the copy. The rows are written for a
    // limit of 700 ms, and this run uses 3000.
    QCOMPARE(result.err, QByteArray(err).replace("PORT", port).replace("700 ms", "3000 ms"));
    // A time-out is kept to, not overrun by much; anything else is told
    // before the time limit.
    QVERIFY2(timer.elapsed() < (exitCode == 5 ? 8000 : 2500), qPrintable(QString::number(timer.elapsed())));
}

// The numbers expected for foreign text come from reading its first bytes as a frame header. In
// "HTTP/1.1", "HT" is 0x4854, a block of 18516, and "TP/1" is 0x54502f31, a length of 1414541105.
// With "abc" the block would be 0x6162 = 24930, which makes 24932 bytes with its own two.
void tst_Client::peerEndings_data()
{
    QTest::addColumn<QByteArray>("reply");
    // An int, because a column of the enum's own type would have to be declared to Qt's meta-type
    // system. peerEndings() casts it back.
    QTest::addColumn<int>("ending");
    QTest::addColumn<QByteArray>("err");

    const QByteArray good = be16(44) + be32(40) + utf16be("You might have mail.");
    // A reset is told as one, not as the end of the stream.
    QTest::newRow("reset in the text")
        << good.left(25) << int(FakeServer::Reset)
        << QByteArray("motlet-client: incomplete frame from 127.0.0.1 port PORT: the connection was reset after "
                      "25 of 46 bytes\n");
    // Nothing has arrived, so the message counts towards the 2 bytes of the block size, as it does
    // for a plain close.
    QTest::newRow("reset before a byte")
        << QByteArray() << int(FakeServer::Reset)
        << QByteArray("motlet-client: incomplete frame from 127.0.0.1 port PORT: the connection was reset after "
                      "0 of 2 bytes\n");
    // The same 25 bytes as in the first row, closed in order instead of reset: the frame is now
    // called malformed, not incomplete.
    QTest::newRow("closed in the text")
        << good.left(25) << int(FakeServer::Close)
        << QByteArray("motlet-client: malformed frame: the connection closed after 25 of 46 bytes\n");
    // Another protocol's text is named as such, with the frame's detail.
    QTest::newRow("an HTTP reply")
        << QByteArray("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n") << int(FakeServer::Close)
        << QByteArray("motlet-client: 127.0.0.1 port PORT is not a Motlet Server: it answered with text, "
                      "\"HTTP/1.1 400 Bad Request\" (malformed frame: the string's 1414541105 bytes exceed the "
                      "block of 18516)\n");
    // The server keeps the connection open, so the client must see from the bytes alone that this
    // is no frame. "SS" reads as a block of 21331 and "H-2." as a length of 1210921518.
    QTest::newRow("a greeting, left open")
        << QByteArray("SSH-2.0-OpenSSH_9.2p1\r\n") << int(FakeServer::KeepOpen)
        << QByteArray("motlet-client: 127.0.0.1 port PORT is not a Motlet Server: it answered with text, "
                      "\"SSH-2.0-OpenSSH_9.2p1\" (malformed frame: the string's 1210921518 bytes exceed the "
                      "block of 21331)\n");
    // "OK" reads as a block of 20299, or 20301 bytes with its own two. No length has arrived whole
    // that could be wrong, so the early close is the detail given. The line end is not quoted.
    QTest::newRow("a short text, closed")
        << QByteArray("OK\r\n") << int(FakeServer::Close)
        << QByteArray("motlet-client: 127.0.0.1 port PORT is not a Motlet Server: it answered with text, "
                      "\"OK\" (malformed frame: the connection closed after 4 of 20301 bytes)\n");
    // The quotation ends at 60 characters: the 4 of "220 ", 53 times x, and three dots.
    QTest::newRow("a long line is cut")
        << QByteArray("220 ") + QByteArray(100, 'x') + "\r\n" << int(FakeServer::Close)
        << QByteArray("motlet-client: 127.0.0.1 port PORT is not a Motlet Server: it answered with text, \"220 ")
               + QByteArray(53, 'x') + "...\" (malformed frame: the string's 807434360 bytes exceed the block "
                                       "of 12850)\n";
    // Text that could start a frame is not taken for another protocol.
    QTest::newRow("three bytes of text, closed")
        << QByteArray("abc") << int(FakeServer::Close)
        << QByteArray("motlet-client: malformed frame: the connection closed after 3 of 24932 bytes\n");
}

void tst_Client::peerEndings()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, ending);
    QFETCH(QByteArray, err);

    // The cast picks the constructor that takes an Ending. A bare int would pick the one with a
    // bool and turn Reset into Close.
    FakeServer server(reply, FakeServer::Ending(ending));
    QVERIFY(server.isListening());
    const QByteArray port = QByteArray::number(server.serverPort());
    const Result result = runClient({ "--timeout", "3000", QString::fromLatin1(port) });
    // The text is compared before the status, so that a failing row shows what the client said.
    QCOMPARE(result.err, QByteArray(err).replace("PORT", port));
    QCOMPARE(result.exitCode, 6);
    QCOMPARE(result.out, QByteArray());
}

void tst_Client::hostileText_data()
{
    QTest::addColumn<QString>("saying");
    QTest::addColumn<QByteArray>("out");

    // What a terminal would act on is shown, not sent: one saying, one line.
    QTest::newRow("window title (OSC 0)") << QStringLiteral("\x1b]0;owned\x07Hi.")
                                          << QByteArray("\\x1b]0;owned\\x07Hi.");
    // Escaping the ESC is enough. What follows it is ordinary text to a terminal once the ESC does
    // not reach it.
    QTest::newRow("clear screen") << QStringLiteral("\x1b[2JHi.") << QByteArray("\\x1b[2JHi.");
    // The sequence ends in ESC and a backslash. The output therefore has the escape for ESC
    // followed by a doubled backslash.
    QTest::newRow("clipboard (OSC 52)") << QStringLiteral("\x1b]52;c;cm0gLXJm\x1b\\")
                                        << QByteArray("\\x1b]52;c;cm0gLXJm\\x1b\\\\");
    QTest::newRow("cursor report (types into the shell)") << QStringLiteral("\x1b[6n")
                                                          << QByteArray("\\x1b[6n");
    // With a real line break the second half would look like a message from the client itself.
    QTest::newRow("newline, fake message") << QStringLiteral("Hi.\nmotlet-client: fake")
                                           << QByteArray("Hi.\\x0amotlet-client: fake");
    QTest::newRow("carriage return") << QStringLiteral("rm -rf\rHi.") << QByteArray("rm -rf\\x0dHi.");
    // The NUL is put in front as a QChar, because in a literal "\x00a" the letter a would be read
    // as another hexadecimal digit.
    QTest::newRow("NUL and DEL") << QString(QChar(0)) + QStringLiteral("a\x7f")
                                 << QByteArray("\\x00a\\x7f");
    // U+009B does in one character what ESC and [ do in two, so escaping ESC alone would not be
    // enough.
    QTest::newRow("C1 control (CSI)") << QStringLiteral("\u009b2J") << QByteArray("\\u009b2J");
    QTest::newRow("bidi override") << QStringLiteral("abc\u202edef\u2066\u200f")
                                   << QByteArray("abc\\u202edef\\u2066\\u200f");
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QByteArray("a\\u2028b");
    // If the backslash passed as it is, this harmless text would look the same as a printed ESC.
    QTest::newRow("backslash, so escapes stay readable") << QStringLiteral("C:\\x1b")
                                                         << QByteArray("C:\\\\x1b");
    // Every control, bidi control and separator on its own, so that a
    // client that lets any one of them through fails here.
    const struct
    {
        // 32 bits wide, as the tag characters lie beyond what a char16_t can hold.
        char32_t code;
        const char *escape;
    } singles[] = {
        { 0x0080, "\\u0080" }, { 0x009f, "\\u009f" }, { 0x061c, "\\u061c" },
        { 0x200e, "\\u200e" }, { 0x200f, "\\u200f" }, { 0x202a, "\\u202a" },
        { 0x202b, "\\u202b" }, { 0x202c, "\\u202c" }, { 0x202d, "\\u202d" },
        { 0x202e, "\\u202e" }, { 0x2028, "\\u2028" }, { 0x2029, "\\u2029" },
        { 0x2066, "\\u2066" }, { 0x2067, "\\u2067" }, { 0x2068, "\\u2068" },
        { 0x2069, "\\u2069" },
        // Invisible format characters: zero-width space, joiner and
        // non-joiner, word joiner, byte-order mark, soft hyphen, an
        // interlinear annotation mark, and tags beyond the BMP.
        { 0x200b, "\\u200b" }, { 0x200c, "\\u200c" }, { 0x200d, "\\u200d" },
        { 0x2060, "\\u2060" }, { 0xfeff, "\\ufeff" }, { 0x00ad, "\\u00ad" },
        { 0xfff9, "\\ufff9" }, { 0xe0001, "\\U000e0001" }, { 0xe0041, "\\U000e0041" },
        { 0xe007f, "\\U000e007f" },
    };
    // The row's name is the code in at least four capital digits, such as U+00AD or U+E0001.
    for (const auto &single : singles) {
        const QString name = QStringLiteral("U+%1").arg(uint(single.code), 4, 16, QLatin1Char('0')).toUpper();
        // Not fromUcs4(): it takes a leading U+FEFF for a byte-order mark.
        const QString character = single.code > 0xffff ? QString::fromUcs4(&single.code, 1)
                                                       : QString(QChar(char16_t(single.code)));
        // The letters on both sides show that the escape replaces this character and takes nothing
        // next to it along.
        QTest::newRow(qPrintable(name)) << QStringLiteral("a") + character + QStringLiteral("b")
                                        << QByteArray("a") + single.escape + "b";
    }
    // Halves of a surrogate pair on their own have no character to print.
    QTest::newRow("lone high surrogate") << QStringLiteral("a") + QChar(0xd83d)
                                         << QByteArray("a\\ud83d");
    QTest::newRow("lone low surrogate") << QChar(0xde00) + QStringLiteral("a")
                                        << QByteArray("\\ude00a");
    // Both halves are there, but the low one comes first, so they form no pair and each is escaped
    // by itself.
    QTest::newRow("pair reversed") << QString(QChar(0xde00)) + QChar(0xd83d)
                                   << QByteArray("\\ude00\\ud83d");
    // The high half must not swallow the letter in the place where its partner would be.
    QTest::newRow("high surrogate before a letter") << QString(QChar(0xd83d)) + QStringLiteral("x")
                                                    << QByteArray("\\ud83dx");
    // Printable text passes untouched.
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\tb");
    // These contain a no-break space and a proper surrogate pair, which must come out as one
    // character of 4 bytes in UTF-8.
    QTest::newRow("accents, symbols, emoji")
        << QStringLiteral("caf\u00e9 \u20ac \u00a0 \U0001F600") << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xc2\xa0 \xf0\x9f\x98\x80");
    QTest::newRow("a saying") << QStringLiteral("You might have mail.")
                              << QByteArray("You might have mail.");
}

void tst_Client::hostileText()
{
    QFETCH(QString, saying);
    QFETCH(QByteArray, out);

    // The text goes out as UTF-16 code units, just as the row has them, so that even a lone half
    // of a pair reaches the client.
    FakeServer server(QByteArray::fromStdString(WireFormat::frame(saying.toStdU16String())), true);
    QVERIFY(server.isListening());
    const Result result = runClient({ QString::number(server.serverPort()) });
    QCOMPARE(result.exitCode, 0);
    // Ties the client's real output to the row's text. That is why the last check below may
    // unescape the row's text instead of the output.
    QCOMPARE(result.out, out + '\n');
    QCOMPARE(result.err, QByteArray());
    // What is printed reads back to exactly what was sent.
    QCOMPARE(unescape(QString::fromUtf8(out)), saying);
}

// PORT and PORT6 stand for the ports of an IPv4 and an IPv6 server, which are known only once
// argumentForms() has started them. The number is how many sayings must be printed.
void tst_Client::argumentForms_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("sayings");

    QTest::newRow("PORT") << QStringList{ "PORT" } << 1;
    QTest::newRow("HOST PORT") << QStringList{ "127.0.0.1", "PORT" } << 1;
    QTest::newRow("a name as HOST") << QStringList{ "localhost", "PORT" } << 1;
    QTest::newRow("--host HOST PORT") << QStringList{ "--host", "127.0.0.1", "PORT" } << 1;
    QTest::newRow("--host=HOST PORT") << QStringList{ "--host=localhost", "PORT" } << 1;
    QTest::newRow("options after the port") << QStringList{ "PORT", "--count", "2" } << 2;
    // With port 45975 the argument becomes "00045975". The zeros are skipped, and they do not make
    // the number octal.
    QTest::newRow("leading zeros in the port") << QStringList{ "000PORT" } << 1;
    QTest::newRow("--count 3") << QStringList{ "--count", "3", "PORT" } << 3;
    QTest::newRow("leading zeros in the count") << QStringList{ "--count", "003", "PORT" } << 3;
    QTest::newRow("--timeout") << QStringList{ "--timeout", "3000", "localhost", "PORT" } << 1;
    QTest::newRow("--timeout in seconds") << QStringList{ "--timeout", "3s", "PORT" } << 1;
    QTest::newRow("--timeout in milliseconds") << QStringList{ "--timeout=3000ms", "PORT" } << 1;
    QTest::newRow("HOST:PORT") << QStringList{ "127.0.0.1:PORT" } << 1;
    QTest::newRow("a name as HOST:PORT") << QStringList{ "localhost:PORT", "--count", "2" } << 2;
    QTest::newRow("IPv6 PORT") << QStringList{ "::1", "PORT6" } << 1;
    QTest::newRow("[IPv6] PORT") << QStringList{ "[::1]", "PORT6" } << 1;
    QTest::newRow("--host [IPv6] PORT") << QStringList{ "--host", "[::1]", "PORT6" } << 1;
    QTest::newRow("--host IPv6 PORT") << QStringList{ "--host=::1", "PORT6" } << 1;
    // With a port attached, the brackets tell where the address ends, since the address has colons
    // of its own.
    QTest::newRow("[IPv6]:PORT") << QStringList{ "[::1]:PORT6" } << 1;
}

void tst_Client::argumentForms()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, sayings);

    const QByteArray mail = "You might have mail.";
    const QByteArray frame = be16(44) + be32(40) + utf16be(mail.constData());
    FakeServer server(frame, true);
    FakeServer server6(frame, true, QHostAddress::LocalHostIPv6);
    // Decided before the placeholders are replaced, as afterwards nothing in the arguments would
    // tell the two servers apart.
    const bool overIPv6 = arguments.join(QLatin1Char(' ')).contains(QLatin1String("PORT6"));
    if (overIPv6 && !server6.isListening())
        QSKIP("this machine has no IPv6 loopback");
    for (QString &argument : arguments) {
        // PORT6 has to go first, because PORT is the beginning of it. The other way round, PORT6
        // would become the IPv4 port with a 6 behind it, such as 459756.
        argument.replace(QStringLiteral("PORT6"), QString::number(server6.serverPort()));
        argument.replace(QStringLiteral("PORT"), QString::number(server.serverPort()));
    }
    const Result result = runClient(arguments);
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray(mail + '\n').repeated(sayings));
    // The client connects once for each saying, and it must have gone to the server the row means.
    QCOMPARE((overIPv6 ? server6 : server).connections, sayings);
}

// The messages are given without the "motlet-client: " in front and the newline behind, which
// badArguments() adds. The ports in these rows need no server, since the arguments are refused
// before anything is connected.
void tst_Client::badArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");

    QTest::newRow("three arguments") << QStringList{ "localhost", "1", "2" }
                                     << QByteArray("expected [HOST] PORT; see --help");
    QTest::newRow("not a number") << QStringList{ "http" }
                                  << QByteArray("port must be a number from 1 to 65535, not \"http\"");
    QTest::newRow("port 0") << QStringList{ "0" }
                            << QByteArray("port must be a number from 1 to 65535, not \"0\"");
    QTest::newRow("port too large") << QStringList{ "65536" }
                                    << QByteArray("port must be a number from 1 to 65535, not \"65536\"");
    // Must be read as a bad port and not as an unknown option called 5.
    QTest::newRow("negative port") << QStringList{ "-5" }
                                   << QByteArray("port must be a number from 1 to 65535, not \"-5\"");
    QTest::newRow("-1 after a host") << QStringList{ "localhost", "-1" }
                                     << QByteArray("port must be a number from 1 to 65535, not \"-1\"");
    QTest::newRow("-15") << QStringList{ "-15" }
                         << QByteArray("port must be a number from 1 to 65535, not \"-15\"");
    QTest::newRow("an empty host") << QStringList{ "", "80" }
                                   << QByteArray("the host is empty; give a name or an address, or leave it "
                                                 "out for 127.0.0.1");
    QTest::newRow("an empty --host") << QStringList{ "--host=", "80" }
                                     << QByteArray("the host is empty; give a name or an address, or leave "
                                                   "it out for 127.0.0.1");
    QTest::newRow("an empty HOST:PORT host") << QStringList{ ":80" }
                                             << QByteArray("the host is empty; give a name or an address, or "
                                                           "leave it out for 127.0.0.1");
    // An address full of colons must not be split at the last one into a host and port 1.
    QTest::newRow("an IPv6 address without a port") << QStringList{ "::1" }
                                                     << QByteArray("give the port after the address: "
                                                                   "motlet-client ::1 PORT");
    // The host in HOST:PORT counts as given, just like a separate HOST.
    QTest::newRow("HOST:PORT and --host") << QStringList{ "--host", "a", "b:80" }
                                          << QByteArray("give the host once, as HOST or with --host");
    QTest::newRow("HOST:PORT with a bad port") << QStringList{ "localhost:http" }
                                               << QByteArray("port must be a number from 1 to 65535, not \"http\"");
    QTest::newRow("--host without a port") << QStringList{ "--host", "localhost" }
                                           << QByteArray("expected [HOST] PORT; see --help");
    QTest::newRow("leading space") << QStringList{ " 80" }
                                   << QByteArray("port must be a number from 1 to 65535, not \" 80\"");
    // Qt's number parsing would take a sign or blanks around the digits, so the client has to look
    // at the characters themselves.
    QTest::newRow("plus sign") << QStringList{ "+80" }
                               << QByteArray("port must be a number from 1 to 65535, not \"+80\"");
    QTest::newRow("trailing space") << QStringList{ "80 " }
                                    << QByteArray("port must be a number from 1 to 65535, not \"80 \"");
    QTest::newRow("hexadecimal") << QStringList{ "0x50" }
                                 << QByteArray("port must be a number from 1 to 65535, not \"0x50\"");
    QTest::newRow("bad count") << QStringList{ "--count", "0", "80" }
                               << QByteArray("--count must be a number from 1 to 2147483647");
    const QByteArray timeoutRule = "--timeout must be from 1 to 2147483647 milliseconds, as a plain number, "
                                   "or with a unit, as in 5s or 500ms";
    QTest::newRow("bad timeout") << QStringList{ "--timeout", "soon", "80" } << timeoutRule;
    QTest::newRow("timeout in minutes") << QStringList{ "--timeout", "5m", "80" } << timeoutRule;
    QTest::newRow("timeout 0s") << QStringList{ "--timeout", "0s", "80" } << timeoutRule;
    // 2147484 s are 2147484000 ms, just above the limit of 2147483647. The number fits an int
    // before it is multiplied, but not after.
    QTest::newRow("timeout beyond an int in seconds") << QStringList{ "--timeout", "2147484s", "80" } << timeoutRule;
    QTest::newRow("a unit alone") << QStringList{ "--timeout", "ms", "80" } << timeoutRule;
    QTest::newRow("unknown option") << QStringList{ "--colour", "80" }
                                    << QByteArray("Unknown option 'colour'. Run motlet-client --help for the options.");
    QTest::newRow("a value missing") << QStringList{ "80", "--count" }
                                     << QByteArray("Missing value after '--count'. Run motlet-client --help for "
                                                   "the options.");
    QTest::newRow("the host twice") << QStringList{ "--host", "a", "b", "80" }
                                    << QByteArray("give the host once, as HOST or with --host");
    // Every option once, as the host.
    QTest::newRow("--host twice") << QStringList{ "--host", "a", "--host=b", "80" }
                                  << QByteArray("give the host once, as HOST or with --host");
    QTest::newRow("--count twice") << QStringList{ "--count", "2", "--count", "3", "80" }
                                   << QByteArray("give --count once");
    // Refused though both values are the same, and whichever of the two spellings is used.
    QTest::newRow("--timeout twice") << QStringList{ "--timeout=1s", "80", "--timeout", "1s" }
                                     << QByteArray("give --timeout once");
    // Digits alone would be read as an IPv4 address.
    QTest::newRow("the port twice") << QStringList{ "45975", "45975" }
                                    << QByteArray("the host \"45975\" is a number; give the port alone "
                                                  "(motlet-client 45975), or the host as a name or a dotted "
                                                  "address");
    QTest::newRow("--host of digits") << QStringList{ "--host", "0080", "80" }
                                      << QByteArray("the host \"0080\" is a number; give the port alone "
                                                    "(motlet-client 0080), or the host as a name or a dotted "
                                                    "address");
    QTest::newRow("only zeros") << QStringList{ "00000" }
                                << QByteArray("port must be a number from 1 to 65535, not \"00000\"");
    QTest::newRow("leading zeros, too large") << QStringList{ "065536" }
                                              << QByteArray("port must be a number from 1 to 65535, not \"065536\"");
    // Too large for a 64-bit integer, so the range check has to deal with a failed conversion as
    // well.
    QTest::newRow("port beyond 64 bits") << QStringList{ "99999999999999999999999" }
                                         << QByteArray("port must be a number from 1 to 65535, not \"99999999999999999999999\"");
    // Arabic-Indic digits for 80. Unicode counts them as digits, but the client accepts only 0 to
    // 9.
    QTest::newRow("port in other digits") << QStringList{ QStringLiteral("\u0668\u0660") }
                                          << QByteArray("port must be a number from 1 to 65535, not \"\xd9\xa8\xd9\xa0\"");
    const QByteArray countRule = "--count must be a number from 1 to 2147483647";
    QTest::newRow("huge count") << QStringList{ "--count", "99999999999", "80" } << countRule;
    // One more than the greatest int.
    QTest::newRow("count beyond an int") << QStringList{ "--count", "2147483648", "80" } << countRule;
    QTest::newRow("count with a sign") << QStringList{ "--count", "+3", "80" } << countRule;
    QTest::newRow("count with a space") << QStringList{ "--count", " 3", "80" } << countRule;
    QTest::newRow("count in exponent form") << QStringList{ "--count", "1e3", "80" } << countRule;
    QTest::newRow("empty count") << QStringList{ "--count=", "80" } << countRule;
    QTest::newRow("timeout 0") << QStringList{ "--timeout", "0", "80" } << timeoutRule;
    QTest::newRow("huge timeout") << QStringList{ "--timeout", "99999999999", "80" } << timeoutRule;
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

// Goes through the ways in which no connection comes about, from a refused port over an unknown
// name to a server that is there but speaks IPv4 only. Result is reused, so each step has to check
// it before the next run.
void tst_Client::connectionFailures()
{
    // A port that nobody listens on.
    const RefusedPort refused;
    QVERIFY(refused.isValid());
    const quint16 closedPort = refused.port();
    Result result = runClient({ QString::number(closedPort) });
    QCOMPARE(result.exitCode, 4);
    QCOMPARE(result.err, QByteArray("motlet-client: cannot connect to 127.0.0.1 port ")
                             + QByteArray::number(closedPort) + ": Connection refused\n");

    // Names under .invalid never resolve, whatever the resolver.
    QCOMPARE(QHostInfo::fromName(QStringLiteral("nowhere.invalid")).error(), QHostInfo::HostNotFound);
    // "host not found" is status 3 and final, unlike the temporary failure with status 7 in
    // nameServiceFailures().
    result = runClient({ "--host", "nowhere.invalid", "--timeout", "3000", "80" });
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.err, QByteArray("motlet-client: host not found: nowhere.invalid\n"));
    QVERIFY(result.out.isEmpty());
    // The host given before the port is the one asked for.
    result = runClient({ "nowhere.invalid", "80" });
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.err, QByteArray("motlet-client: host not found: nowhere.invalid\n"));

    // The server listens on IPv4 only: over IPv6 its own port refuses.
    QTcpServer probe6;
    // Shows that an IPv6 loopback exists. Without one the connection would fail for a different
    // reason and with a different text.
    if (!probe6.listen(QHostAddress::LocalHostIPv6, 0))
        QSKIP("this machine has no IPv6 loopback");
    FakeServer server(be16(4) + be32(0), true);
    QVERIFY(server.isListening());
    const QByteArray port = QByteArray::number(server.serverPort());
    result = runClient({ "::1", QString::fromLatin1(port) });
    QCOMPARE(result.exitCode, 4);
    QCOMPARE(result.err, "motlet-client: cannot connect to ::1 port " + port + ": Connection refused; the Motlet "
                         "Server listens on IPv4 only: try 127.0.0.1 " + port + "\n");
    // The client only suggests the IPv4 address. It must not have gone there on its own.
    QCOMPARE(server.connections, 0);
}

void tst_Client::connectTimeOut()
{
    FullListener listener;
    // A port of 0 means the full queue could not be set up, and then there is nothing to measure.
    QVERIFY(listener.port);
    QElapsedTimer timer;
    timer.start();
    const Result result = runClient({ "--timeout", "700", QString::number(listener.port) });
    QCOMPARE(result.exitCode, 5);
    QCOMPARE(result.err, QByteArray("motlet-client: could not connect to 127.0.0.1 port ")
                             + QByteArray::number(listener.port) + " within 700 ms\n");
    // The lower bound shows that the client really waited and was not turned away, with 50 ms of
    // tolerance for timers. The upper one leaves a slow machine time to start the process.
    QVERIFY2(timer.elapsed() >= 650 && timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

void tst_Client::nameServiceFailures_data()
{
    // Handed to privateResolver(): true means that queries are refused at once, false that they
    // vanish without a reply.
    QTest::addColumn<bool>("answers");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err");

    // Nothing listens where the resolver sends: the lookup fails for now.
    QTest::newRow("resolver refuses")
        << true << 7
        << QByteArray("motlet-client: cannot look up saying-server.example for now "
                      "(Temporary failure in name resolution); try again later\n");
    // The resolver would wait 30 s for an answer; the time limit is kept.
    QTest::newRow("resolver never answers")
        << false << 5 << QByteArray("motlet-client: could not look up saying-server.example within 700 ms\n");
}

void tst_Client::nameServiceFailures()
{
    QFETCH(bool, answers);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);

    QTemporaryFile resolvConf;
    QVERIFY(resolvConf.open());
    // This address is the loopback of the child's own network, where privateResolver() decides
    // what is on port 53. The single attempt of 30 s is far longer than the client's 700 ms, so a
    // client that waited for the resolver would fail.
    resolvConf.write("nameserver 127.0.0.1\noptions timeout:30 attempts:1\n");
    // Writes the text out before the child mounts the file. The file itself stays until resolvConf
    // is destroyed, after the client has ended.
    resolvConf.close();
    QElapsedTimer timer;
    timer.start();
    // The path is turned into bytes here, in the parent, because mount() in the child needs a
    // plain C string.
    const Result result = runClient({ "--timeout", "700", "saying-server.example", "80" },
                                    privateResolver(QFile::encodeName(resolvConf.fileName()), answers));
    // Status 97 comes from the preparation, which means that the client itself never ran.
    if (result.exitCode == 97)
        QSKIP("this machine does not let the test make a network and mount namespace");
    QCOMPARE(result.err, err);
    QCOMPARE(result.exitCode, exitCode);
    // Well under the resolver's 30 s, with plenty of room above the 700 ms.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
}

// An empty outContains asks for nothing more, as every text contains the empty one.
void tst_Client::listedOptionsWork_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("outStartsWith");
    QTest::addColumn<QByteArray>("outContains");

    // The command's name, not the path it was run by.
    const QByteArray usage = "Usage: motlet-client [options] [HOST] [PORT]\n";
    // Help asked for alongside a port shows help and fetches nothing.
    QTest::newRow("-h") << QStringList{ "-h" } << usage << QByteArray("--help-all");
    QTest::newRow("--help") << QStringList{ "--help" } << usage << QByteArray("--count <N>");
    QTest::newRow("--help PORT") << QStringList{ "--help", "PORT" } << usage << QByteArray("--timeout <TIME>");
    QTest::newRow("--help-all") << QStringList{ "--help-all" } << usage << QByteArray("--host <HOST>");
    QTest::newRow("--help-all PORT") << QStringList{ "--help-all", "PORT" } << usage << QByteArray("--host <HOST>");
    QTest::newRow("-v") << QStringList{ "-v" } << QByteArray("motlet-client 1.0\n") << QByteArray();
    QTest::newRow("--version PORT") << QStringList{ "--version", "PORT" } << QByteArray("motlet-client 1.0\n")
                                    << QByteArray();
}

void tst_Client::listedOptionsWork()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, outStartsWith);
    QFETCH(QByteArray, outContains);

    // Exists to notice a client that connects after all. If one did, it would get a valid frame
    // with an empty saying.
    FakeServer server(be16(4) + be32(0), true);
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("PORT"), QString::number(server.serverPort()));
    const Result result = runClient(arguments);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());
    // Compares only the beginning, since the rest of the help text may change without breaking the
    // test.
    QCOMPARE(result.out.left(outStartsWith.size()), outStartsWith);
    QVERIFY2(result.out.contains(outContains), result.out.constData());
    if (arguments.first() == QLatin1String("--help-all")) {
        // More than --help: the toolkit's own options as well.
        const Result help = runClient({ "--help" });
        // Compares sizes only, because the toolkit's own options differ between its versions.
        QVERIFY(result.out.size() > help.out.size());
    }
    QCOMPARE(server.connections, 0);
}

// The first column names what becomes of standard output, and lostOutputIsAnError() picks the
// setup by that name. The words matter: "in" within the name also closes standard input.
void tst_Client::lostOutputIsAnError_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");

    // A full disk: every write fails, though the descriptor is open.
    const QByteArray full = "motlet-client: cannot write the saying: No space left on device\n";
    QTest::newRow("a full disk, one saying") << QStringLiteral("full") << QStringList{ "PORT" } << full;
    // One message for five sayings, as the client gives up at the first that it cannot print.
    QTest::newRow("a full disk, five sayings") << QStringLiteral("full") << QStringList{ "--count", "5", "PORT" }
                                               << full;
    // A reader that has gone, as head does once it has read enough: told
    // with status 8 like a full disk, not a death by SIGPIPE.
    QTest::newRow("a pipe with no reader") << QStringLiteral("pipe") << QStringList{ "--count", "5", "PORT" }
                                           << QByteArray("motlet-client: cannot write the saying: Broken pipe\n");
    // Standard output closed: the descriptor stays closed to the saying,
    // whatever the program opens before it writes.
    QTest::newRow("standard output closed") << QStringLiteral("closed") << QStringList{ "PORT" }
                                            << QByteArray("motlet-client: cannot write the saying: Bad file "
                                                          "descriptor\n");
    // The system hands out the lowest free descriptor. With 0 and 1 both closed, the first two
    // things the client opens could land there, and one of them would receive the saying.
    QTest::newRow("standard input and output closed") << QStringLiteral("closed in and out") << QStringList{ "PORT" }
                                                 << QByteArray("motlet-client: cannot write the saying: Bad file "
                                                               "descriptor\n");
}

void tst_Client::lostOutputIsAnError()
{
    QFETCH(QString, output);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, err);

    if (output == QLatin1String("full") && !QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("this system has no /dev/full");
    FakeServer server(be16(44) + be32(40) + utf16be("You might have mail."), true);
    for (QString &argument : arguments)
        argument.replace(QStringLiteral("PORT"), QString::number(server.serverPort()));
    // runClient() always reads standard output through a pipe, so the process is set up by hand
    // here.
    PreparedProcess client;
    if (output == QLatin1String("full")) {
        // /dev/full can be opened for writing, but each write to it fails as on a full disk.
        client.setStandardOutputFile(QStringLiteral("/dev/full"));
    } else if (output == QLatin1String("pipe")) {
        client.setPreparation([] {
            // The signal as a shell leaves it, whatever this test runs with.
            ::signal(SIGPIPE, SIG_DFL);
            // The pipe is made in the child, and its write end takes the place of standard output.
            // Both original descriptors are then closed, so the read end is open nowhere and the
            // first write finds no reader.
            int ends[2];
            if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0)
                _exit(97);
            ::close(ends[0]);
            ::close(ends[1]);
        });
    } else {
        // Holds for "closed in and out" and not for "closed".
        const bool input = output.contains(QLatin1String("in"));
        client.setPreparation([input] {
            ::close(STDOUT_FILENO);
            if (input)
                ::close(STDIN_FILENO);
        });
    }
    // As in runClient(): connected before the start, and waited for in an event loop, so that the
    // FakeServer can answer.
    QSignalSpy finished(&client, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    client.start(QStringLiteral(MOTLET_CLIENT_BINARY), arguments);
    QVERIFY(client.waitForStarted());
    if (!finished.wait(20000)) {
        client.kill();
        client.waitForFinished();
        QFAIL("the client did not end");
    }
    // Rules out a death by SIGPIPE, after which exitCode() would tell nothing.
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.readAllStandardError(), err);
    QCOMPARE(client.exitCode(), 8);
    // It stops at the first saying it could not print.
    QCOMPARE(server.connections, 1);
}

void tst_Client::noSocketEndsAtOnce()
{
    // Room for the three standard descriptors and the event loop's own:
    // none is left for a socket. What the test runner lets the child
    // inherit goes first, so that the room is the same wherever it runs.
    FakeServer server(be16(4) + be32(0), true);
    // A sanitizer build's leak check needs a descriptor of its own as the
    // client ends, and this client has none to give it.
    const QByteArray sanitizerOptions = qgetenv("ASAN_OPTIONS");
    // The client inherits the environment, so the option is added to whatever is set already:
    // "a=1" becomes "a=1:detect_leaks=0".
    qputenv("ASAN_OPTIONS", sanitizerOptions + (sanitizerOptions.isEmpty() ? "" : ":") + "detect_leaks=0");
    // Runs on every way out, including the early return of a failing check, so that later tests
    // find the environment as it was.
    const auto restoreOptions = qScopeGuard([&sanitizerOptions] {
        if (sanitizerOptions.isEmpty())
            qunsetenv("ASAN_OPTIONS");
        else
            qputenv("ASAN_OPTIONS", sanitizerOptions);
    });
    QElapsedTimer timer;
    timer.start();
    const Result result = runClient({ "--timeout", "3000", QString::number(server.serverPort()) }, [] {
        rlimit limit = {};
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(97);
        // Closed before the limit is lowered, because setrlimit() leaves open descriptors open and
        // an inherited one could occupy number 3. The bound of 65536 keeps the loop short where
        // the limit is huge or unlimited.
        for (int fd = 3; fd < int(qMin<rlim_t>(limit.rlim_cur, 65536)); ++fd)
            ::close(fd);
        // Allows descriptors 0 to 3: the three standard ones and one more. The hard limit goes
        // down too, so that an ordinary user's client cannot raise its own again.
        limit = { 4, 4 };
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(97);
    });
    QCOMPARE(result.exitCode, 4);
    QCOMPARE(result.err, "motlet-client: cannot connect to 127.0.0.1 port " + QByteArray::number(server.serverPort())
                             + ": no socket can be made (Out of resources)\n");
    // At once, not at the end of the time limit.
    QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
    // With no socket the client cannot have reached the server, so the failure is its own and not
    // the connection's.
    QCOMPARE(server.connections, 0);
}

void tst_Client::findsTheServerRunningHere_data()
{
    QTest::addColumn<int>("servers");

    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
}

void tst_Client::findsTheServerRunningHere()
{
    // The number of servers that run at the same time in the private network.
    QFETCH(int, servers);

    // A network of its own, where only the servers started here listen:
    // what other programs of this user run on the machine is not seen.
    // A process that only sleeps holds it when no server does.
    PreparedProcess holder;
    // Asks for no namespace besides those of the network and, unless run as root, of the user.
    holder.setPreparation([] { enterPrivateNetwork(0); });
    // sleep is there only to keep the namespaces alive. The 60 s are longer than the test should
    // take, and the guard below ends it sooner.
    holder.start(QStringLiteral("sleep"), { QStringLiteral("60") });
    QVERIFY(holder.waitForStarted());
    // Guards run in reverse order of their making, so the servers are stopped before the process
    // whose network they share.
    const auto stopAll = qScopeGuard([&holder] {
        holder.kill();
        holder.waitForFinished();
    });
    // Where namespaces are not allowed, the child ends with 97 before sleep runs. The pause lets
    // that end arrive, so that state() does not still say Running.
    QTest::qWait(100);
    if (holder.state() != QProcess::Running && holder.exitCode() == 97)
        QSKIP("this machine does not let the test make a network namespace");

    // Held by pointer because a QProcess can be neither copied nor moved, which a growing vector
    // would require.
    std::vector<std::unique_ptr<PreparedProcess>> running;
    const auto stopServers = qScopeGuard([&running] {
        for (const auto &server : running) {
            server->kill();
            server->waitForFinished();
        }
    });
    QList<quint16> ports;
    for (int i = 0; i < servers; ++i) {
        // In the list before it is started, so that the guard also stops a server whose checks
        // below fail.
        running.emplace_back(new PreparedProcess);
        PreparedProcess &server = *running.back();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Lets the server run without a display. The rest of the environment is passed on
        // unchanged.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        server.setProcessEnvironment(env);
        server.setPreparation(networkOf(holder.processId()));
        server.start(QStringLiteral(MOTLET_SERVER_BINARY), QStringList());
        QVERIFY(server.waitForStarted());
        // Waits until the server listens. Started earlier, the client could find fewer servers
        // than the row means.
        const QList<ProcInfo::ListeningSocket> sockets = ProcInfo::waitForListeningSockets(server.processId());
        QVERIFY(!sockets.isEmpty());
        ports << sockets.first().port;
    }

    // No arguments at all: the client has to find the port by itself, from within the same network
    // as the servers.
    const Result result = runClient({}, networkOf(holder.processId()));
    if (servers == 0) {
        QCOMPARE(result.err, QByteArray("motlet-client: no motlet-server of yours is running here; start it, "
                                        "or give the HOST and PORT of one\n"));
        QCOMPARE(result.exitCode, 4);
    } else if (servers == 1) {
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.exitCode, 0);
        bool known = false;
        for (const char *saying : sayings)
            known = known || result.out == QByteArray(saying) + '\n';
        QVERIFY2(known, result.out.constData());
    } else {
        // Choosing between two servers is up to the user, so this counts as a matter of arguments,
        // status 2, and not as a failed connection.
        QCOMPARE(result.exitCode, 2);
        QVERIFY2(result.err.startsWith("motlet-client: motlet-server runs here more than once, on ports "),
                 result.err.constData());
        // Each port is looked for separately, so the order in which the client lists the servers
        // does not matter.
        for (quint16 port : std::as_const(ports))
            QVERIFY2(result.err.contains(" " + QByteArray::number(port) + " (process "), result.err.constData());
        QVERIFY(result.err.endsWith("; give the PORT of one\n"));
    }
}

void tst_Client::readsTheSystemsTables()
{
    // A process file system in small: the user's listening sockets, one
    // that is not listening, one of another user, and the processes that
    // hold them.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The rows carry a user id, and those of the test's own user count as its own. me + 1 then
    // stands for somebody else.
    const uint me = uint(getuid());
    // Makes the directories on the way, so that callers can name a file such as 100/comm straight
    // away. A check that fails in here leaves only this function, but it still marks the test as
    // failed.
    auto write = [&root](const QString &path, const QByteArray &text) {
        QFile file(root.filePath(path));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The first argument is where the link is made and the second what it points to, the reverse
    // of QFile::link(). The target need not exist: "socket:[1111]" is only text to be read back,
    // as under /proc.
    auto link = [&root](const QString &path, const QString &target) {
        QVERIFY(QDir().mkpath(QFileInfo(root.filePath(path)).absolutePath()));
        QVERIFY(QFile::link(target, root.filePath(path)));
    };
    const QByteArray heading = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
    // A line as in /proc/net/tcp. The address and port are hexadecimal, state 0A means listening
    // and 01 connected. The inode at the end is what links a socket to the process whose fd
    // directory names it.
    auto row = [](const char *local, const char *state, uint uid, int inode) {
        return QByteArray("   0: ") + local + " 00000000:0000 " + state + " 00000000:00000000 00:00000000 00000000 "
                + QByteArray::number(uid) + "        0 " + QByteArray::number(inode) + " 1 0000000000000000 100 0 0 10 0\n";
    };
    // Port 9C9B is 40091. Each of the other rows differs from the first in one respect that must
    // keep it out of the result: its state, its owner, or the name of the process that holds it.
    write(QStringLiteral("net/tcp"), heading + row("00000000:9C9B", "0A", me, 1111)   // 40091, listening
                                        + row("0100007F:9C9C", "01", me, 2222)       // connected
                                        + row("00000000:9C9D", "0A", me, 3333)       // another program's
                                        + row("00000000:9C9E", "0A", me + 1, 5555)   // another user's
                                        + row("00000000:9C9F", "0A", me, 6666));     // decoys'

    // The address is ::1, written as four 32-bit words in the byte order of a little-endian
    // machine, and 9CA0 is port 40096. It is found only if this second table is read as well.
    write(QStringLiteral("net/tcp6"), heading + row("00000000000000000000000001000000:9CA0", "0A", me, 4444));
    // The name ends in a newline, as in the real file, and must match the server's without it.
    write(QStringLiteral("100/comm"), "motlet-server\n");
    link(QStringLiteral("100/fd/3"), QStringLiteral("socket:[1111]"));
    // The right process, but a connected socket: it must not be reported beside 1111.
    link(QStringLiteral("100/fd/4"), QStringLiteral("socket:[2222]"));
    link(QStringLiteral("100/fd/5"), QStringLiteral("/dev/null"));
    write(QStringLiteral("200/comm"), "sshd\n");
    // Listening and owned by this user, so only the process name keeps it out.
    link(QStringLiteral("200/fd/3"), QStringLiteral("socket:[3333]"));
    write(QStringLiteral("300/comm"), "motlet-server\n");
    link(QStringLiteral("300/fd/7"), QStringLiteral("socket:[4444]"));
    // Held by a process with the right name, while the table gives the socket to another user.
    link(QStringLiteral("300/fd/8"), QStringLiteral("socket:[5555]"));
    write(QStringLiteral("self/comm"), "motlet-server\n");
    // Names that only begin or end like the server's are other programs.
    write(QStringLiteral("400/comm"), "motlet-server2\n");
    // Socket 6666 listens and belongs to this user. The three processes that hold it are there to
    // catch a comparison that takes a longer name, a shorter one, or one that merely ends alike.
    link(QStringLiteral("400/fd/3"), QStringLiteral("socket:[6666]"));
    write(QStringLiteral("500/comm"), "motlet-serve\n");
    link(QStringLiteral("500/fd/3"), QStringLiteral("socket:[6666]"));
    write(QStringLiteral("600/comm"), "xmotlet-server\n");
    link(QStringLiteral("600/fd/3"), QStringLiteral("socket:[6666]"));

    // The directory made here takes the place of the system's /proc, so the result does not depend
    // on what runs on the machine.
    const QList<LocalServers::Server> found = LocalServers::find(root.path());
    QStringList shown;
    for (const LocalServers::Server &server : found)
        shown << QStringLiteral("%1 %2").arg(server.port).arg(server.pid);
    // Compared as a list, so the order counts too: 40091 before 40096. The extra parentheses keep
    // the commas within the braces from splitting the macro's arguments.
    QCOMPARE(shown, (QStringList{ QStringLiteral("40091 100"), QStringLiteral("40096 300") }));
    QVERIFY(LocalServers::isSupported());
}

// Supplies main() with an application object, which the sockets, timers and processes used above
// need for their events.
QTEST_MAIN(tst_Client)
#include "tst_client.moc"
