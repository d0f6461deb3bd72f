// SPDX-License-Identifier: MIT
// motlet-client: fetches sayings from a Motlet server and prints them.

#include "decimal.h"
#include "escape.h"
#include "sayingfetch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Exit statuses, as the README and the manual page list them.
enum ExitStatus {
    Success = 0,
    BadArguments = 2,
    HostNotFound = 3,
    ConnectFailed = 4,
    TimedOut = 5,
    MalformedFrame = 6,
    LookupFailed = 7,
};

struct Failure
{
    ExitStatus status = Success;
    QString message;
    bool lookupStillRunning = false;
};

Failure describe(SayingFetch::Failure failure, const QString &reason, const QString &host,
                 quint16 port, int timeoutMs)
{
    switch (failure) {
    case SayingFetch::HostNotFound:
        return { HostNotFound, QStringLiteral("host not found: %1").arg(host) };
    case SayingFetch::LookupFailed:
        return { LookupFailed, QStringLiteral("cannot look up %1 for now (%2); try again later")
                                   .arg(host, reason) };
    case SayingFetch::ConnectFailed:
        return { ConnectFailed, QStringLiteral("cannot connect to %1 port %2: %3")
                                    .arg(host).arg(port).arg(reason) };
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
    QObject::connect(&fetch, &SayingFetch::fetched, &loop, [&](const QString &text) {
        *saying = text;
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("motlet-client"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MOTLET_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Motlet"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("motlet.net"));

    const qint64 maxNumber = std::numeric_limits<int>::max();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fetches sayings from a Motlet server and prints one per line."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption hostOption(QStringLiteral("host"),
                                        QStringLiteral("Server name or address (default 127.0.0.1); "
                                                       "the same as HOST."),
                                        QStringLiteral("HOST"));
    const QCommandLineOption timeoutOption(
        QStringLiteral("timeout"),
        QStringLiteral("Time limit for each saying in milliseconds, from the name lookup to the "
                       "whole frame (default 5000)."),
        QStringLiteral("MS"), QStringLiteral("5000"));
    const QCommandLineOption countOption(QStringLiteral("count"),
                                         QStringLiteral("Number of sayings to fetch, one connection each (default 1)."),
                                         QStringLiteral("N"), QStringLiteral("1"));
    parser.addOption(hostOption);
    parser.addOption(timeoutOption);
    parser.addOption(countOption);
    parser.addPositionalArgument(QStringLiteral("HOST"),
                                 QStringLiteral("Server name or address (optional)."),
                                 QStringLiteral("[HOST]"));
    parser.addPositionalArgument(QStringLiteral("PORT"), QStringLiteral("The port the server shows."));

    QTextStream err(stderr);
    auto fail = [&err](const Failure &failure) {
        err << "motlet-client: " << failure.message << Qt::endl;
        return int(failure.status);
    };

    if (!parser.parse(app.arguments()))
        return fail({ BadArguments, parser.errorText() });
    // process() shows what was asked for and ends the program; it is reached
    // only for these, since every other error has been told above.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))
        || parser.isSet(QStringLiteral("version")))
        parser.process(app);

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty() || positional.size() > 2)
        return fail({ BadArguments, QStringLiteral("expected [HOST] PORT; see --help") });
    if (positional.size() == 2 && parser.isSet(hostOption))
        return fail({ BadArguments, QStringLiteral("give the host once, as HOST or with --host") });
    const QString portText = positional.last();
    const int port = Motlet::parsePort(portText);
    if (port < 0)
        return fail({ BadArguments, QStringLiteral("port must be a number from 1 to 65535, not \"%1\"")
                                        .arg(portText) });
    const qint64 timeoutMs = Motlet::parseDecimal(parser.value(timeoutOption), 1, maxNumber);
    if (timeoutMs < 0)
        return fail({ BadArguments, QStringLiteral("--timeout must be a number of milliseconds from 1 to %1")
                                        .arg(maxNumber) });
    const qint64 count = Motlet::parseDecimal(parser.value(countOption), 1, maxNumber);
    if (count < 0)
        return fail({ BadArguments, QStringLiteral("--count must be a number from 1 to %1").arg(maxNumber) });
    QString host = QStringLiteral("127.0.0.1");
    if (positional.size() == 2)
        host = positional.first();
    else if (parser.isSet(hostOption))
        host = parser.value(hostOption);

    QTextStream out(stdout);
    for (qint64 i = 0; i < count; ++i) {
        QString saying;
        Failure failure;
        if (!fetchSaying(host, quint16(port), int(timeoutMs), &saying, &failure)) {
            const int status = fail(failure);
            // A name lookup cannot be cancelled, and the toolkit waits for
            // its thread at exit, which would undo the time limit: end now.
            if (failure.lookupStillRunning) {
                out.flush();
                std::fflush(nullptr);
                std::_Exit(status);
            }
            return status;
        }
        out << Motlet::printable(saying) << '\n';
        out.flush();
    }
    return Success;
}
