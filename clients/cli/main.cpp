// SPDX-License-Identifier: MIT
// motlet-client: fetches sayings from a Motlet server and prints them.

#include "applicationidentity.h"
#include "clientarguments.h"
#include "clientstart.h"
#include "escape.h"
#include "localservers.h"
#include "sayingfetch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// An array rather than a pointer, because main() uses sizeof on it to size and fill its copy,
// terminating NUL included.
const char programName[] = "motlet-client";

using Failure = ClientArguments::Failure;

Failure describe(const SayingFetch &fetch, SayingFetch::Failure failure, const QString &reason,
                 const QString &host, quint16 port, int timeoutMs)
{
    const QString where = QStringLiteral("%1 port %2").arg(host).arg(port);
    switch (failure) {
    case SayingFetch::HostNotFound:
        return { ClientArguments::HostNotFound, QStringLiteral("host not found: %1").arg(host) };
    case SayingFetch::LookupFailed:
        return { ClientArguments::LookupFailed,
                 QStringLiteral("cannot look up %1 for now (%2); try again later").arg(host, reason) };
    case SayingFetch::Refused:
        // The server listens on IPv4 only: over IPv6 it refuses on the
        // very port it shows.
        if (QHostAddress(host).protocol() == QAbstractSocket::IPv6Protocol) {
            const QString instead = QHostAddress(host).isLoopback()
                    ? QStringLiteral("try 127.0.0.1 %1").arg(port)
                    : QStringLiteral("give its IPv4 address");
            return { ClientArguments::ConnectFailed,
                     QStringLiteral("cannot connect to %1: %2; the Motlet Server listens on IPv4 only: %3")
                         .arg(where, reason, instead) };
        }
        Q_FALLTHROUGH();
    case SayingFetch::ConnectFailed:
        return { ClientArguments::ConnectFailed, QStringLiteral("cannot connect to %1: %2").arg(where, reason) };
    case SayingFetch::LookupTimedOut:
        return { ClientArguments::TimedOut,
                 QStringLiteral("could not look up %1 within %2 ms").arg(host).arg(timeoutMs), true };
    case SayingFetch::ConnectTimedOut:
        return { ClientArguments::TimedOut,
                 QStringLiteral("could not connect to %1 within %2 ms").arg(where).arg(timeoutMs) };
    case SayingFetch::FrameTimedOut:
        return { ClientArguments::TimedOut,
                 QStringLiteral("no complete frame from %1 within %2 ms").arg(where).arg(timeoutMs) };
    case SayingFetch::Reset:
        return { ClientArguments::MalformedFrame, QStringLiteral("incomplete frame from %1: %2").arg(where, reason) };
    case SayingFetch::OtherProtocol:
        return { ClientArguments::MalformedFrame,
                 QStringLiteral("%1 is not a Motlet Server: it answered with text, \"%2\" (malformed frame: %3)")
                     .arg(where, Motlet::printable(fetch.replyText()), reason) };
    case SayingFetch::ClosedEarly:
    case SayingFetch::Malformed:
        break;
    }
    return { ClientArguments::MalformedFrame, QStringLiteral("malformed frame: ") + reason };
}

// Fetches one saying over one connection; the loop runs until it ends.
bool fetchSaying(const QString &host, quint16 port, int timeoutMs, QString *saying, Failure *failure)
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
                         *failure = describe(fetch, what, reason, host, port, timeoutMs);
                         loop.quit();
                     });
    fetch.start(host, port, timeoutMs);
    loop.exec();
    return ok;
}

// Writes everything or says why not: output that is lost (a full disk, a
// closed pipe or descriptor) must not end as success.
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
    if (!LocalServers::isSupported())
        return { ClientArguments::BadArguments,
                 QStringLiteral("give the PORT the server's window shows; this system does not show which "
                                "programs listen on which port") };
    const QList<LocalServers::Server> servers = LocalServers::find();
    if (servers.isEmpty())
        return { ClientArguments::ConnectFailed,
                 QStringLiteral("no motlet-server of yours is running here; start it, or give the HOST and "
                                "PORT of one") };
    if (servers.size() > 1) {
        QStringList ports;
        for (const LocalServers::Server &server : servers)
            ports << QStringLiteral("%1 (process %2)").arg(server.port).arg(server.pid);
        return { ClientArguments::BadArguments,
                 QStringLiteral("motlet-server runs here more than once, on ports %1; give the PORT of one")
                     .arg(ports.join(QLatin1String(", "))) };
    }
    *port = servers.first().port;
    return {};
}

int fail(const Failure &failure)
{
    std::fprintf(stderr, "%s: %s\n", programName, failure.message.toLocal8Bit().constData());
    return int(failure.status);
}

} // namespace

int main(int argc, char *argv[])
{
    ClientStart::keepStandardDescriptors();
    // A reader that goes away (head, a closed pipe) is output lost, told
    // with status 8 like a full disk, not a death by signal.
    std::signal(SIGPIPE, SIG_IGN);
    ClientStart::useCommandName(argc, argv, programName);
    Motlet::setApplicationIdentity(programName);
    QCoreApplication app(argc, argv);

    ClientArguments arguments;
    if (!arguments.parse(app.arguments()))
        return fail(arguments.failure());
    // process() shows what was asked for and ends the program.
    if (arguments.asksForBuiltIn())
        arguments.parser().process(app);

    int port = arguments.port();
    if (port < 0) {
        const Failure notFound = findLocalPort(&port);
        if (notFound.status != ClientArguments::Success)
            return fail(notFound);
    }
    for (qint64 i = 0; i < arguments.count(); ++i) {
        QString saying;
        Failure failure;
        if (!fetchSaying(arguments.host(), quint16(port), arguments.timeoutMs(), &saying, &failure)) {
            const int status = fail(failure);
            // A name lookup cannot be cancelled, and the toolkit waits for
            // its thread at exit, which would undo the time limit: end now.
            if (failure.lookupStillRunning) {
                std::fflush(nullptr);
                std::_Exit(status);
            }
            return status;
        }
        QString error;
        if (!writeOut(Motlet::printable(saying).toLocal8Bit() + '\n', &error))
            return fail({ ClientArguments::OutputLost, error });
    }
    return ClientArguments::Success;
}
