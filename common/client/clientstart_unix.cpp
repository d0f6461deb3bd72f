// SPDX-License-Identifier: MIT
#include "clientstart.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace ClientStart {

void keepStandardDescriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() takes the lowest free number: this one.
        const int opened = ::open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd)
            ::close(opened);
    }
}

} // namespace ClientStart
