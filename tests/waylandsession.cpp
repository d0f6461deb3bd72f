// SPDX-License-Identifier: MIT
#include "waylandsession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

// Runs a headless weston in a temporary runtime directory and points test programs at it. start()
// sets the socket name and launches the compositor. prepareProgram() copies the directory and that
// name into a program's environment, so it needs a start() that succeeded. weston writes its log
// into the same directory, where protocolLog() reads it. The destructor asks weston to terminate,
// kills it if it is still there after five seconds, and waits for it, so the process is gone
// before the directory is removed.
WaylandSession::~WaylandSession()
{
    if (weston.state() != QProcess::NotRunning) {
        weston.terminate();
        if (!weston.waitForFinished(5000)) {
            weston.kill();
            weston.waitForFinished();
        }
    }
}

// Sets *missing only on the paths that return false; the pointer itself must not be null.
bool WaylandSession::available(QString *missing)
{
    if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()) {
        *missing = QStringLiteral("weston is not installed");
        return false;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
#else
    const QString plugins = QLibraryInfo::location(QLibraryInfo::PluginsPath);
#endif
    // libqwayland-generic.so up to Qt 6.9, libqwayland.so from 6.10.
    const QStringList found = QDir(plugins + QStringLiteral("/platforms"))
                                      .entryList({ QStringLiteral("libqwayland*.so") }, QDir::Files);
    if (found.isEmpty()) {
        *missing = QStringLiteral("the toolkit's Wayland plugin is not installed in ") + plugins;
        return false;
    }
    return true;
}

bool WaylandSession::start(QString *error)
{
    // QTemporaryDir makes its directory on construction, and isValid() tells whether that worked.
    if (!runtimeDir.isValid()) {
        *error = QStringLiteral("no runtime directory");
        return false;
    }
    // Mode 0700: the XDG specification wants a runtime directory that only its owner can reach.
    QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    socketName = QStringLiteral("wayland-motlet-test");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    weston.setProcessEnvironment(env);
    weston.setProgram(QStringLiteral("weston"));
    // The proto scope puts the clients' requests into weston.log, the file protocolLog() opens. An
    // idle time of 0 keeps the compositor from going idle during a long test.
    weston.setArguments({ QStringLiteral("--backend=headless-backend.so"),
                          QStringLiteral("--socket=") + socketName, QStringLiteral("--idle-time=0"),
                          QStringLiteral("--width=1024"), QStringLiteral("--height=768"),
                          QStringLiteral("--logger-scopes=proto"),
                          QStringLiteral("--log=") + runtimeDir.filePath(QStringLiteral("weston.log")) });
    weston.setStandardOutputFile(QProcess::nullDevice());
    weston.setStandardErrorFile(QProcess::nullDevice());
    weston.start();
    if (!weston.waitForStarted()) {
        *error = QStringLiteral("weston did not start: ") + weston.errorString();
        return false;
    }
    // A started process is not yet a listening one: the socket appears later, so look for it every
    // 20 ms for up to 10 seconds.
    const QString socket = runtimeDir.filePath(socketName);
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(socket) && weston.state() == QProcess::Running && !deadline.hasExpired())
        QThread::msleep(20);
    // The socket decides, not the reason the loop ended, so one that appears right at the deadline
    // still counts. The message carries at most the last 2000 bytes of the log.
    if (!QFileInfo::exists(socket)) {
        *error = QStringLiteral("weston made no socket; its log: ") + QString::fromLocal8Bit(protocolLog().right(2000));
        return false;
    }
    return true;
}

void WaylandSession::prepareProgram(QProcessEnvironment *environment) const
{
    // A Wayland client looks for the socket named by WAYLAND_DISPLAY inside XDG_RUNTIME_DIR, so
    // the two must be set together.
    environment->insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    environment->insert(QStringLiteral("WAYLAND_DISPLAY"), socketName);
    environment->insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    environment->remove(QStringLiteral("DISPLAY"));
    // Keys and sizes come from inside the program: the compositor lets no
    // other client give them.
    environment->insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(MOTLET_TEST_PLUGIN_DIR));
    environment->insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("motlettestdriver"));
    // The headless compositor has no seat, and the toolkit's Wayland input
    // method asks the seat for its text input whenever a focused text field
    // paints its cursor: Qt 6.4's crashes where there is none.
    environment->insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("none"));
}

// Reads the whole file anew on each call, so a later call can return more. A log that cannot be
// opened gives the same empty result as one with nothing in it.
QByteArray WaylandSession::protocolLog() const
{
    QFile log(runtimeDir.filePath(QStringLiteral("weston.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QByteArray();
    return log.readAll();
}
