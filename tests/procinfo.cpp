// SPDX-License-Identifier: MIT
#include "procinfo.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

#include <algorithm>

#include <unistd.h>

namespace ProcInfo {

// The process readers below build their paths here. entry may end in a slash, as "net/" does when
// listeningSockets() appends the table's name.
static QString procPath(qint64 pid, const char *entry)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

QList<ListeningSocket> waitForListeningSockets(qint64 pid, int timeoutMs)
{
    QList<ListeningSocket> sockets;
    (void)QTest::qWaitFor([&] { return !(sockets = listeningSockets(pid)).isEmpty(); }, timeoutMs);
    return sockets;
}

QList<int> openDescriptors(qint64 pid)
{
    QList<int> result;
    // QDir::System keeps the entries that lead to sockets and pipes, which are neither plain files
    // nor directories. If the directory cannot be read, the list is empty.
    const QStringList names = QDir(procPath(pid, "fd"))
                                  .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        result.append(name.toInt());
    std::sort(result.begin(), result.end());
    return result;
}

// The inodes of the process's open sockets.
static QSet<QByteArray> socketInodes(qint64 pid)
{
    QSet<QByteArray> inodes;
    for (int fd : openDescriptors(pid)) {
        char target[64];
        const QByteArray path = QFile::encodeName(procPath(pid, "fd") + QLatin1Char('/')
                                                  + QString::number(fd));
        // readlink() adds no terminator, so the length decides what is used. A descriptor closed
        // since the listing gives -1, hence an empty link that matches nothing.
        const ssize_t length = ::readlink(path.constData(), target, sizeof(target) - 1);
        const QByteArray link(target, length > 0 ? int(length) : 0);
        // From "socket:[1111]", mid(8) leaves "1111]" and chopped(1) leaves the inode, 1111.
        if (link.startsWith("socket:["))
            inodes.insert(link.mid(8).chopped(1));
    }
    return inodes;
}

// Counts distinct inodes, so a socket held under two descriptors counts once.
int openSocketCount(qint64 pid)
{
    return socketInodes(pid).size();
}

QList<ListeningSocket> listeningSockets(qint64 pid)
{
    // The tables read below cover the whole network namespace; these inodes pick out the rows that
    // belong to this process.
    const QSet<QByteArray> inodes = socketInodes(pid);
    QList<ListeningSocket> result;
    for (const char *family : { "tcp", "tcp6" }) {
        QFile table(procPath(pid, "net/") + QLatin1String(family));
        if (!table.open(QIODevice::ReadOnly))
            continue;
        table.readLine(); // column titles
        while (!table.atEnd()) {
            // simplified() folds the column padding, so that split() yields no empty fields. State
            // 0A is LISTEN.
            const QList<QByteArray> fields = table.readLine().simplified().split(' ');
            // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
            if (fields.size() < 10 || fields.at(3) != "0A" || !inodes.contains(fields.at(9)))
                continue;
            // "0100007F:9C9C" splits into the address, kept as hex, and the port, 0x9C9C = 40092.
            const QList<QByteArray> local = fields.at(1).split(':');
            result.append({ QLatin1String(family), local.at(0),
                            quint16(local.at(1).toUInt(nullptr, 16)) });
        }
    }
    return result;
}

QList<qint64> threadsNamed(qint64 pid, const QByteArray &name)
{
    QList<qint64> result;
    const QString tasks = procPath(pid, "task");
    const QStringList ids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &id : ids) {
        QFile comm(tasks + QLatin1Char('/') + id + QStringLiteral("/comm"));
        // A thread that ended since the listing has no comm left to open and is skipped. trimmed()
        // drops the newline the kernel adds.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            result.append(id.toLongLong());
    }
    std::sort(result.begin(), result.end());
    return result;
}

qint64 cpuTimeMs(qint64 pid)
{
    QFile stat(procPath(pid, "stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name may hold spaces; the fields after it are plain.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // Counting starts after the command name, at the state field, so 11 and 12 are utime and
    // stime, in clock ticks. At 100 ticks a second, 250 ticks make 2500 ms.
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    return ticks * 1000 / sysconf(_SC_CLK_TCK);
}

qint64 residentKiB(qint64 pid)
{
    QFile status(procPath(pid, "status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QMap<QString, qint64> parseLoadReport(const QByteArray &report)
{
    QMap<QString, qint64> values;
    for (const QByteArray &line : report.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 2)
            continue;
        if (words.at(0) == "errors") {
            for (const QByteArray &word : words.mid(1)) {
                // Words without exactly one '=' are passed over: "errors refused=2" gives
                // "errors.refused" = 2.
                const QList<QByteArray> pair = word.split('=');
                if (pair.size() == 2)
                    values.insert("errors." + QString::fromLatin1(pair.at(0)), pair.at(1).toLongLong());
            }
        } else if (words.at(0) == "latency_us") {
            // Names and values alternate from word 1 on; a last name without a value is dropped.
            for (int i = 1; i + 1 < words.size(); i += 2)
                values.insert("latency_us." + QString::fromLatin1(words.at(i)), words.at(i + 1).toLongLong());
        } else {
            // Read as a double, so "12.7" is stored as 12; text that is no number becomes 0.
            values.insert(QString::fromLatin1(words.at(0)), qint64(words.at(1).toDouble()));
        }
    }
    return values;
}

} // namespace ProcInfo
