#include "fetch.h"
#include "listener.h"
#include "procinfo.h"
#include "qsayings.h"
#include "xsession.h"
#include "testwarnings.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTime>
#include <QTest>

#include <cstdlib>
#include <functional>

#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <X11/keysym.h>

// A process that runs a function in the child before the program starts.
class PreparedProcess : public QProcess
{
public:
    void setPreparation(const std::function<void()> &preparation)
    {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        setChildProcessModifier(preparation);
#else
        this->preparation = preparation;
#endif
    }

#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
protected:
    void setupChildProcess() override
    {
        if (preparation)
            preparation();
    }

private:
    std::function<void()> preparation;
#endif
};

class tst_MotletServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initTestCase();
    void servesAndEnds_data();
    void servesAndEnds();
    void picksAreSeededWithTheTimeOfDay();
    void listenFailureExitsWithOne();
    void windowWorksWhileDescriptorsRunOut();

private:
    void prepare(QProcess &process);
    bool finish(QProcess &process, int expectedCode);

    XSession x;
    QTemporaryDir runtimeDir;
};

void tst_MotletServer::init()
{
    TestSupport::failOnUnexpectedWarnings();
}

void tst_MotletServer::initTestCase()
{
    TestSupport::failOnUnexpectedWarnings();
    QString error;
    QVERIFY2(x.start(&error), qPrintable(error));
    QVERIFY(runtimeDir.isValid());
    QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void tst_MotletServer::prepare(QProcess &process)
{
    // A desktop session's environment: its own display and runtime directory.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    process.setProcessEnvironment(env);
    process.setProgram(QStringLiteral(MOTLET_SERVER_BINARY));
}

// Waits for the program to end and checks how it ended; it must have
// printed nothing at all.
bool tst_MotletServer::finish(QProcess &process, int expectedCode)
{
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        qWarning("the program did not end");
        return false;
    }
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != expectedCode
        || !out.isEmpty() || !err.isEmpty()) {
        qWarning("exit status %d (crashed: %d), stdout \"%s\", stderr \"%s\"", process.exitCode(),
                 process.exitStatus() == QProcess::CrashExit, out.constData(), err.constData());
        return false;
    }
    return true;
}

void tst_MotletServer::servesAndEnds_data()
{
    QTest::addColumn<bool>("byEscape");

    QTest::newRow("Esc") << true;
    QTest::newRow("window close") << false;
}

void tst_MotletServer::servesAndEnds()
{
    QFETCH(bool, byEscape);

    QProcess server;
    prepare(server);
    server.start();
    QVERIFY(server.waitForStarted());

    QList<ProcInfo::ListeningSocket> sockets;
    QTRY_VERIFY_WITH_TIMEOUT(!(sockets = ProcInfo::listeningSockets(server.processId())).isEmpty(), 10000);
    QCOMPARE(sockets.size(), 1);
    QCOMPARE(sockets.at(0).family, QStringLiteral("tcp"));
    QCOMPARE(sockets.at(0).address, QByteArray("00000000"));

    const xcb_window_t window = x.waitForWindow("Motlet Server 2", 10000);
    QVERIFY(window);
    for (int i = 0; i < 3; ++i) {
        const QByteArray frame = fetch(sockets.at(0).port);
        QVERIFY2(sayingIndexOf(frame) >= 0, frame.toHex(' ').constData());
    }

    if (byEscape)
        x.pressKey(window, XK_Escape);
    else
        x.requestClose(window);
    QVERIFY(finish(server, 0));
}

void tst_MotletServer::picksAreSeededWithTheTimeOfDay()
{
    // The generator is seeded once with the seconds since local midnight,
    // when the window is up: the picks are those of one seed in the seconds
    // around the start, and a run at another second picks otherwise.
    auto secondsOfDay = [] { return QTime(0, 0, 0).secsTo(QTime::currentTime()); };
    const int before = secondsOfDay();
    QProcess server;
    prepare(server);
    server.start();
    QVERIFY(server.waitForStarted());
    QList<ProcInfo::ListeningSocket> sockets;
    QTRY_VERIFY_WITH_TIMEOUT(!(sockets = ProcInfo::listeningSockets(server.processId())).isEmpty(), 10000);
    const xcb_window_t window = x.waitForWindow("Motlet Server 2", 10000);
    QVERIFY(window);
    const int after = secondsOfDay();

    QList<int> picks;
    for (int i = 0; i < 30; ++i)
        picks << sayingIndexOf(fetch(sockets.at(0).port));
    x.pressKey(window, XK_Escape);
    QVERIFY(finish(server, 0));

    QList<int> seeds;
    for (int seed = before - 1; seed <= after + 1; ++seed)
        seeds << (seed + 86400) % 86400; // the run may cross midnight
    bool matched = false;
    for (int seed : std::as_const(seeds)) {
        std::srand(unsigned(seed));
        QList<int> expected;
        for (int i = 0; i < picks.size(); ++i)
            expected << std::rand() % 7;
        matched = matched || expected == picks;
    }
    QVERIFY2(matched, qPrintable(QStringLiteral("no seed from %1 to %2 gives these picks")
                                     .arg(before - 1).arg(after + 1)));
}

