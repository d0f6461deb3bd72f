// SPDX-License-Identifier: MIT
#include "clientarguments.h"

#include "decimal.h"
#include "hostandport.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <limits>

namespace {

const char programName[] = "motlet-client";
constexpr qint64 maxNumber = std::numeric_limits<int>::max();

// A time in milliseconds, as a plain number, or with the unit ms or s
// (people write seconds as often as milliseconds), from 1 ms to max; or -1.
qint64 parseTimeout(const QString &text, qint64 max)
{
    qint64 scale = 1;
    QString digits = text;
    if (text.endsWith(QLatin1String("ms"))) {
        digits.chop(2);
    } else if (text.endsWith(QLatin1Char('s'))) {
        digits.chop(1);
        scale = 1000;
    }
    const qint64 value = Motlet::parseDecimal(digits, 1, max / scale);
    return value < 0 ? -1 : value * scale;
}

} // namespace

ClientArguments::ClientArguments()
    : hostOption(QStringLiteral("host"),
                 QStringLiteral("Server name or address (default 127.0.0.1); the same as HOST."),
                 QStringLiteral("HOST"))
    , timeoutOption(QStringLiteral("timeout"),
                    QStringLiteral("Time limit for each saying, from the name lookup to the whole frame: "
                                   "milliseconds, or with a unit, as in 5s or 500ms (default 5000)."),
                    QStringLiteral("TIME"), QStringLiteral("5000"))
    , countOption(QStringLiteral("count"),
                  QStringLiteral("Number of sayings to fetch, one connection each (default 1)."),
                  QStringLiteral("N"), QStringLiteral("1"))
{
    commandLine.setApplicationDescription(
        QStringLiteral("Fetches sayings from a Motlet server and prints one per line. Without a PORT, "
                       "it asks the motlet-server that you run on this machine."));
    commandLine.addHelpOption();
    commandLine.addVersionOption();
    commandLine.addOption(hostOption);
    commandLine.addOption(timeoutOption);
    commandLine.addOption(countOption);
    commandLine.addPositionalArgument(QStringLiteral("HOST"),
                                      QStringLiteral("Server name or address, an IPv6 address with or "
                                                     "without brackets (optional)."),
                                      QStringLiteral("[HOST]"));
    commandLine.addPositionalArgument(QStringLiteral("PORT"),
                                      QStringLiteral("The port the server shows; also as HOST:PORT. Without "
                                                     "it, the port of your motlet-server here."),
                                      QStringLiteral("[PORT]"));
}

bool ClientArguments::fail(ExitStatus status, const QString &message)
{
    error = { status, message };
    return false;
}

bool ClientArguments::asksForBuiltIn() const
{
    return commandLine.isSet(QStringLiteral("help")) || commandLine.isSet(QStringLiteral("help-all"))
            || commandLine.isSet(QStringLiteral("version"));
}

bool ClientArguments::parse(const QStringList &arguments)
{
    const QString portRule = QStringLiteral("port must be a number from 1 to 65535, not \"%1\"");
    if (!commandLine.parse(arguments)) {
        // A negative port reads as a cluster of options named by digits.
        const QStringList unknown = commandLine.unknownOptionNames();
        static const QRegularExpression negativeNumber(QStringLiteral("^-[0-9]+$"));
        for (const QString &argument : commandLine.positionalArguments() + arguments.mid(1)) {
            if (!negativeNumber.match(argument).hasMatch())
                continue;
            bool allUnknown = true;
            for (const QChar digit : argument.mid(1))
                allUnknown = allUnknown && unknown.contains(QString(digit));
            if (allUnknown)
                return fail(BadArguments, portRule.arg(argument));
        }
        return fail(BadArguments, commandLine.errorText()
                                      + QStringLiteral(" Run %1 --help for the options.").arg(QLatin1String(programName)));
    }
    if (asksForBuiltIn())
        return true;

    const QString expected = QStringLiteral("expected [HOST] PORT; see --help");
    const QString hostTwice = QStringLiteral("give the host once, as HOST or with --host");
    // Every option once, as the host is: which of two a user meant is not
    // for the client to guess.
    if (commandLine.values(hostOption).size() > 1)
        return fail(BadArguments, hostTwice);
    for (const QCommandLineOption *option : { &timeoutOption, &countOption }) {
        if (commandLine.values(*option).size() > 1)
            return fail(BadArguments, QStringLiteral("give --%1 once").arg(option->names().first()));
    }
    const QStringList positional = commandLine.positionalArguments();
    if (positional.size() > 2)
        return fail(BadArguments, expected);
    QString portText;
    hostWasGiven = commandLine.isSet(hostOption);
    if (hostWasGiven)
        hostText = Motlet::withoutBrackets(commandLine.value(hostOption));
    if (positional.size() == 2) {
        if (hostWasGiven)
            return fail(BadArguments, hostTwice);
        hostText = Motlet::withoutBrackets(positional.first());
        hostWasGiven = true;
        portText = positional.last();
    } else if (positional.size() == 1) {
        QString splitHost;
        if (Motlet::splitHostAndPort(positional.first(), &splitHost, &portText)) {
            if (hostWasGiven)
                return fail(BadArguments, hostTwice);
            hostText = splitHost;
            hostWasGiven = true;
        } else if (QHostAddress(Motlet::withoutBrackets(positional.first())).protocol()
                   == QAbstractSocket::IPv6Protocol) {
            return fail(BadArguments, QStringLiteral("give the port after the address: %1 %2 PORT")
                                          .arg(QLatin1String(programName), positional.first()));
        } else {
            portText = positional.first();
        }
    }
    if (hostWasGiven && hostText.trimmed().isEmpty())
        return fail(BadArguments, QStringLiteral("the host is empty; give a name or an address, or "
                                                 "leave it out for 127.0.0.1"));
    // The system reads digits alone as an IPv4 address (45975 is
    // 0.0.179.151), which is never what was meant: most likely the port
    // came twice.
    if (hostWasGiven && Motlet::isAllDigits(hostText))
        return fail(BadArguments, QStringLiteral("the host \"%1\" is a number; give the port alone (%2 %1), "
                                                 "or the host as a name or a dotted address")
                                      .arg(hostText, QLatin1String(programName)));
    const qint64 timeout = parseTimeout(commandLine.value(timeoutOption), maxNumber);
    if (timeout < 0)
        return fail(BadArguments, QStringLiteral("--timeout must be from 1 to %1 milliseconds, as a "
                                                 "plain number, or with a unit, as in 5s or 500ms")
                                      .arg(maxNumber));
    timeLimit = int(timeout);
    sayingCount = Motlet::parseDecimal(commandLine.value(countOption), 1, maxNumber);
    if (sayingCount < 0)
        return fail(BadArguments, QStringLiteral("--count must be a number from 1 to %1").arg(maxNumber));
    if (!portText.isNull()) {
        portNumber = Motlet::parsePort(portText);
        if (portNumber < 0)
            return fail(BadArguments, portRule.arg(portText));
    } else if (hostWasGiven) {
        return fail(BadArguments, expected);
    }
    return true;
}
