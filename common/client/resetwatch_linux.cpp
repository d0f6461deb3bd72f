// SPDX-License-Identifier: MIT
#include "resetwatch.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

ResetWatch::~ResetWatch()
{
    release();
}

void ResetWatch::watch(qintptr descriptor)
{
    release();
    // Without a descriptor to spare, the connection is read all the same.
    duplicate = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
}

bool ResetWatch::wasReset() const
{
    // A reset takes the connection straight to CLOSE; the peer's end of
    // the stream leaves it in CLOSE_WAIT until this side closes.
    tcp_info info = {};
    socklen_t length = sizeof(info);
    return duplicate >= 0 && ::getsockopt(duplicate, IPPROTO_TCP, TCP_INFO, &info, &length) == 0
            && info.tcpi_state == TCP_CLOSE;
}

void ResetWatch::release()
{
    if (duplicate >= 0)
        ::close(duplicate);
    duplicate = -1;
}
