// SPDX-License-Identifier: MIT
#include "takenports.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// takeEveryPort() enters a new network namespace, narrows its automatic port range to two ports
// and listens on both. writeFile() makes the kernel settings, each in a single write, and counts a
// short write as failure.
bool writeFile(const char *path, const char *text)
{
    const int fd = ::open(path, O_WRONLY);
    const bool ok = fd >= 0 && ::write(fd, text, strlen(text)) == ssize_t(strlen(text));
    if (fd >= 0)
        ::close(fd);
    return ok;
}

} // namespace

void takeEveryPort()
{
    // The ids are read before unshare(), because in a new user namespace they show as the overflow
    // id until mapped.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (uid != 0) {
        // Without root, a user namespace of its own lets the child make
        // the network one and write its port range.
        char map[64];
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            _exit(97);
        // The kernel lets an unprivileged process write gid_map only after setgroups is denied.
        writeFile("/proc/self/setgroups", "deny");
        // For uid 1000 this gives "0 1000 1": one id, root inside and 1000 outside.
        snprintf(map, sizeof(map), "0 %u 1", unsigned(uid));
        writeFile("/proc/self/uid_map", map);
        snprintf(map, sizeof(map), "0 %u 1", unsigned(gid));
        writeFile("/proc/self/gid_map", map);
    } else if (unshare(CLONE_NEWNET) != 0) {
        _exit(97);
    }
    if (!writeFile("/proc/sys/net/ipv4/ip_local_port_range", "40000 40001"))
        _exit(98);
    for (int port : { 40000, 40001 }) {
        // Left open and without close-on-exec, so the listeners outlive exec and keep the ports
        // taken.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::listen(fd, 1) != 0)
            _exit(99);
    }
}