void tst_MotletServer::listenFailureExitsWithOne()
{
    PreparedProcess server;
    prepare(server);
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    // In a network namespace of its own, the program finds every port it
    // could be given already taken by two listeners that it inherits.
    server.setPreparation([uid, gid] {
        auto writeFile = [](const char *path, const char *text) {
            const int fd = ::open(path, O_WRONLY);
            const bool ok = fd >= 0 && ::write(fd, text, strlen(text)) == ssize_t(strlen(text));
            if (fd >= 0)
                ::close(fd);
            return ok;
        };
        if (uid != 0) {
            char map[64];
            if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
                _exit(97);
            writeFile("/proc/self/setgroups", "deny");
            snprintf(map, sizeof(map), "0 %u 1", unsigned(uid));
            writeFile("/proc/self/uid_map", map);
            snprintf(map, sizeof(map), "0 %u 1", unsigned(gid));
            writeFile("/proc/self/gid_map", map);
        } else if (unshare(CLONE_NEWNET) != 0) {
            _exit(97);
        }
        if (!writeFile("/proc/sys/net/ipv4/ip_local_port_range", "40000 40001"))
            _exit(98);
        for (int port : { 40000, 40001 }) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address = {};
            address.sin_family = AF_INET;
            address.sin_port = htons(uint16_t(port));
            address.sin_addr.s_addr = htonl(INADDR_ANY);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
                || ::listen(fd, 1) != 0)
                _exit(99);
        }
    });
    server.start();
    QVERIFY(server.waitForStarted());

    const xcb_window_t box = x.waitForWindow("Motlet Server", 10000);
    if (!box && server.state() == QProcess::NotRunning && server.exitCode() >= 97)
        QSKIP("this machine does not let the test make a network namespace");
    QVERIFY(box);
    // The empty dialog is never shown.
    QVERIFY(!x.findWindow("Motlet Server 2"));
    QVERIFY(server.state() == QProcess::Running);
    x.pressKey(box, XK_Return);
    QVERIFY(finish(server, 1));
}

void tst_MotletServer::windowWorksWhileDescriptorsRunOut()
{
    // The toolkit needs descriptors of its own at any time: a new drawing
    // buffer shared with the X server arrives as one when the window grows,
    // a menu loads its icons. Were a flood of clients to take the last of
    // them, the program would wait for the buffer for good. Under a limit
    // that leaves a few descriptors beyond the listener's reserve, grow the
    // window and open the log's menu during a flood: the clients must never
    // take the reserve, and the program must repaint and serve after.
    QProcess server;
    prepare(server);
    server.start();
    QVERIFY(server.waitForStarted());
    const qint64 pid = server.processId();
    QList<ProcInfo::ListeningSocket> sockets;
    QTRY_VERIFY_WITH_TIMEOUT(!(sockets = ProcInfo::listeningSockets(pid)).isEmpty(), 10000);
    const quint16 port = sockets.at(0).port;
    const xcb_window_t window = x.waitForWindow("Motlet Server 2", 10000);
    QVERIFY(window);
    QVERIFY(sayingIndexOf(fetch(port)) >= 0);
    int width = 360;
    int height = 300;
    x.resize(window, width, height);

    const QList<int> open = ProcInfo::openDescriptors(pid);
    rlimit limit = {};
    QCOMPARE(prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &limit), 0);
    const int limitNow = open.last() + 1 + Listener::descriptorReserve + 8;
    limit.rlim_cur = rlim_t(limitNow);
    QCOMPARE(prlimit(pid_t(pid), RLIMIT_NOFILE, &limit, nullptr), 0);

    QProcess load;
    load.start(QStringLiteral(MOTLET_LOAD_BINARY),
               { "--port", QString::number(port), "--duration", "6", "--concurrency", "300",
                 "--timeout-ms", "3000" });
    QVERIFY(load.waitForStarted());
    QTest::qWait(500);
    // The clients take what the reserve leaves, and no more. Most clients
    // are answered and closed within the wake-up that accepted them, so
    // their descriptors may never be seen here.
    int leastFree = limitNow;
    for (int i = 0; i < 60; ++i) {
        width += 8;
        height += 6;
        x.resize(window, width, height);
        // The clients' descriptors live for a few milliseconds: look often.
        QElapsedTimer step;
        step.start();
        while (step.elapsed() < 50) {
            leastFree = qMin(leastFree, limitNow - int(ProcInfo::openDescriptors(pid).size()));
            usleep(200);
        }
    }
    QVERIFY2(leastFree >= Listener::descriptorReserve / 2,
             qPrintable(QString::number(leastFree) + " descriptors were left"));
    // The context menu of the log, at the bottom of the window.
    const QList<xcb_window_t> before = x.mappedWindows();
    x.click(window, width / 2, height - 40, 3);
    QList<xcb_window_t> menus;
    QTRY_VERIFY_WITH_TIMEOUT(!(menus = x.mappedWindows()).isEmpty() && menus.size() > before.size(),
                             5000);
    for (xcb_window_t shown : std::as_const(before))
        menus.removeAll(shown);
    x.pressKey(menus.at(0), XK_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(x.mappedWindows().size(), before.size(), 5000);
    QVERIFY(load.waitForFinished(20000));
    // The flood was served all along.
    const QByteArray loadReport = load.readAllStandardOutput();
    QVERIFY2(ProcInfo::parseLoadReport(loadReport).value("deliveries") > 1000, loadReport.constData());

    // It paints what the window gained: the margin in the window's colour,
    // the log above it in another.
    width += 60;
    height += 40;
    x.resize(window, width, height);
    QTRY_VERIFY_WITH_TIMEOUT(x.pixel(window, width - 3, height - 3) == x.pixel(window, 3, 3)
                                 && x.pixel(window, width / 2, height - 25)
                                     != x.pixel(window, width - 3, height - 3),
                             5000);
    QVERIFY(sayingIndexOf(fetch(port)) >= 0);
    x.pressKey(window, XK_Escape);
    QVERIFY(finish(server, 0));
}

QTEST_GUILESS_MAIN(tst_MotletServer)
#include "tst_motletserver.moc"
