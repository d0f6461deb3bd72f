// SPDX-License-Identifier: MIT
#include "descriptorprobe.h"

#include <QVarLengthArray>
#include <QtGlobal>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A new descriptor at the lowest free number, or -1 when none is free. Any
// open descriptor can be duplicated; 0 may be closed, so a few are tried.
int duplicateAny()
{
    for (int fd = 0; fd < 3; ++fd) {
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0 || errno == EMFILE)
            return copy;
    }
    // The standard three are closed: a new descriptor takes the lowest
    // free number all the same.
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

int asInt(rlim_t value)
{
    return value == RLIM_INFINITY || value > rlim_t(INT_MAX) ? INT_MAX : int(value);
}

} // namespace

int DescriptorProbe::currentLimit()
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return INT_MAX;
    return asInt(limit.rlim_cur);
}

int DescriptorProbe::raiseLimit()
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return INT_MAX;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        // A hard limit of "unlimited" is refused (the kernel caps the
        // number at its own maximum): the soft one then stays.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return asInt(limit.rlim_cur);
}

int DescriptorProbe::lowestFree()
{
    const int probe = duplicateAny();
    if (probe >= 0)
        ::close(probe);
    return probe;
}

int DescriptorProbe::countFree(int atMost)
{
    // Numbers above the lowest free one may be taken too (by descriptors
    // the program inherited, say): only taking them tells how many are free.
    QVarLengthArray<int, 64> taken;
    while (taken.size() < atMost) {
        const int fd = duplicateAny();
        if (fd < 0)
            break;
        taken.append(fd);
    }
    for (int fd : std::as_const(taken))
        ::close(fd);
    return int(taken.size());
}
