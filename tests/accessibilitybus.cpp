// SPDX-License-Identifier: MIT
#include "accessibilitybus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The launcher starts a bus daemon and a registry of its own: it leads a
// process group of its own so that all of it can be stopped at once, and
// it ends with the test even if the test dies.
void leadGroup()
{
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

class GroupLeader : public QProcess
{
public:
    GroupLeader()
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        setChildProcessModifier(leadGroup);
#endif
    }

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
protected:
    void setupChildProcess() override { leadGroup(); }
#endif
};

// A session bus that starts no services on demand: the accessibility bus
// is there only while the test runs its launcher.
const char busConfig[] = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Stops the process and every process of its group, and waits until all
// are gone: a bus daemon that ends late would remove the socket of the
// next one, which has the same path.
void stopGroup(QProcess *process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    const pid_t group = pid_t(process->processId());
    ::kill(-group, SIGTERM);
    if (!process->waitForFinished(5000))
        ::kill(-group, SIGKILL);
    process->waitForFinished(5000);
    QDeadlineTimer deadline(5000);
    while (::kill(-group, 0) == 0 && !deadline.hasExpired())
        usleep(20 * 1000);
    if (::kill(-group, 0) == 0)
        ::kill(-group, SIGKILL);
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
    stopRecording();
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
    const QString configPath = runtimeDir.filePath(QStringLiteral("session.conf"));
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly) || config.write(busConfig) != qint64(sizeof(busConfig) - 1)) {
        *error = QStringLiteral("cannot write ") + configPath;
        return false;
    }
    config.close();
    sessionBus.reset(new GroupLeader);
    sessionBus->setStandardErrorFile(QProcess::nullDevice());
    sessionBus->start(QStringLiteral("dbus-daemon"),
                      { QStringLiteral("--config-file=") + configPath, QStringLiteral("--nofork"),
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
    // The accessibility bus comes up once a program has started: see
    // prepareProgram().
    return true;
}

bool AccessibilityBus::startLauncher(QString *error)
{
    stopGroup(launcher.get());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    environment.remove(QStringLiteral("DISPLAY"));
    launcher.reset(new GroupLeader);
    launcher->setProcessEnvironment(environment);
    launcher->setStandardOutputFile(QProcess::nullDevice());
    launcher->setStandardErrorFile(QProcess::nullDevice());
    launcher->start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"), { QStringLiteral("--launch-immediately") });
    if (!launcher->waitForStarted(5000)) {
        *error = QStringLiteral("at-spi-bus-launcher did not start");
        return false;
    }
    // The launcher is ready once it has taken its name on the session bus.
    QDeadlineTimer deadline(10000);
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

void AccessibilityBus::prepareProgram(QProcessEnvironment *environment)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 5.15 that finds the accessibility bus while it starts registers
    // with its registry before it has connected to it, and never again; a
    // bus that comes up once the program runs gets it registered at once.
    // So the bus goes, and tree() brings it back a second later.
    stopGroup(launcher.get());
    launcher.reset();
    programStarted.start();
#endif
    environment->insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    environment->remove(QStringLiteral("QT_ACCESSIBILITY"));
    environment->insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
}

QList<AccessibilityBus::Node> AccessibilityBus::tree(const QString &application, QString *error)
{
    if (!launcher) {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        QTest::qWait(int(qMax<qint64>(0, 1000 - programStarted.elapsed())));
#endif
        if (!startLauncher(error))
            return {};
    }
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
        if (fields.size() < 7)
            continue;
        Node node;
        node.depth = fields.at(0).toInt();
        node.role = fields.at(1);
        node.name = fields.at(2);
        node.description = fields.at(3);
        node.text = fields.at(4);
        node.labelledBy = fields.at(5).split(QLatin1Char(','), Qt::SkipEmptyParts);
        node.focused = fields.at(6) == QLatin1String("focused");
        nodes << node;
    }
    return nodes;
}

bool AccessibilityBus::startRecording(const QString &application, QString *error)
{
    if (!launcher && !startLauncher(error))
        return false;
    recorder.reset(new QProcess);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    recorder->setProcessEnvironment(environment);
    recorder->start(python(), { QStringLiteral(MOTLET_TESTS_DIR "/atspi_events.py"), application });
    recorder->waitForStarted();
    QElapsedTimer waited;
    waited.start();
    while (!recorder->canReadLine() && waited.elapsed() < 10000 && recorder->state() == QProcess::Running)
        recorder->waitForReadyRead(int(10000 - waited.elapsed()));
    const QByteArray first = recorder->readLine().trimmed();
    if (first != "ready") {
        *error = QStringLiteral("atspi_events.py did not start (%1, %2 ms): %3")
                     .arg(QString::fromUtf8(first)).arg(waited.elapsed())
                     .arg(QString::fromLocal8Bit(recorder->readAllStandardError()));
        stopRecording();
        return false;
    }
    return true;
}

QStringList AccessibilityBus::stopRecording()
{
    QStringList events;
    if (!recorder)
        return events;
    recorder->terminate();
    if (!recorder->waitForFinished(5000)) {
        recorder->kill();
        recorder->waitForFinished();
    }
    for (const QByteArray &line : recorder->readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            events << QString::fromUtf8(line);
    }
    recorder.reset();
    return events;
}
