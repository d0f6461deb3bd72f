// SPDX-License-Identifier: MIT
// motlet-client: fetches sayings from a Motlet server and prints them.

#include "applicationidentity.h"
#include "decimal.h"
#include "escape.h"
#include "localservers.h"
#include "sayingfetch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// An array rather than a pointer, because main() uses sizeof on it to size and fill its copy,
// terminating NUL included.
const char programName[] = "motlet-client";

// Exit statuses, as docs/client.md and the manual page list them.
enum ExitStatus {
    Success = 0,
    BadArguments = 2,
    HostNotFound = 3,
    ConnectFailed = 4,
    TimedOut = 5,
    MalformedFrame = 6,
    LookupFailed = 7,
    OutputLost = 8,
};

// The default status is Success, so an empty Failure means that nothing went wrong;
// findLocalPort() returns one for that. lookupStillRunning tells main() that a normal exit would
// have to wait for the lookup's thread.
struct Failure
{
    ExitStatus status = Success;
    QString message;
    bool lookupStillRunning = false;
};

// Turns the outcome of a fetch into an exit status and a message. Several outcomes share a status,
// since the message tells them apart: all three timeouts, for example, end as TimedOut.
Failure describe(SayingFetch::Failure failure, const QString &reason, const QString &host,
                 quint16 port, int timeoutMs)
{
    // There is no default case, so a compiler that checks switches over enums can point out a
    // value added to SayingFetch::Failure. Unhandled, it would be reported as a malformed frame.
    switch (failure) {
    case SayingFetch::HostNotFound:
        return { HostNotFound, QStringLiteral("host not found: %1").arg(host) };
    case SayingFetch::LookupFailed:
        return { LookupFailed, QStringLiteral("cannot look up %1 for now (%2); try again later")
                                   .arg(host, reason) };
    case SayingFetch::ConnectFailed:
    case SayingFetch::Refused:
        return { ConnectFailed, QStringLiteral("cannot connect to %1 port %2: %3")
                                    .arg(host).arg(port).arg(reason) };
    // The only outcome that sets lookupStillRunning, through the third value. The other timeouts
    // happen once the lookup is over.
    case SayingFetch::LookupTimedOut:
        return { TimedOut, QStringLiteral("could not look up %1 within %2 ms").arg(host).arg(timeoutMs),
                 true };
    case SayingFetch::ConnectTimedOut:
        return { TimedOut, QStringLiteral("could not connect to %1 port %2 within %3 ms")
                               .arg(host).arg(port).arg(timeoutMs) };
    case SayingFetch::FrameTimedOut:
        return { TimedOut, QStringLiteral("no complete frame from %1 port %2 within %3 ms")
                               .arg(host).arg(port).arg(timeoutMs) };
    case SayingFetch::ClosedEarly:
    case SayingFetch::Malformed:
        break;
    }
    return { MalformedFrame, QStringLiteral("malformed frame: ") + reason };
}

// Fetches one saying over one connection; the loop runs until it ends.
bool fetchSaying(const QString &host, quint16 port, int timeoutMs, QString *saying,
                 Failure *failure)
{
    SayingFetch fetch;
    // A client of the command line takes the first frame and stops reading.
    fetch.setTrailingBytesAllowed(true);
    QEventLoop loop;
    bool ok = false;
    // Both handlers refer to locals of this function and are connected before start(). With the
    // loop as context object, the connections end when it is destroyed.
    QObject::connect(&fetch, &SayingFetch::fetched, &loop, [&](const QString &text) {
        *saying = text;
        // Set only here, so the function returns false after failed(), whose handler has filled in
        // the failure instead.
        ok = true;
        loop.quit();
    });
    QObject::connect(&fetch, &SayingFetch::failed, &loop,
                     [&](SayingFetch::Failure what, const QString &reason) {
                         *failure = describe(what, reason, host, port, timeoutMs);
                         loop.quit();
                     });
    fetch.start(host, port, timeoutMs);
    loop.exec();
    return ok;
}

