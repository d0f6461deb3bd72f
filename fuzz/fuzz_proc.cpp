// SPDX-License-Identifier: MIT
// The readers of the system's socket tables, descriptor links and stat
// files, on any text: the input up to its first NUL is a table (and a stat
// file), the rest a link.

#include "localservers.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const int split = int(bytes.indexOf('\0'));
    const QByteArray table = split < 0 ? bytes : bytes.left(split);
    const QByteArray link = split < 0 ? QByteArray() : bytes.mid(split + 1);
    for (const uint uid : { 0u, 1000u }) {
        const QHash<quint64, quint16> ports = LocalServers::listeningSockets(table, uid);
        for (auto socket = ports.cbegin(); socket != ports.cend(); ++socket) {
            if (socket.key() == 0 || socket.value() == 0)
                std::abort();
        }
    }
    if (LocalServers::startTicks(table) < -1 || LocalServers::bootTime(table) < -1)
        std::abort();
    const quint64 inode = LocalServers::socketInode(link);
    if (inode != 0 && (!link.startsWith("socket:[") || !link.endsWith(']')))
        std::abort();
    return 0;
}
