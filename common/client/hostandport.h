// SPDX-License-Identifier: MIT
#ifndef HOSTANDPORT_H
#define HOSTANDPORT_H

#include <QString>

// Hosts and ports as people type or paste them, taken alike by both
// clients.
namespace Motlet {

// A host as given: an IPv6 literal may come in brackets, as in a URL.
QString withoutBrackets(const QString &host);

// HOST:PORT, as curl and browsers write it, with an IPv6 literal in
// brackets ([::1]:PORT). An IPv6 literal alone has colons of its own and no
// brackets: it is not split. The port is not checked.
bool splitHostAndPort(const QString &text, QString *host, QString *port);

// Whether text can name a host: an IPv4 or IPv6 address (with or without
// brackets, with a scope of letters and digits), or a name of letters,
// digits, hyphens, underscores and dots, 253 characters at most. Spaces,
// slashes, quotes and the like are never part of one.
bool isHostLike(const QString &text);

// Whether text is made of decimal digits alone, as a port is.
bool isAllDigits(const QString &text);

} // namespace Motlet

#endif // HOSTANDPORT_H