// A time in milliseconds, as a plain number, or with the unit ms or s
// (people write seconds as often as milliseconds), from 1 ms to max; or -1.
qint64 parseTimeout(const QString &text, qint64 max)
{
    qint64 scale = 1;
    QString digits = text;
    // Tested before the single s, which "500ms" ends with as well: that branch would leave "500m"
    // and multiply by 1000.
    if (text.endsWith(QLatin1String("ms"))) {
        digits.chop(2);
    } else if (text.endsWith(QLatin1Char('s'))) {
        digits.chop(1);
        scale = 1000;
    }
    // Dividing the limit keeps the product within max. For the largest int, 2147483647, at most
    // 2147483 seconds are accepted, which makes 2147483000 ms; "5s" becomes 5 * 1000.
    const qint64 value = Motlet::parseDecimal(digits, 1, max / scale);
    // A negative value stands for rejected text and must not be scaled, so the caller gets -1
    // whatever the unit.
    return value < 0 ? -1 : value * scale;
}

// A host as given: an IPv6 literal may come in brackets, as in a URL.
QString withoutBrackets(const QString &host)
{
    // Both brackets are needed: "[::1]" becomes "::1", while a text with only one comes back
    // unchanged. "[]" gives an empty host, which main() refuses.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        return host.mid(1, host.size() - 2);
    return host;
}

// HOST:PORT, as curl and browsers write it, with an IPv6 literal in
// brackets ([::1]:PORT). An IPv6 literal alone has colons of its own and
// no brackets: it is not split.
bool splitHostAndPort(const QString &text, QString *host, QString *port)
{
    // Searches from the end because the port follows the last colon, also after an IPv6 address.
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const bool bracketed = text.startsWith(QLatin1Char('['));
    // In brackets, the last colon must directly follow the closing one: "[::1]:8080" is split, but
    // "[::1]" is not, as its last colon is inside. Without brackets there may be just one colon,
    // so "::1" is not split. The outputs are not touched when the answer is false.
    if (bracketed ? colon == 0 || text.at(colon - 1) != QLatin1Char(']')
                  : text.indexOf(QLatin1Char(':')) != colon)
        return false;
    *host = withoutBrackets(text.left(colon));
    *port = text.mid(colon + 1);
    return true;
}

// Writes everything or says why not: output that is lost (a full disk, a
// closed pipe) must not end as success.
bool writeOut(const QByteArray &bytes, QString *error)
{
    // fwrite() may only fill the buffer, so an error such as a full disk can show first in
    // fflush(). Both must succeed before the saying counts as written.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size())
        && std::fflush(stdout) == 0)
        return true;
    *error = QStringLiteral("cannot write the saying: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// The port of the one motlet-server this user runs here.
Failure findLocalPort(int *port)
{
    // Where listening programs cannot be found out, the missing PORT is the user's to supply,
    // hence BadArguments and not a connection failure.
    if (!LocalServers::isSupported())
        return { BadArguments, QStringLiteral("give the PORT the server's window shows; this system "
                                              "does not show which programs listen on which port") };
    const QList<LocalServers::Server> servers = LocalServers::find();
    if (servers.isEmpty())
        return { ConnectFailed, QStringLiteral("no motlet-server of yours is running here; start it, "
                                               "or give the HOST and PORT of one") };
    // Does not pick one of several servers, but lists their ports with the process numbers so that
    // the user can choose.
    if (servers.size() > 1) {
        QStringList ports;
        for (const LocalServers::Server &server : servers)
            ports << QStringLiteral("%1 (process %2)").arg(server.port).arg(server.pid);
        return { BadArguments, QStringLiteral("motlet-server runs here more than once, on ports %1; "
                                              "give the PORT of one").arg(ports.join(QLatin1String(", "))) };
    }
    *port = servers.first().port;
    return {};
}

} // namespace

