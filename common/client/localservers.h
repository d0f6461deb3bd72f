// SPDX-License-Identifier: MIT
#ifndef LOCALSERVERS_H
#define LOCALSERVERS_H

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
};

// Whether this system's tables can be read at all.
bool isSupported();

// The servers found under procRoot (the process file system; another root
// serves the tests), ordered by process and port.
QList<Server> find(const QString &procRoot = QStringLiteral("/proc"));

} // namespace LocalServers

#endif // LOCALSERVERS_H
