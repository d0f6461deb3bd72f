// motlet-client: fetches sayings from a Motlet server and prints them.

#include "wireformat.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

// Exit statuses, as the README lists them.
enum ExitStatus {
    Success = 0,
    // These numbers become the exit status of the process through fail() in main(), so scripts can
    // depend on them; 1 is not assigned.
    BadArguments = 2,
    HostNotFound = 3,
    ConnectFailed = 4,
    TimedOut = 5,
    MalformedFrame = 6,
};

// Carries an error from where it is found to main(), which prints the message and returns the
// status. Nothing is printed on the way.
struct Failure
{
    ExitStatus status;
    QString message;
};

// True for the Unicode marks, embeddings, overrides and isolates that change the direction in
// which text is displayed, and which could make a saying look different from what was sent.
bool isBidiControl(char32_t c)
{
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e)
            || (c >= 0x2066 && c <= 0x2069);
}

// The saying as it may go to a terminal: controls (C0 but tab, DEL and C1),
// line and paragraph separators and bidi controls are written as escapes,
// and so is the backslash, so that the output cannot drive the terminal,
// every saying takes one line, and what was sent can be read back exactly.
QString printable(const QString &saying)
{
    QString out;
    out.reserve(saying.size());
    // Goes by code points rather than UTF-16 units, so a character outside the basic plane is
    // tested and written as a whole.
    for (const char32_t c : saying.toUcs4()) {
        if (c == '\\') {
            // Without the doubling, a saying that contains the four characters \x0a would print
            // just like one that contains a line feed.
            out += QLatin1String("\\\\");
        } else if ((c < 0x20 && c != '\t') || c == 0x7f) {
            // Padded to two hexadecimal digits: a line feed gives \x0a and an escape character
            // \x1b.
            out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        } else if ((c >= 0x80 && c <= 0x9f) || c == 0x2028 || c == 0x2029 || isBidiControl(c)) {
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        } else {
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

// Reads exactly `size` bytes, or fails with what it got.
bool readExactly(QTcpSocket &socket, qint64 size, const QDeadlineTimer &deadline,
                 QByteArray *into, Failure *failure, qint64 expectedTotal)
{
    // The size is the total wanted in the buffer, including what an earlier call put there.
    // fetchSaying() uses this to read the length first and then extend the same buffer to the
    // whole frame.
    while (into->size() < size) {
        // Waits only if nothing is buffered. The limit is kept at 1 ms or more, since Qt takes a
        // negative one as no limit at all.
        if (socket.bytesAvailable() == 0 && socket.state() == QAbstractSocket::ConnectedState)
            socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
        // Buffered bytes are taken before the connection state is looked at, so a server that
        // sends its frame and closes at once is not reported as having closed early.
        if (socket.bytesAvailable() > 0) {
            into->append(socket.read(size - into->size()));
            continue;
        }
        if (socket.state() != QAbstractSocket::ConnectedState) {
            *failure = { MalformedFrame,
                         QStringLiteral("malformed frame: the connection closed after %1 of %2 bytes")
                             .arg(into->size())
                             .arg(expectedTotal) };
            return false;
        }
        // Leaves the failure untouched: the caller has already filled it with the timeout message.
        if (deadline.hasExpired())
            return false;
    }
    return true;
}

// Fetches one saying over one connection.
bool fetchSaying(const QString &host, quint16 port, int timeoutMs, QString *saying,
                 Failure *failure)
{
    // One deadline covers connecting and both reads. With 5000 ms, a connection that takes 1200
    // leaves 3800 for the frame.
    const QDeadlineTimer deadline(timeoutMs);
    const Failure timedOut = { TimedOut, QStringLiteral("no complete frame from %1 port %2 within %3 ms")
                                             .arg(host).arg(port).arg(timeoutMs) };
    QTcpSocket socket;
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 1)))) {
        switch (socket.error()) {
        case QAbstractSocket::HostNotFoundError:
            *failure = { HostNotFound, QStringLiteral("host not found: %1").arg(host) };
            break;
        case QAbstractSocket::SocketTimeoutError:
            *failure = timedOut;
            break;
        default:
            *failure = { ConnectFailed, QStringLiteral("cannot connect to %1 port %2: %3")
                                            .arg(host).arg(port).arg(socket.errorString()) };
            break;
        }
        return false;
    }

    // The block size comes first; nothing beyond the block it announces is
    // read, so an untrusted length can cost at most 64 KiB.
    QByteArray frame;
    *failure = timedOut;
    // Until the length is known, the total to report for an early close is just these two bytes.
    if (!readExactly(socket, 2, deadline, &frame, failure, 2))
        return false;
    const quint32 blockSize = WireFormat::readBigEndian(frame.constData(), 2);
    if (!readExactly(socket, 2 + blockSize, deadline, &frame, failure, 2 + blockSize))
        return false;

    // Returns false so that each check below can set the failure and leave in one statement.
    auto malformed = [failure](const QString &why) {
        *failure = { MalformedFrame, QStringLiteral("malformed frame: ") + why };
        return false;
    };
    // Must come before the subtraction further down: these are unsigned numbers, and blockSize - 4
    // would wrap round to a huge value for a smaller block.
    if (blockSize < 4)
        return malformed(QStringLiteral("a block of %1 bytes cannot hold a string").arg(blockSize));
    // The string's own length follows the two bytes of the block size, hence offset 2.
    const quint32 byteCount = WireFormat::readBigEndian(frame.constData() + 2, 4);
    // QDataStream writes this length for a null QString. Tested before the size comparison, which
    // would otherwise report it as a string too long for its block.
    if (byteCount == 0xffffffffu)
        return malformed(QStringLiteral("a null string instead of a saying"));
    if (byteCount > blockSize - 4)
        return malformed(QStringLiteral("the string's %1 bytes exceed the block of %2")
                             .arg(byteCount).arg(blockSize));
    if (byteCount % 2 != 0)
        return malformed(QStringLiteral("the string has an odd byte count, %1").arg(byteCount));
    // The string must fill the block exactly. A block of 10 needs a string of 6 bytes; one of 4
    // would leave two bytes unexplained.
    if (blockSize != 4 + byteCount)
        return malformed(QStringLiteral("the block size %1 does not match a string of %2 bytes")
                             .arg(blockSize).arg(byteCount));
    // UTF-16BE code units; toUcs4() in printable() turns a lone surrogate
    // into U+FFFD.
    saying->clear();
    saying->reserve(int(byteCount / 2));
    // The text starts after 2 + 4 bytes of lengths. For a string of 4 bytes, i takes the values 6
    // and 8, giving two code units; the even byte count checked above keeps the last pair inside
    // the frame.
    for (quint32 i = 6; i < 6 + byteCount; i += 2)
        saying->append(QChar(char16_t(WireFormat::readBigEndian(frame.constData() + i, 2))));
    return true;
}

} // namespace

