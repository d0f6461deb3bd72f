// SPDX-License-Identifier: MIT
#include "acceptfailure.h"

#include <cerrno>

AcceptFailure::Kind AcceptFailure::classify(int error)
{
    switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        return Kind::NoneWaiting;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return Kind::OutOfResources;
    // An interrupted call, a client that left while waiting, and the
    // network errors of a single connection that Linux passes on from
    // accept(): its manual says to treat them like EAGAIN and try again.
    // EPERM is a firewall's refusal of this one client.
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
#ifdef ENONET
    case ENONET:
#endif
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
    case EPERM:
        return Kind::NextClient;
    default:
        // EBADF, EINVAL, ENOTSOCK: retrying can only fail again.
        return Kind::Fatal;
    }
}
