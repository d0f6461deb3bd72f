// SPDX-License-Identifier: MIT
#ifndef SOCKETPORT_H
#define SOCKETPORT_H

#include <QtGlobal>

#ifdef Q_OS_WIN
#  include <winsock2.h>
#  include <ws2tcpip.h>
#else
#  include <netinet/in.h>
#  include <sys/socket.h>
#endif

// The port of an address the system names, as both listeners read it for
// their own socket and for a client's peer; 0 for a family with no port.
inline quint16 portOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port);
    return 0;
}

#endif // SOCKETPORT_H
