// SPDX-License-Identifier: MIT
#include "localservers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace LocalServers {

namespace {

// The name the kernel gives the server's processes (at most 15 bytes).
const QByteArray serverCommand = "motlet-server";

// The socket tables' state of a listening socket.
constexpr char listenState[] = "0A";

} // namespace

// Maps a socket's inode to its port; lines that do not parse are skipped. A local address of
// "0100007F:1F90" gives port 0x1F90, 8080.
QHash<quint64, quint16> listeningSockets(const QByteArray &table, uint uid)
{
    // Each line after the heading reads "sl local rem st ... uid timeout
    // inode ...", the local address as hex "ADDRESS:PORT".
    QHash<quint64, quint16> ports;
    const QList<QByteArray> lines = table.split('\n');
    for (int i = 1; i < int(lines.size()); ++i) {
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() < 10 || fields.at(3) != listenState)
            continue;
        bool uidOk = false;
        bool inodeOk = false;
        // A failed conversion yields 0, which would pass for root's uid, so uidOk is needed as
        // well.
        if (fields.at(7).toUInt(&uidOk) != uid || !uidOk)
            continue;
        const quint64 inode = fields.at(9).toULongLong(&inodeOk);
        const QByteArray &local = fields.at(1);
        const int colon = int(local.lastIndexOf(':'));
        bool portOk = false;
        const uint port = local.mid(colon + 1).toUInt(&portOk, 16);
        // Inode 0 is kept out because socketInode() returns 0 for a link that is no socket: as a
        // key it would match every such descriptor.
        if (inodeOk && inode != 0 && colon > 0 && portOk && port > 0 && port <= 0xffff)
            ports.insert(inode, quint16(port));
    }
    return ports;
}

// "socket:[12345]" gives 12345; a path or a pipe's link gives 0.
quint64 socketInode(const QByteArray &link)
{
    // "socket:[INODE]", a name that is no path.
    const QByteArray prefix = "socket:[";
    if (!link.startsWith(prefix) || !link.endsWith(']'))
        return 0;
    bool ok = false;
    const quint64 inode = link.mid(prefix.size(), link.size() - prefix.size() - 1).toULongLong(&ok);
    return ok ? inode : 0;
}

qint64 startTicks(const QByteArray &processStat)
{
    // "PID (COMMAND) STATE PPID ...": the command may hold spaces and
    // parentheses, so the fields are counted after the last ')'. The start
    // is the 22nd field, the 20th after the command.
    const int end = int(processStat.lastIndexOf(')'));
    if (end < 0)
        return -1;
    const QList<QByteArray> fields = processStat.mid(end + 1).simplified().split(' ');
    if (fields.size() < 20)
        return -1;
    bool ok = false;
    // The state, field 3, has index 0 here, so field 22 has index 19.
    const qint64 ticks = fields.at(19).toLongLong(&ok);
    return ok && ticks >= 0 ? ticks : -1;
}

// The first line that starts with "btime " decides, even if its number is bad.
qint64 bootTime(const QByteArray &systemStat)
{
    for (const QByteArray &line : systemStat.split('\n')) {
        if (!line.startsWith("btime "))
            continue;
        bool ok = false;
        const qint64 seconds = line.mid(6).trimmed().toLongLong(&ok);
        return ok && seconds >= 0 ? seconds : -1;
    }
    return -1;
}

bool isSupported()
{
#ifdef Q_OS_LINUX
    return true;
#else
    return false;
#endif
}

// Collects the user's listening sockets by inode, then walks the user's processes of the server's
// name and looks up each descriptor's inode among them. Whatever cannot be read is passed over, so
// a process that ends during the walk does no more than drop out or lack its start time.
QList<Server> find(const QString &procRoot)
{
    QList<Server> servers;
#ifdef Q_OS_LINUX
    const uint uid = uint(::getuid());
    QHash<quint64, quint16> ports;
    for (const QString &table : { QStringLiteral("/net/tcp"), QStringLiteral("/net/tcp6") }) {
        QFile file(procRoot + table);
        // One table may be missing, for example without IPv6; the other is still used.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QHash<quint64, quint16> found = listeningSockets(file.readAll(), uid);
        for (auto socket = found.cbegin(); socket != found.cend(); ++socket)
            ports.insert(socket.key(), socket.value());
    }
    // With no listening socket there is nothing to match, which saves the walk through the
    // processes.
    if (ports.isEmpty())
        return servers;

    QFile systemStat(procRoot + QStringLiteral("/stat"));
    const qint64 booted = systemStat.open(QIODevice::ReadOnly) ? bootTime(systemStat.readAll()) : -1;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        const QString processDir = procRoot + QLatin1Char('/') + entry;
        // Entries that are not numbers are no processes. Other users' processes are passed over
        // before their files are opened.
        if (!isPid || QFileInfo(processDir).ownerId() != uid)
            continue;
        QFile comm(processDir + QStringLiteral("/comm"));
        // The kernel ends the name with a newline, hence the trimming.
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != serverCommand)
            continue;
        const QString fdDir = processDir + QStringLiteral("/fd");
        QList<quint16> found;
        // A socket's descriptor is a link to a name that is no path: it is
        // read as the system gives it.
        const QStringList fds = QDir(fdDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : fds) {
            char link[64];
            const ssize_t length = ::readlink(QFile::encodeName(fdDir + QLatin1Char('/') + fd).constData(),
                                              link, sizeof(link));
            // readlink() adds no terminating null and cuts silently, so a result that fills the
            // buffer may be incomplete and is dropped.
            if (length <= 0 || size_t(length) >= sizeof(link))
                continue;
            const auto port = ports.constFind(socketInode(QByteArray(link, int(length))));
            // A server listening on one port over both IPv4 and IPv6 holds two sockets; the port
            // is listed once for the process.
            if (port != ports.constEnd() && !found.contains(*port))
                found << *port;
        }
        std::sort(found.begin(), found.end());
        QDateTime started;
        QFile stat(processDir + QStringLiteral("/stat"));
        const qint64 ticks = stat.open(QIODevice::ReadOnly) ? startTicks(stat.readAll()) : -1;
        // With a boot time of 1000 s and 250 ticks at 100 a second, the start is 1000000 + 2500 =
        // 1002500 ms. If any part is unknown, started stays invalid and the server is still
        // listed.
        if (booted >= 0 && ticks >= 0 && ticksPerSecond > 0)
            started = QDateTime::fromMSecsSinceEpoch(booted * 1000 + ticks * 1000 / ticksPerSecond);
        for (quint16 port : std::as_const(found))
            servers << Server{ port, pid, started };
    }
    // Directory entries are sorted as text, where "10" comes before "9", so the order by process
    // number is made here.
    std::sort(servers.begin(), servers.end(), [](const Server &a, const Server &b) {
        return a.pid != b.pid ? a.pid < b.pid : a.port < b.port;
    });
#else
    Q_UNUSED(procRoot);
#endif
    return servers;
}

} // namespace LocalServers
