// SPDX-License-Identifier: MIT
#include "accessibilitybus.h"
#include "fetch.h"
#include "preparedprocess.h"
#include "procinfo.h"
#include "qsayings.h"
#include "takenports.h"
#include "testwarnings.h"
#include "waylandsession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

// Both windows on a Wayland compositor of the test's own, as GNOME and KDE
// run them by default. Keys and sizes are given from inside the programs
// (a test driver the toolkit loads as it loads input drivers): Wayland lets
// no other client give them. What the programs told the compositor is read
// from its log of their requests.
class tst_Wayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void serverStartsAndEnds_data();
    void serverStartsAndEnds();
    void screenReaderNames();
    void clientKeys_data();
    void clientKeys();
    void floodAtFewSpareDescriptors_data();
    void floodAtFewSpareDescriptors();
    void descriptorLimits_data();
    void descriptorLimits();
    void listenFailureBox_data();
    void listenFailureBox();

private:
    void prepare(PreparedProcess &process, const QString &program);
    // Sends the driver a command and waits for its answer.
    QByteArray drive(QProcess &process, const QByteArray &command);
    quint16 waitForPort(QProcess &process);
    bool finish(QProcess &process, int expectedCode);
    // The compositor's log of the requests of the last client whose window
    // has this app id, among those that came after the log's first `from`
    // bytes.
    QByteArray logFor(const QByteArray &appId, int from);
    int logSize() { return int(wayland.protocolLog().size()); }

    WaylandSession wayland;
    QByteArray driverOutput;
};

namespace {

// Ends a program the test started, whatever the test's outcome.
class Ending
{
public:
    explicit Ending(QProcess &process) : process(process) { }
    ~Ending()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    Ending(const Ending &) = delete;
    Ending &operator=(const Ending &) = delete;

private:
    QProcess &process;
};

void diesWithTheTest()
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

// Gives a program the address of the test's own accessibility bus.
void useBus(QProcess &process, AccessibilityBus &bus)
{
    QProcessEnvironment env = process.processEnvironment();
    bus.prepareProgram(&env);
    process.setProcessEnvironment(env);
}

// Each way a window's program is told to end: its two keys, and the
// compositor closing the window.
void addEndings(const char *column)
{
    QTest::addColumn<QByteArray>(column);

    QTest::newRow("Esc") << QByteArray("key Esc");
    QTest::newRow("Ctrl+Q") << QByteArray("key Ctrl+Q");
    QTest::newRow("closed") << QByteArray("close");
}

} // namespace

void tst_Wayland::initTestCase()
{
    TestSupport::failOnUnexpectedWarnings();
    QString missing;
    if (!WaylandSession::available(&missing)) {
        // Where the test set-up installs them, a skip would hide that
        // nothing ran.
        if (qEnvironmentVariableIntValue("MOTLET_REQUIRE_WAYLAND") == 1)
            QFAIL(qPrintable(QStringLiteral("MOTLET_REQUIRE_WAYLAND=1, but ") + missing));
        QSKIP(qPrintable(QStringLiteral("no Wayland tests: ") + missing));
    }
    QString error;
    QVERIFY2(wayland.start(&error), qPrintable(error));
}

void tst_Wayland::init()
{
    TestSupport::failOnUnexpectedWarnings();
}

void tst_Wayland::prepare(PreparedProcess &process, const QString &program)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // The Wayland plugin's EGL integration loads Mesa's software renderer,
    // which leaks at exit from a module it has unloaded by then, so that no
    // suppression can name it: under the sanitizers leaks are checked
    // without Wayland (the suites under X run the same programs).
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!asan.isEmpty())
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral(":detect_leaks=0"));
    wayland.prepareProgram(&env);
    process.setProcessEnvironment(env);
    process.setProgram(program);
    process.setPreparation(&diesWithTheTest);
}

QByteArray tst_Wayland::drive(QProcess &process, const QByteArray &command)
{
    process.write(command + '\n');
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        while (process.canReadLine()) {
            const QByteArray line = process.readLine();
            if (line.startsWith("driver: "))
                return line.mid(8).trimmed();
            driverOutput += line;
        }
        if (process.state() != QProcess::Running) {
            qWarning("the program ended (status %d, crashed: %d): %s", process.exitCode(),
                     process.exitStatus() == QProcess::CrashExit, process.readAllStandardError().constData());
            return "ended";
        }
        process.waitForReadyRead(100);
    }
    return "no answer";
}

