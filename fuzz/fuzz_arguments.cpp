// SPDX-License-Identifier: MIT
// The command line and HOST:PORT as people type and paste them: arguments
// are the input's parts between NUL bytes. What is taken keeps to the
// rules the manual states; what is refused is a usage error with a message.

#include "clientarguments.h"
#include "hostandport.h"

#include <QHostAddress>

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkHostAndPort(const QString &text)
{
    QString host;
    QString port;
    if (Motlet::splitHostAndPort(text, &host, &port)) {
        // Nothing is lost or made up: the parts make the text again.
        const QString joined = text.startsWith(QLatin1Char('['))
                ? QLatin1Char('[') + host + QStringLiteral("]:") + port
                : host + QLatin1Char(':') + port;
        check(joined == text);
        check(!port.contains(QLatin1Char(':')));
    }
    if (Motlet::isHostLike(text)) {
        for (const QChar c : text)
            check(!c.isSpace() && c != QLatin1Char('/') && c != QLatin1Char('"'));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QStringList arguments = input.split(QChar(0));
    for (const QString &argument : std::as_const(arguments))
        checkHostAndPort(argument);
    arguments.prepend(QStringLiteral("motlet-client"));
    ClientArguments parsed;
    if (!parsed.parse(arguments)) {
        check(parsed.failure().status == ClientArguments::BadArguments);
        check(!parsed.failure().message.isEmpty());
        return 0;
    }
    if (parsed.asksForBuiltIn())
        return 0;
    check(parsed.count() >= 1 && parsed.count() <= std::numeric_limits<int>::max());
    check(parsed.timeoutMs() >= 1);
    check(!parsed.host().trimmed().isEmpty());
    check(!Motlet::isAllDigits(parsed.host()));
    if (parsed.port() == -1)
        check(!parsed.hostGiven());
    else
        check(parsed.port() >= 1 && parsed.port() <= 65535);
    return 0;
}
