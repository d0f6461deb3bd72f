// SPDX-License-Identifier: MIT
#include "refusedport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Holds a socket bound to a loopback port until destruction. The port in address is left 0, so the
// system picks a free one and getsockname() reads it back; on failure portNumber stays 0.
RefusedPort::RefusedPort()
    : descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    if (descriptor < 0)
        return;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(descriptor, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        portNumber = ntohs(address.sin_port);
}

RefusedPort::~RefusedPort()
{
    if (descriptor >= 0)
        ::close(descriptor);
}