quint16 tst_Wayland::waitForPort(QProcess &process)
{
    if (!process.waitForStarted())
        return 0;
    QList<ProcInfo::ListeningSocket> sockets;
    QDeadlineTimer deadline(10000);
    while ((sockets = ProcInfo::listeningSockets(process.processId())).isEmpty() && !deadline.hasExpired()
           && process.state() == QProcess::Running)
        QTest::qWait(50);
    if (sockets.isEmpty())
        qWarning("no port: %s", process.readAllStandardError().constData());
    return sockets.isEmpty() ? 0 : sockets.at(0).port;
}

bool tst_Wayland::finish(QProcess &process, int expectedCode)
{
    // Past the bound the programs put on their teardown (5 s).
    if (!process.waitForFinished(10000)) {
        // Where each of its threads waits, for a hang that cannot be
        // reproduced at will.
        QByteArray threads;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(process.processId());
        const QStringList ids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &id : ids) {
            QFile comm(tasks + QLatin1Char('/') + id + QStringLiteral("/comm"));
            QFile wchan(tasks + QLatin1Char('/') + id + QStringLiteral("/wchan"));
            // A thread that ended since the listing has nothing to say.
            if (!comm.open(QIODevice::ReadOnly) || !wchan.open(QIODevice::ReadOnly))
                continue;
            threads += comm.readAll().trimmed() + " in " + wchan.readAll() + "; ";
        }
        process.kill();
        process.waitForFinished();
        qWarning("the program did not end (%s): %s", threads.constData(), process.readAllStandardError().constData());
        return false;
    }
    // Only the driver's answers go to standard output.
    QByteArray out = driverOutput + process.readAllStandardOutput();
    driverOutput.clear();
    static const QRegularExpression answers(QStringLiteral("^driver: [^\n]*\n"),
                                            QRegularExpression::MultilineOption);
    out = QString::fromLocal8Bit(out).remove(answers).toLocal8Bit();
    const QByteArray err = TestSupport::withoutHarmlessProgramMessages(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != expectedCode || !out.isEmpty()
        || !err.isEmpty()) {
        qWarning("exit status %d (crashed: %d), stdout \"%s\", stderr \"%s\"", process.exitCode(),
                 process.exitStatus() == QProcess::CrashExit, out.constData(), err.constData());
        return false;
    }
    return true;
}

// A client is named in the log by its address, which a later one may
// reuse: the lines that name it after `from`.
QByteArray tst_Wayland::logFor(const QByteArray &appId, int from)
{
    const QByteArrayList lines = wayland.protocolLog().mid(from).split('\n');
    QByteArray client;
    for (const QByteArray &line : lines) {
        if (line.contains("set_app_id(\"" + appId + "\")")) {
            const int at = line.indexOf("client ");
            client = line.mid(at, line.indexOf(' ', at + 7) - at);
        }
    }
    if (client.isEmpty())
        return QByteArray();
    QByteArray log;
    for (const QByteArray &line : lines) {
        if (line.contains(client + ' '))
            log += line + '\n';
    }
    return log;
}

void tst_Wayland::serverStartsAndEnds_data()
{
    addEndings("command");
}

