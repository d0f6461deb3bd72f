// SPDX-License-Identifier: MIT
#ifndef PROCINFO_H
#define PROCINFO_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// What the kernel shows of a running process, for tests of real processes.
namespace ProcInfo {

struct ListeningSocket
{
    QString family;     // "tcp" or "tcp6"
    QByteArray address; // as the kernel lists it, in hex
    quint16 port = 0;
};

// The TCP sockets the process listens on, in its own network namespace.
QList<ListeningSocket> listeningSockets(qint64 pid);
// The same, once the process listens, waiting for it as long as it takes a
// program to start; empty if it never does.
QList<ListeningSocket> waitForListeningSockets(qint64 pid, int timeoutMs = 10000);
// The numbers of the process's open descriptors, in ascending order.
QList<int> openDescriptors(qint64 pid);
// How many of them are sockets.
int openSocketCount(qint64 pid);
// The ids of the process's threads of this name (as the kernel keeps it:
// at most 15 characters), in ascending order.
QList<qint64> threadsNamed(qint64 pid, const QByteArray &name);
// User plus system CPU time the process has used, in milliseconds.
qint64 cpuTimeMs(qint64 pid);
// The process's resident memory, in KiB; -1 if it cannot be read.
qint64 residentKiB(qint64 pid);

// Reads the report of motlet-load: "key value" lines, and the errors line
// as "errors.KIND" keys.
QMap<QString, qint64> parseLoadReport(const QByteArray &report);

} // namespace ProcInfo

#endif // PROCINFO_H
