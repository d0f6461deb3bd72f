// SPDX-License-Identifier: MIT
#include "descriptorbudget.h"

#include <QVarLengthArray>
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
#ifdef Q_OS_UNIX
    // Numbers above the lowest free one may be taken too (by descriptors
    // the program inherited, say): only taking them tells how many are free.
    QVarLengthArray<int, 8> taken;
    while (taken.size() < count) {
        const int fd = duplicateAny();
        if (fd < 0)
            break;
        taken.append(fd);
    }
    const bool enough = taken.size() == count;
    for (int fd : std::as_const(taken))
        ::close(fd);
    return enough;
#else
    Q_UNUSED(count);
    return true;
#endif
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
    const int probe = duplicateAny();
    if (probe >= 0)
        ::close(probe);
    return probe;
#else
    return 0;
#endif
}

// A new descriptor at the lowest free number, or -1 when none is free. Any
// open descriptor can be duplicated; 0 may be closed, so a few are tried.
int DescriptorBudget::duplicateAny()
{
#ifdef Q_OS_UNIX
    for (int fd = 0; fd < 3; ++fd) {
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0 || errno == EMFILE)
            return copy;
    }
    // The standard three are closed: a new descriptor takes the lowest
    // free number all the same.
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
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
