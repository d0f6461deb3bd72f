// SPDX-License-Identifier: MIT
#include "hostandport.h"

#include <QHostAddress>

namespace Motlet {

// Only a matching outer pair is removed, so a lone bracket stays and "[]" becomes empty.
QString withoutBrackets(const QString &host)
{
    if (host.size() >= 2 && host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        return host.mid(1, host.size() - 2);
    return host;
}

// On false, host and port are left untouched. On true either may be empty: ":80" gives an empty
// host, "name:" an empty port.
bool splitHostAndPort(const QString &text, QString *host, QString *port)
{
    const int colon = int(text.lastIndexOf(QLatin1Char(':')));
    if (colon < 0)
        return false;
    const bool bracketed = text.startsWith(QLatin1Char('['));
    // In "[::1]:80" the last colon follows the closing bracket, so it separates the port; in
    // "[::1]" it lies inside the brackets. Without brackets the colon must be the only one, which
    // leaves "::1" unsplit.
    if (bracketed ? colon == 0 || text.at(colon - 1) != QLatin1Char(']')
                  : text.indexOf(QLatin1Char(':')) != colon)
        return false;
    *host = withoutBrackets(text.left(colon));
    *port = text.mid(colon + 1);
    return true;
}

bool isHostLike(const QString &text)
{
    // The 2 leaves room for the brackets; a plain name is held to 253 at the end.
    if (text.isEmpty() || text.size() > 253 + 2)
        return false;
    // Addresses add colons, brackets and a scope after %; the address
    // parser would take spaces around one, and any text as its scope.
    bool nameOnly = true;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.'))
            continue;
        if (c != QLatin1Char(':') && c != QLatin1Char('[') && c != QLatin1Char(']') && c != QLatin1Char('%'))
            return false;
        nameOnly = false;
    }
    // One colon, bracket or percent sign rules out a name, so the whole text must then parse as an
    // address.
    if (!nameOnly)
        return QHostAddress().setAddress(withoutBrackets(text));
    return text.size() <= 253;
}

// Empty text is refused, and so are the digits of other scripts, which QChar::isDigit() would
// accept.
bool isAllDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace Motlet
