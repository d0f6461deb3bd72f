// SPDX-License-Identifier: MIT
// motlet-baseline: the least a single-threaded server can do for the same
// job, as the floor to measure motlet-server against. epoll, the seven frames
// built once, and per client: accept, one write, close. It listens on
// 0.0.0.0 at a port the system picks and prints that port on stdout.
//
// With --one-segment it sends the end of stream in the frame's segment, as
// motlet-server does for a client that has sent nothing: accept, a check
// for unread data, the frame held back with MSG_MORE, shutdown, close.

#include "sayings.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <netinet/in.h>
#include <string>
#include <cstring>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    const bool oneSegment = argc > 1 && std::strcmp(argv[1], "--one-segment") == 0;
    std::string frames[sayingCount];
    for (int i = 0; i < sayingCount; ++i)
        frames[i] = expectedFrame(sayings[i]);
    srand(unsigned(time(nullptr)));

    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof(address);
    if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || listen(listener, 4096) != 0
        || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        perror("motlet-baseline");
        return 1;
    }
    printf("%u\n", unsigned(ntohs(address.sin_port)));
    fflush(stdout);

    const int epoll = epoll_create1(EPOLL_CLOEXEC);
    epoll_event event = {};
    event.events = EPOLLIN;
    epoll_ctl(epoll, EPOLL_CTL_ADD, listener, &event);
    for (;;) {
        epoll_event ready;
        if (epoll_wait(epoll, &ready, 1, -1) < 1)
            continue;
        for (;;) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EMFILE || errno == ENFILE)
                    usleep(10000);
                break;
            }
            const std::string &frame = frames[rand() % sayingCount];
            // A frame is far smaller than any socket buffer.
            int unread = 0;
            if (oneSegment && ioctl(client, FIONREAD, &unread) == 0 && unread == 0) {
                if (send(client, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_MORE) < 0)
                    perror("motlet-baseline: send");
                shutdown(client, SHUT_WR);
            } else if (send(client, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) {
                perror("motlet-baseline: send");
            }
            close(client);
        }
    }
}
