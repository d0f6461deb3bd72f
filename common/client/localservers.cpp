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

#ifdef Q_OS_LINUX
// The inodes of the user's listening TCP sockets in one table, with their
// ports. Each line after the heading reads "sl local rem st ... uid
// timeout inode ...", the local address as hex "ADDRESS:PORT".
void readListeningSockets(const QString &path, uint uid, QHash<quint64, quint16> *ports)
{
    QFile table(path);
    if (!table.open(QIODevice::ReadOnly))
        return;
    table.readLine();
    constexpr char listenState[] = "0A";
    while (!table.atEnd()) {
        // The columns are padded with varying runs of spaces; simplified() makes each run one
        // space, so the field indexes hold. Ten fields are needed because index 9 is read below.
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 10 || fields.at(3) != listenState)
            continue;
        bool uidOk = false;
        bool inodeOk = false;
        // toUInt() gives 0 for text that is no number, which would equal the uid of root, so uidOk
        // must be checked as well.
        if (fields.at(7).toUInt(&uidOk) != uid || !uidOk)
            continue;
        const quint64 inode = fields.at(9).toULongLong(&inodeOk);
        const QByteArray &local = fields.at(1);
        const int colon = local.lastIndexOf(':');
        bool portOk = false;
        // The port is in hex: "0100007F:1F90" gives 0x1F90, which is 8080.
        const uint port = local.mid(colon + 1).toUInt(&portOk, 16);
        // Inode 0 never becomes a key, so a lookup with the 0 of a failed conversion finds
        // nothing.
        if (inodeOk && inode != 0 && colon > 0 && portOk && port > 0 && port <= 0xffff)
            ports->insert(inode, quint16(port));
    }
}
#endif

} // namespace

bool isSupported()
{
#ifdef Q_OS_LINUX
    return true;
#else
    return false;
#endif
}

QList<Server> find(const QString &procRoot)
{
    QList<Server> servers;
#ifdef Q_OS_LINUX
    const uint uid = uint(::getuid());
    QHash<quint64, quint16> ports;
    // Both tables fill one hash, keyed by inode; one that cannot be opened just adds nothing.
    readListeningSockets(procRoot + QStringLiteral("/net/tcp"), uid, &ports);
    readListeningSockets(procRoot + QStringLiteral("/net/tcp6"), uid, &ports);
    // With no listening socket no process can match, so the walk through the process directories
    // is spared.
    if (ports.isEmpty())
        return servers;

    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const QString socketPrefix = QStringLiteral("socket:[");
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        const QString processDir = procRoot + QLatin1Char('/') + entry;
        if (!isPid || QFileInfo(processDir).ownerId() != uid)
            continue;
        QFile comm(processDir + QStringLiteral("/comm"));
        // The kernel ends the name with a newline, which trimmed() takes off before the
        // comparison.
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != serverCommand)
            continue;
        const QString fdDir = processDir + QStringLiteral("/fd");
        QList<quint16> found;
        // A socket's descriptor is a link to "socket:[INODE]", a name that
        // is no path: it is read as the system gives it.
        const QStringList fds = QDir(fdDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &fd : fds) {
            char link[64];
            // readlink() adds no terminating null and cuts a long target without an error, so a
            // result that fills all 64 bytes counts as cut and is skipped.
            const ssize_t length = ::readlink(QFile::encodeName(fdDir + QLatin1Char('/') + fd).constData(),
                                              link, sizeof(link));
            if (length <= 0 || size_t(length) >= sizeof(link))
                continue;
            const QString name = QString::fromLatin1(link, int(length));
            if (!name.startsWith(socketPrefix) || !name.endsWith(QLatin1Char(']')))
                continue;
            bool inodeOk = false;
            // For "socket:[12345]", 14 characters less the prefix of 8 and the bracket leave the 5
            // digits.
            const quint64 inode = name.mid(socketPrefix.size(), name.size() - socketPrefix.size() - 1)
                                      .toULongLong(&inodeOk);
            const auto port = ports.constFind(inode);
            // A process may hold one port through several descriptors, or over both IPv4 and IPv6;
            // it is listed once.
            if (inodeOk && port != ports.constEnd() && !found.contains(*port))
                found << *port;
        }
        std::sort(found.begin(), found.end());
        for (quint16 port : std::as_const(found))
            servers << Server{ port, pid };
    }
    // The directory names came sorted as text, with "10" before "9"; this compares the process ids
    // as numbers.
    std::sort(servers.begin(), servers.end(), [](const Server &a, const Server &b) {
        return a.pid != b.pid ? a.pid < b.pid : a.port < b.port;
    });
#else
    Q_UNUSED(procRoot);
#endif
    return servers;
}

} // namespace LocalServers
