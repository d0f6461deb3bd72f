// SPDX-License-Identifier: MIT
#ifndef LOCALSERVERS_H
#define LOCALSERVERS_H

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// Finds the ports that the user's own motlet-server processes listen on,
// on this machine, from the system's tables of sockets and processes (as
// `ss -ltnp` does): the listening TCP sockets of the user in net/tcp and
// net/tcp6, matched to the processes that hold them through their
// descriptors. Only Linux has these tables; elsewhere nothing is found
// and isSupported() says why.
namespace LocalServers {

struct Server
{
    quint16 port = 0;
    qint64 pid = 0;
    // When the process started, where the system tells (else invalid).
    QDateTime started;
};

// Whether this system's tables can be read at all.
bool isSupported();

// The servers found under procRoot (the process file system; another root
// serves the tests), ordered by process and port.
QList<Server> find(const QString &procRoot = QStringLiteral("/proc"));

// The readers of the tables' text, for find() and the fuzz target: the
// inodes of uid's listening sockets in a table of net/tcp's form, with
// their ports; and the inode a descriptor's link names, or 0 if it names
// no socket.
QHash<quint64, quint16> listeningSockets(const QByteArray &table, uint uid);
quint64 socketInode(const QByteArray &link);
// A process's start in clock ticks after boot, from the text of its stat
// file; and the boot time in seconds since the epoch, from the system's
// stat file; -1 where the text does not tell.
qint64 startTicks(const QByteArray &processStat);
qint64 bootTime(const QByteArray &systemStat);

} // namespace LocalServers

#endif // LOCALSERVERS_H