void tst_Wayland::serverStartsAndEnds()
{
    QFETCH(QByteArray, command);

    PreparedProcess server;
    prepare(server, QStringLiteral(MOTLET_SERVER_BINARY));
    Ending ending(server);
    const int serverLog = logSize();
    server.start();
    QVERIFY(server.waitForStarted());
    const quint16 port = waitForPort(server);
    QVERIFY(port != 0);
    QVERIFY(sayingIndexOf(fetch(port)) >= 0);
    // The window is shown under its app id and title, and painted: the
    // app id is the name of the desktop entry that gives it its icon.
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log = logFor("net.motlet.MotletServer", serverLog)).contains("attach(wl_buffer@"), 10000);
    QVERIFY(log.contains("set_title(\"Motlet Server 2\")"));
    QFile entry(QStringLiteral(MOTLET_SOURCE_DIR "/dist/net.motlet.MotletServer.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(entry.readAll().contains("\nIcon=net.motlet.MotletServer\n"));
    QVERIFY(QFile::exists(QStringLiteral(MOTLET_SOURCE_DIR "/dist/net.motlet.MotletServer.svg")));

    QCOMPARE(drive(server, command), QByteArray("ok"));
    QVERIFY(finish(server, 0));
}

void tst_Wayland::screenReaderNames()
{
    // What a screen reader hears of both windows, through the
    // accessibility bus, on Wayland.
    AccessibilityBus bus;
    QString error;
    QVERIFY2(bus.start(&error), qPrintable(error));
    PreparedProcess server;
    prepare(server, QStringLiteral(MOTLET_SERVER_BINARY));
    useBus(server, bus);
    Ending ending(server);
    server.start();
    QVERIFY(server.waitForStarted());
    const quint16 port = waitForPort(server);
    QVERIFY(port != 0);

    const QString status = QStringLiteral("The server is running on port %1.").arg(port);
    QStringList seen;
    const auto heard = [&](const QString &application, const QStringList &wanted) {
        return QTest::qWaitFor([&] {
            seen.clear();
            const QList<AccessibilityBus::Node> nodes = bus.tree(application, &error);
            for (const AccessibilityBus::Node &node : nodes)
                seen << node.role + QLatin1Char('\t') + node.name + QLatin1Char('\t') + node.description
                                + QLatin1Char('\t') + node.text;
            for (const QString &line : wanted) {
                if (seen.filter(line).isEmpty())
                    return false;
            }
            return true;
        }, 15000);
    };
    QVERIFY2(heard(QStringLiteral("motlet-server"),
                   { QStringLiteral("dialog\tMotlet Server 2"), QStringLiteral("label\tServer status\t") + status,
                     QStringLiteral("text\tDelivery log") }),
             qPrintable(seen.join(QLatin1Char('\n')) + QLatin1Char('\n') + error));

    PreparedProcess client;
    prepare(client, QStringLiteral(MOTLET_CLIENT_GUI_BINARY));
    useBus(client, bus);
    Ending clientEnding(client);
    client.start();
    QVERIFY(client.waitForStarted());
    QVERIFY2(heard(QStringLiteral("motlet-client-gui"),
                   { QStringLiteral("dialog\tMotlet Client"), QStringLiteral("text\tPort"),
                     QStringLiteral("text\tSaying\tThe saying, or what to do next") }),
             qPrintable(seen.join(QLatin1Char('\n')) + QLatin1Char('\n') + error));
    // The port field has the focus: the port typed over what is there
    // (other servers of the same user may run), Return fetches, and the
    // screen reader hears the saying.
    QCOMPARE(drive(client, "focus"), QByteArray("QLineEdit Port"));
    QCOMPARE(drive(client, "key Ctrl+A"), QByteArray("ok"));
    QCOMPARE(drive(client, "type " + QByteArray::number(port)), QByteArray("ok"));
    QCOMPARE(drive(client, "key Return"), QByteArray("ok"));
    const auto saidOne = [&] {
        const QList<AccessibilityBus::Node> nodes = bus.tree(QStringLiteral("motlet-client-gui"), &error);
        for (const AccessibilityBus::Node &node : nodes) {
            for (const char *saying : sayings) {
                if (node.name == QLatin1String("Saying") && node.text == QLatin1String(saying))
                    return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(saidOne(), 10000);
    QCOMPARE(drive(client, "key Esc"), QByteArray("ok"));
    QVERIFY(finish(client, 0));
    QCOMPARE(drive(server, "key Esc"), QByteArray("ok"));
    QVERIFY(finish(server, 0));
}

void tst_Wayland::clientKeys_data()
{
    addEndings("ending");
}

void tst_Wayland::clientKeys()
{
    // The client's window: its app id and title, Tab from field to field,
    // and each way of ending it.
    QFETCH(QByteArray, ending);

    PreparedProcess server;
    prepare(server, QStringLiteral(MOTLET_SERVER_BINARY));
    Ending ending_(server);
    server.start();
    QVERIFY(server.waitForStarted());
    QVERIFY(waitForPort(server) != 0);

    PreparedProcess client;
    prepare(client, QStringLiteral(MOTLET_CLIENT_GUI_BINARY));
    Ending clientEnding(client);
    const int clientLog = logSize();
    client.start();
    QVERIFY(client.waitForStarted());
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log = logFor("net.motlet.MotletClient", clientLog)).contains("attach(wl_buffer@"), 10000);
    QVERIFY(log.contains("set_title(\"Motlet Client\")"));
    QFile entry(QStringLiteral(MOTLET_SOURCE_DIR "/dist/net.motlet.MotletClient.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(entry.readAll().contains("\nIcon=net.motlet.MotletClient\n"));

    // The port field has the focus from the start; Tab goes on to the
    // other widgets and comes round.
    QCOMPARE(drive(client, "focus"), QByteArray("QLineEdit Port"));
    QByteArrayList visited;
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(drive(client, "key Tab"), QByteArray("ok"));
        visited << drive(client, "focus");
    }
    const QByteArray order = visited.join('|');
    QVERIFY2(visited.first() != "QLineEdit Port", order.constData());
    QVERIFY2(visited.contains("QLineEdit Port"), order.constData());
    QVERIFY2(std::any_of(visited.cbegin(), visited.cend(),
                         [](const QByteArray &widget) { return widget.endsWith(" Host"); }),
             order.constData());
    QVERIFY2(visited.contains("QPlainTextEdit Saying"), order.constData());

    QCOMPARE(drive(client, ending), QByteArray("ok"));
    QVERIFY(finish(client, 0));
    QCOMPARE(drive(server, "key Esc"), QByteArray("ok"));
    QVERIFY(finish(server, 0));
}

void tst_Wayland::floodAtFewSpareDescriptors_data()
{
    QTest::addColumn<int>("spare");

    QTest::newRow("4 spare") << 4;
    QTest::newRow("16 spare") << 16;
}

void tst_Wayland::floodAtFewSpareDescriptors()
{
    QFETCH(int, spare);

    // On Wayland every new size of the window is a buffer shared through
    // a descriptor, which the toolkit's Wayland library copies as it sends
    // it: two at once. With a few descriptors beyond what the program holds,
    // during a flood of clients, the window grows from inside, paints its
    // new size, and the program serves during and after.
    PreparedProcess server;
    prepare(server, QStringLiteral(MOTLET_SERVER_BINARY));
    Ending ending(server);
    const int serverLog = logSize();
    server.start();
    QVERIFY(server.waitForStarted());
    const quint16 port = waitForPort(server);
    QVERIFY(port != 0);
    // The program listens before its window is shown: the driver finds
    // the window once it is on the screen, painted.
    QTRY_VERIFY_WITH_TIMEOUT(logFor("net.motlet.MotletServer", serverLog).contains("attach(wl_buffer@"), 10000);
    QCOMPARE(drive(server, "resize 360 300"), QByteArray("ok"));
    QVERIFY(sayingIndexOf(fetch(port)) >= 0);
    const qint64 pid = server.processId();
    // The lowest free descriptor, where the next one goes, once the start
    // has settled.
    QTest::qWait(500);
    int held = 0;
    while (QFile::exists(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(held)))
        ++held;
    rlimit limit = {};
    QCOMPARE(prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &limit), 0);
    limit.rlim_cur = rlim_t(held + spare);
    QCOMPARE(prlimit(pid_t(pid), RLIMIT_NOFILE, &limit, nullptr), 0);
    QVERIFY(sayingIndexOf(fetch(port)) >= 0);

    const int buffers = int(logFor("net.motlet.MotletServer", serverLog).count("create_buffer(new id wl_buffer@"));
    QProcess load;
    load.start(QStringLiteral(MOTLET_LOAD_BINARY),
               { "--port", QString::number(port), "--duration", "3", "--concurrency", "200", "--hold", "300",
                 "--timeout-ms", "3000" });
    QVERIFY(load.waitForStarted());
    QTest::qWait(300);
    int width = 360;
    int height = 300;
    for (int i = 0; i < 20; ++i) {
        width += 8;
        height += 6;
        QCOMPARE(drive(server, "resize " + QByteArray::number(width) + ' ' + QByteArray::number(height)),
                 QByteArray("ok"));
        QTest::qWait(20);
    }
    QVERIFY(load.waitForFinished(20000));
    const QByteArray loadReport = load.readAllStandardOutput();
    QVERIFY2(ProcInfo::parseLoadReport(loadReport).value("deliveries") > 1000, loadReport.constData());
    // New buffers went to the compositor for the new sizes.
    QTRY_VERIFY_WITH_TIMEOUT(logFor("net.motlet.MotletServer", serverLog).count("create_buffer(new id wl_buffer@")
                                     > buffers,
                             5000);
    QCOMPARE(drive(server, "size"), QByteArray::number(width) + ' ' + QByteArray::number(height));
    QVERIFY(sayingIndexOf(fetch(port)) >= 0);
    QCOMPARE(drive(server, "key Esc"), QByteArray("ok"));
    QVERIFY(finish(server, 0));
}

void tst_Wayland::descriptorLimits_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("sessionBus");
    QTest::addColumn<bool>("serves");

    // Under limits where the toolkit used to crash (up to 15 descriptors)
    // or say the line only after its start (16 and 17), and at the least
    // limit the program starts under, with the standard three open; with
    // and without the session and accessibility buses.
    for (bool bus : { false, true }) {
        const char *with = bus ? ", session bus" : "";
        for (int limit : { 4, 8, 12, 14, 16, 18, 31 })
            QTest::addRow("%d%s", limit, with) << limit << bus << false;
        for (int limit : { 32, 40 })
            QTest::addRow("%d%s", limit, with) << limit << bus << true;
    }
}

void tst_Wayland::descriptorLimits()
{
    QFETCH(int, limit);
    QFETCH(bool, sessionBus);
    QFETCH(bool, serves);

    AccessibilityBus bus;
    QString error;
    if (sessionBus)
        QVERIFY2(bus.start(&error), qPrintable(error));
    PreparedProcess server;
    prepare(server, QStringLiteral(MOTLET_SERVER_BINARY));
    if (sessionBus)
        useBus(server, bus);
    // The standard three open and nothing else inherited.
    server.setPreparation([limit] {
        diesWithTheTest();
        for (int fd = 3; fd < 1024; ++fd) {
            const int flags = ::fcntl(fd, F_GETFD);
            if (flags >= 0 && !(flags & FD_CLOEXEC))
                ::close(fd);
        }
        const rlimit tight = { rlim_t(limit), rlim_t(limit) };
        ::setrlimit(RLIMIT_NOFILE, &tight);
    });
    Ending ending(server);
    const int serverLog = logSize();
    server.start();
    QVERIFY(server.waitForStarted());
    if (!serves) {
        QVERIFY2(server.waitForFinished(10000), "neither served nor ended");
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 1);
        QCOMPARE(server.readAllStandardError(),
                 QByteArray("motlet-server: too few descriptors are allowed (limit " + QByteArray::number(limit)
                            + ", at least 32 needed); raise it with ulimit -n\n"));
        return;
    }
    const quint16 port = waitForPort(server);
    QVERIFY(port != 0);
    QVERIFY(sayingIndexOf(fetch(port)) >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(logFor("net.motlet.MotletServer", serverLog).contains("attach(wl_buffer@"), 10000);
    QCOMPARE(drive(server, "resize 500 400"), QByteArray("ok"));
    QVERIFY(sayingIndexOf(fetch(port)) >= 0);
    QCOMPARE(drive(server, "key Esc"), QByteArray("ok"));
    QVERIFY(finish(server, 0));
}

void tst_Wayland::listenFailureBox_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("sessionBus");

    // Without a limit of its own, and at the least limit the program
    // starts under: the three standard descriptors and the two listeners
    // it inherits, and 29 free; with and without the session and
    // accessibility buses (with them, Qt 6.8's box under X once never
    // painted, at a limit now refused).
    for (bool bus : { false, true }) {
        const char *with = bus ? ", session bus" : "";
        QTest::addRow("no limit of its own%s", with) << 0 << bus;
        QTest::addRow("the least limit%s", with) << 3 + 2 + 29 << bus;
    }
}

