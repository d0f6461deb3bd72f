// SPDX-License-Identifier: MIT
#include "descriptorbudget.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef Q_OS_UNIX
#  include <fcntl.h>
#  include <sys/resource.h>
#  include <unistd.h>
#endif

int DescriptorBudget::reserve(int limit) const
{
    // One descriptor for a client comes first; the window gets what is
    // left, up to what it may want at once.
    return std::clamp(limit - held - 1, 0, wantedReserve);
}

bool DescriptorBudget::allows(int count)
{
    const int lowest = lowestFree();
    return lowest >= 0 && qint64(lowest) + count <= currentLimit();
}

int DescriptorBudget::currentLimit()
{
#ifdef Q_OS_UNIX
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
        || limit.rlim_cur > rlim_t(INT_MAX)) {
        return INT_MAX;
    }
    return int(limit.rlim_cur);
#else
    return INT_MAX;
#endif
}

int DescriptorBudget::lowestFree()
{
#ifdef Q_OS_UNIX
    // Any open descriptor can be duplicated; 0 may be closed, so try the
    // probe's own kind of call on a few.
    for (int fd = 0; fd < 3; ++fd) {
        const int probe = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (probe >= 0) {
            ::close(probe);
            return probe;
        }
        if (errno == EMFILE)
            return -1;
    }
    return 0;
#else
    return 0;
#endif
}

DescriptorBudget::Failure DescriptorBudget::classify(int error)
{
    switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        return Failure::NoneWaiting;
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
        return Failure::OutOfResources;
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
        return Failure::NextClient;
    default:
        // EBADF, EINVAL, ENOTSOCK: retrying can only fail again.
        return Failure::Fatal;
    }
}