// Settles the host, port, time limit and count before the first fetch, so an argument error never
// follows a partly printed result. Then it fetches one saying after another and ends at the first
// that cannot be fetched or written.
int main(int argc, char *argv[])
{
    // The usage lines show the command as it is known, not the path it
    // was run by.
    char commandName[sizeof(programName)];
    // The copy is a writable array, as argv needs, and lives as long as main(), because
    // QCoreApplication goes on using argv after its constructor.
    std::memcpy(commandName, programName, sizeof(programName));
    if (argc > 0)
        argv[0] = commandName;
    Motlet::setApplicationIdentity(programName);
    QCoreApplication app(argc, argv);

    // The time limit is later narrowed to int, so its parser gets this as the upper bound. A
    // qint64 leaves room for the comparison and for the scaling from seconds.
    const qint64 maxNumber = std::numeric_limits<int>::max();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fetches sayings from a Motlet server and prints one per line. Without a PORT, "
                       "it asks the motlet-server that you run on this machine."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption hostOption(QStringLiteral("host"),
                                        QStringLiteral("Server name or address (default 127.0.0.1); "
                                                       "the same as HOST."),
                                        QStringLiteral("HOST"));
    const QCommandLineOption timeoutOption(
        QStringLiteral("timeout"),
        QStringLiteral("Time limit for each saying, from the name lookup to the whole frame: "
                       "milliseconds, or with a unit, as in 5s or 500ms (default 5000)."),
        QStringLiteral("TIME"), QStringLiteral("5000"));
    const QCommandLineOption countOption(QStringLiteral("count"),
                                         QStringLiteral("Number of sayings to fetch, one connection each (default 1)."),
                                         QStringLiteral("N"), QStringLiteral("1"));
    parser.addOption(hostOption);
    parser.addOption(timeoutOption);
    parser.addOption(countOption);
    parser.addPositionalArgument(QStringLiteral("HOST"),
                                 QStringLiteral("Server name or address, an IPv6 address with or "
                                                "without brackets (optional)."),
                                 QStringLiteral("[HOST]"));
    parser.addPositionalArgument(QStringLiteral("PORT"),
                                 QStringLiteral("The port the server shows; also as HOST:PORT. Without "
                                                "it, the port of your motlet-server here."),
                                 QStringLiteral("[PORT]"));

    auto fail = [](const Failure &failure) {
        std::fprintf(stderr, "%s: %s\n", programName, failure.message.toLocal8Bit().constData());
        return int(failure.status);
    };

    const QString portRule = QStringLiteral("port must be a number from 1 to 65535, not \"%1\"");
    // parse() leaves the reporting to this code, so that errors end with status 2 and a mistyped
    // port can get its own message.
    if (!parser.parse(app.arguments())) {
        // A negative port reads as a cluster of options named by digits.
        const QStringList unknown = parser.unknownOptionNames();
        static const QRegularExpression negativeNumber(QStringLiteral("^-[0-9]+$"));
        // Looks at the raw arguments too, because the parser takes "-80" for the options 8 and 0
        // and does not list it among the positional ones.
        for (const QString &argument : parser.positionalArguments() + app.arguments().mid(1)) {
            if (!negativeNumber.match(argument).hasMatch())
                continue;
            // Each digit must be among the unknown options before the argument counts as a
            // mistaken port: for "-80", both "8" and "0".
            bool allUnknown = true;
            for (const QChar digit : argument.mid(1))
                allUnknown = allUnknown && unknown.contains(QString(digit));
            if (allUnknown)
                return fail({ BadArguments, portRule.arg(argument) });
        }
        return fail({ BadArguments, parser.errorText()
                                        + QStringLiteral(" Run %1 --help for the options.").arg(programName) });
    }
    // process() shows what was asked for and ends the program; it is reached
    // only for these, since every other error has been told above.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))
        || parser.isSet(QStringLiteral("version")))
        parser.process(app);

    const Failure expected = { BadArguments, QStringLiteral("expected [HOST] PORT; see --help") };
    const Failure hostTwice = { BadArguments, QStringLiteral("give the host once, as HOST or with --host") };
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 2)
        return fail(expected);
    QString hostText;
    QString portText;
    // Kept apart from the text, so that a host given as an empty string is refused below and not
    // replaced by the default.
    bool hostGiven = parser.isSet(hostOption);
    if (hostGiven)
        hostText = withoutBrackets(parser.value(hostOption));
    if (positional.size() == 2) {
        // Two positional arguments already name a host, so --host as well would leave two to
        // choose from. The HOST:PORT form below follows the same rule.
        if (hostGiven)
            return fail(hostTwice);
        hostText = withoutBrackets(positional.first());
        hostGiven = true;
        portText = positional.last();
    } else if (positional.size() == 1) {
        QString splitHost;
        // A single argument is tried as HOST:PORT first, then as an IPv6 address that lacks a
        // port. Anything else counts as the port, so a bare host name ends in the message about
        // the port's range.
        if (splitHostAndPort(positional.first(), &splitHost, &portText)) {
            if (hostGiven)
                return fail(hostTwice);
            hostText = splitHost;
            hostGiven = true;
        } else if (QHostAddress(withoutBrackets(positional.first())).protocol()
                   == QAbstractSocket::IPv6Protocol) {
            return fail({ BadArguments, QStringLiteral("give the port after the address: %1 %2 PORT")
                                            .arg(programName, positional.first()) });
        } else {
            portText = positional.first();
        }
    }
    // Catches hosts left empty by the steps above, such as ":8080" or "[]", as well as one made of
    // spaces.
    if (hostGiven && hostText.trimmed().isEmpty())
        return fail({ BadArguments, QStringLiteral("the host is empty; give a name or an address, or "
                                                   "leave it out for 127.0.0.1") });
    const qint64 timeoutMs = parseTimeout(parser.value(timeoutOption), maxNumber);
    if (timeoutMs < 0)
        return fail({ BadArguments, QStringLiteral("--timeout must be from 1 to %1 milliseconds, as a "
                                                   "plain number, or with a unit, as in 5s or 500ms")
                                        .arg(maxNumber) });
    const qint64 count = Motlet::parseDecimal(parser.value(countOption), 1, maxNumber);
    if (count < 0)
        return fail({ BadArguments, QStringLiteral("--count must be a number from 1 to %1").arg(maxNumber) });
    int port = -1;
    // Null means that no port was given at all. An empty one, as in "name:", is not null and goes
    // to parsePort().
    if (!portText.isNull()) {
        port = Motlet::parsePort(portText);
        if (port < 0)
            return fail({ BadArguments, portRule.arg(portText) });
    } else if (hostGiven) {
        return fail(expected);
    } else {
        // Reached only if neither a host nor a port was given. The search covers this machine
        // alone, so it cannot supply the port for a host that was named.
        const Failure notFound = findLocalPort(&port);
        if (notFound.status != Success)
            return fail(notFound);
    }
    const QString host = hostGiven ? hostText : QStringLiteral("127.0.0.1");

    for (qint64 i = 0; i < count; ++i) {
        QString saying;
        Failure failure;
        // Each saying gets the full time limit anew. The casts lose nothing, as both values were
        // checked against their ranges above.
        if (!fetchSaying(host, quint16(port), int(timeoutMs), &saying, &failure)) {
            const int status = fail(failure);
            // A name lookup cannot be cancelled, and the toolkit waits for
            // its thread at exit, which would undo the time limit: end now.
            if (failure.lookupStillRunning) {
                // _Exit() does not flush the C streams, so whatever is still buffered has to be
                // written out first.
                std::fflush(nullptr);
                std::_Exit(status);
            }
            return status;
        }
        QString error;
        // The line feed is added after escaping, so it stays a real line end, whereas one inside
        // the saying is written as an escape.
        if (!writeOut(Motlet::printable(saying).toLocal8Bit() + '\n', &error))
            return fail({ OutputLost, error });
    }
    return Success;
}