void tst_Wayland::listenFailureBox()
{
    // The listen fails: the message box shows on Wayland and paints,
    // Return dismisses it, and the program ends with status 1.
    QFETCH(int, limit);
    QFETCH(bool, sessionBus);

    AccessibilityBus bus;
    QString error;
    if (sessionBus)
        QVERIFY2(bus.start(&error), qPrintable(error));
    PreparedProcess server;
    prepare(server, QStringLiteral(MOTLET_SERVER_BINARY));
    if (sessionBus)
        useBus(server, bus);
    // In a network namespace of its own, the program finds every port it
    // could be given already taken by two listeners that it inherits; the
    // compositor's socket is a file, which the namespace does not hide.
    server.setPreparation([limit] {
        diesWithTheTest();
        for (int fd = 3; fd < 1024; ++fd) {
            const int flags = ::fcntl(fd, F_GETFD);
            if (flags >= 0 && !(flags & FD_CLOEXEC))
                ::close(fd);
        }
        takeEveryPort();
        if (limit > 0) {
            const rlimit tight = { rlim_t(limit), rlim_t(limit) };
            ::setrlimit(RLIMIT_NOFILE, &tight);
        }
    });
    Ending ending(server);
    const int serverLog = logSize();
    server.start();
    QVERIFY(server.waitForStarted());
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log = logFor("net.motlet.MotletServer", serverLog)).contains("attach(wl_buffer@")
                                     || server.state() == QProcess::NotRunning,
                             10000);
    if (server.state() == QProcess::NotRunning && server.exitCode() >= 97)
        QSKIP("this machine does not let the test make a network namespace");
    // The box, and never the empty dialog.
    QVERIFY(log.contains("set_title(\"Motlet Server\")"));
    QVERIFY(!log.contains("set_title(\"Motlet Server 2\")"));
    QCOMPARE(drive(server, "key Return"), QByteArray("ok"));
    QVERIFY(finish(server, 1));
}

QTEST_GUILESS_MAIN(tst_Wayland)
#include "tst_wayland.moc"
