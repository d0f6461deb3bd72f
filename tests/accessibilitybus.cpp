// SPDX-License-Identifier: MIT
#include "accessibilitybus.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QStandardPaths>

#include <signal.h>
#include <unistd.h>

namespace {

// The launcher starts a bus daemon and a registry of its own: it leads a
// process group of its own so that all of it can be stopped at once.
class GroupLeader : public QProcess
{
public:
    GroupLeader()
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        setChildProcessModifier([] { setpgid(0, 0); });
#endif
    }

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
protected:
    void setupChildProcess() override { setpgid(0, 0); }
#endif
};

void stopGroup(QProcess *process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(process->processId()), SIGTERM);
    if (!process->waitForFinished(5000)) {
        ::kill(-pid_t(process->processId()), SIGKILL);
        process->waitForFinished(5000);
    }
}

QString python()
{
    // The distribution's interpreter, which has the introspection bindings.
    const QString system = QStringLiteral("/usr/bin/python3");
    return QFileInfo(system).isExecutable() ? system : QStandardPaths::findExecutable(QStringLiteral("python3"));
}

} // namespace

AccessibilityBus::~AccessibilityBus()
{
    stopGroup(launcher.get());
    stopGroup(sessionBus.get());
}

bool AccessibilityBus::start(QString *error)
{
    const QString launcherPath = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()
        || !QFileInfo(launcherPath).isExecutable()) {
        *error = QStringLiteral("dbus-daemon or at-spi-bus-launcher is not installed");
        return false;
    }
    sessionBus.reset(new GroupLeader);
    sessionBus->setStandardErrorFile(QProcess::nullDevice());
    sessionBus->start(QStringLiteral("dbus-daemon"),
                      { QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1") });
    QDeadlineTimer deadline(10000);
    QByteArray line;
    while (!line.contains('\n') && !deadline.hasExpired() && sessionBus->state() != QProcess::NotRunning) {
        sessionBus->waitForReadyRead(200);
        line += sessionBus->readAllStandardOutput();
    }
    if (!line.contains('\n')) {
        *error = QStringLiteral("dbus-daemon gave no address");
        return false;
    }
    address = QString::fromLatin1(line.trimmed());

    // Started before the programs, which ask for the bus only at start-up.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    environment.remove(QStringLiteral("DISPLAY"));
    launcher.reset(new GroupLeader);
    launcher->setProcessEnvironment(environment);
    launcher->setStandardOutputFile(QProcess::nullDevice());
    launcher->setStandardErrorFile(QProcess::nullDevice());
    launcher->start(launcherPath, { QStringLiteral("--launch-immediately") });
    if (!launcher->waitForStarted(5000)) {
        *error = QStringLiteral("at-spi-bus-launcher did not start");
        return false;
    }
    // The launcher is ready once it has taken its name on the session bus.
    while (!deadline.hasExpired()) {
        QProcess query;
        query.setProcessEnvironment(environment);
        query.start(QStringLiteral("dbus-send"),
                    { QStringLiteral("--session"), QStringLiteral("--print-reply"),
                      QStringLiteral("--dest=org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                      QStringLiteral("org.a11y.Bus.GetAddress") });
        if (query.waitForFinished(5000) && query.exitCode() == 0)
            return true;
        usleep(100 * 1000);
    }
    *error = QStringLiteral("the accessibility bus did not come up");
    return false;
}

void AccessibilityBus::addTo(QProcessEnvironment *environment) const
{
    environment->insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    environment->insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment->remove(QStringLiteral("QT_ACCESSIBILITY"));
}

QList<AccessibilityBus::Node> AccessibilityBus::tree(const QString &application, QString *error) const
{
    QProcess script;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    script.setProcessEnvironment(environment);
    script.start(python(), { QStringLiteral(MOTLET_TESTS_DIR "/atspi_tree.py"), application });
    QList<Node> nodes;
    if (!script.waitForFinished(20000)) {
        script.kill();
        script.waitForFinished();
        *error = QStringLiteral("atspi_tree.py did not end");
        return nodes;
    }
    if (script.exitCode() != 0) {
        *error = QStringLiteral("atspi_tree.py: ") + QString::fromLocal8Bit(script.readAllStandardError());
        return nodes;
    }
    const QList<QByteArray> lines = script.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() < 6)
            continue;
        Node node;
        node.depth = fields.at(0).toInt();
        node.role = fields.at(1);
        node.name = fields.at(2);
        node.description = fields.at(3);
        node.text = fields.at(4);
        node.labelledBy = fields.at(5).split(QLatin1Char(','), Qt::SkipEmptyParts);
        nodes << node;
    }
    return nodes;
}