// Checks all arguments before the first connection, then fetches and prints the sayings one after
// another, stopping at the first failure.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("motlet-client"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fetches sayings from a Motlet server and prints one per line."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption hostOption(QStringLiteral("host"),
                                        QStringLiteral("Server name or address (default 127.0.0.1)."),
                                        QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption timeoutOption(QStringLiteral("timeout"),
                                           QStringLiteral("Time limit per saying in milliseconds (default 5000)."),
                                           QStringLiteral("MS"), QStringLiteral("5000"));
    const QCommandLineOption countOption(QStringLiteral("count"),
                                         QStringLiteral("Number of sayings to fetch, one connection each (default 1)."),
                                         QStringLiteral("N"), QStringLiteral("1"));
    parser.addOption(hostOption);
    parser.addOption(timeoutOption);
    parser.addOption(countOption);
    parser.addPositionalArgument(QStringLiteral("PORT"), QStringLiteral("The port the server shows."));

    QTextStream err(stderr);
    auto fail = [&err](const Failure &failure) {
        err << "motlet-client: " << failure.message << Qt::endl;
        return int(failure.status);
    };

    // parse() only reports errors, where process() would print its own message and exit with 1.
    // This way bad arguments end with status 2.
    if (!parser.parse(app.arguments()))
        return fail({ BadArguments, parser.errorText() });
    // Comes before the check for a PORT, so that --help and --version work alone. Both show
    // functions end the program.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(Success);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1)
        return fail({ BadArguments, QStringLiteral("expected one PORT argument; see --help") });
    // Digits only: toUInt() would also take " 80" and "+80".
    const QString portText = positional.first();
    // Five digits are enough for 65535. Larger values of that length, such as 70000, pass here and
    // fail the range check below.
    const bool digitsOnly = !portText.isEmpty() && portText.size() <= 5
            && std::all_of(portText.begin(), portText.end(),
                           [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    bool ok = false;
    const uint port = portText.toUInt(&ok);
    if (!digitsOnly || !ok || port < 1 || port > 65535)
        return fail({ BadArguments, QStringLiteral("port must be a number from 1 to 65535, not \"%1\"")
                                        .arg(positional.first()) });
    const int timeoutMs = parser.value(timeoutOption).toInt(&ok);
    if (!ok || timeoutMs < 1)
        return fail({ BadArguments, QStringLiteral("--timeout must be a positive number of milliseconds") });
    const int count = parser.value(countOption).toInt(&ok);
    if (!ok || count < 1)
        return fail({ BadArguments, QStringLiteral("--count must be a positive number") });
    const QString host = parser.value(hostOption);

    QTextStream out(stdout);
    for (int i = 0; i < count; ++i) {
        QString saying;
        Failure failure;
        // Sayings printed before a failure stay printed; only the exit status and the message tell
        // that fewer than asked for arrived.
        if (!fetchSaying(host, quint16(port), timeoutMs, &saying, &failure))
            return fail(failure);
        out << printable(saying) << '\n';
        // Hands over each saying at once, so that whoever reads the output does not wait for the
        // next fetch, which may take up to the whole timeout.
        out.flush();
    }
    return Success;
}
