// SPDX-License-Identifier: MIT
#include "accessibilitybus.h"
#include "procinfo.h"
#include "qsayings.h"
#include "refusedport.h"
#include "testwarnings.h"
#include "xsession.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>

#include <X11/keysym.h>

// Runs the built client program, and the built server where a fetch needs one, as child processes
// on an X display and an accessibility bus that the test starts itself. initTestCase() sets up the
// display, the bus and the directories once; the tests share them, so settings that one client run
// saves are there for the next. A window test starts the client with startClientWindow(), sends it
// keys through x and reads the outcome with waitForTree(), which polls the bus. finish() then
// checks a normal exit. The help and version test opens no window and compares printed output and
// exit code instead.
class tst_MotletClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fetchesFromTheRealServer_data();
    void fetchesFromTheRealServer();
    void errorTextIsHeard();
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void windowIdentity();

private:
    void prepare(QProcess &process, const QString &program);
    bool finish(QProcess &process, int expectedCode);
    xcb_window_t startClientWindow(QProcess &client);
    QList<AccessibilityBus::Node> waitForTree(const std::function<bool(const QList<AccessibilityBus::Node> &)> &ready);

    XSession x;
    AccessibilityBus bus;
    QTemporaryDir runtimeDir;
    QTemporaryDir configDir;
};

void tst_MotletClient::initTestCase()
{
    // Qt Test runs initTestCase() before the first init(), so the set-up needs this call of its
    // own.
    TestSupport::failOnUnexpectedWarnings();
    QString error;
    QVERIFY2(x.start(&error), qPrintable(error));
    QVERIFY2(bus.start(&error), qPrintable(error));
    QVERIFY(runtimeDir.isValid());
    QVERIFY(configDir.isValid());
    // Mode 0700, which the XDG base directory specification requires of a runtime directory.
    QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void tst_MotletClient::init()
{
    TestSupport::failOnUnexpectedWarnings();
}

// Sets environment and program but starts nothing, so a caller can still change the environment,
// as helpAndVersionNeedNoDisplay() does.
void tst_MotletClient::prepare(QProcess &process, const QString &program)
{
    // A desktop session's environment: its own display, runtime and
    // settings directories, and a session bus with the accessibility bus.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir.path());
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    // Only the client's tree is read in these tests, so the server runs without the accessibility
    // bus's settings.
    if (program != QLatin1String(MOTLET_SERVER_BINARY))
        bus.prepareProgram(&env);
    process.setProcessEnvironment(env);
    process.setProgram(program);
}

bool tst_MotletClient::finish(QProcess &process, int expectedCode)
{
    // waitForFinished() also returns false for a process whose end QProcess has already handled,
    // so this has to be the first wait after the program was told to close.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        qWarning("the program did not end");
        return false;
    }
    const QByteArray err = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != expectedCode) {
        qWarning("exit status %d (crashed: %d), stderr \"%s\"", process.exitCode(),
                 process.exitStatus() == QProcess::CrashExit, err.constData());
        return false;
    }
    return true;
}

// Starts the client window and tells its X window; 0 if none appeared.
xcb_window_t tst_MotletClient::startClientWindow(QProcess &client)
{
    prepare(client, QStringLiteral(MOTLET_CLIENT_GUI_BINARY));
    client.start();
    if (!client.waitForStarted())
        return 0;
    return x.waitForWindow("Motlet Client", 10000);
}

// Polls the client's tree until ready accepts it, for up to 15 seconds, and returns the last tree
// read even if it was never accepted. Callers therefore check the result again. ready runs at
// least twice, the second time on the same nodes for the warning, so it must bear being repeated.
QList<AccessibilityBus::Node> tst_MotletClient::waitForTree(
    const std::function<bool(const QList<AccessibilityBus::Node> &)> &ready)
{
    QList<AccessibilityBus::Node> nodes;
    QString error;
    (void)QTest::qWaitFor([&] {
        nodes = bus.tree(QStringLiteral("motlet-client-gui"), &error);
        return ready(nodes);
    }, 15000);
    if (!ready(nodes))
        qWarning("%s", qPrintable(error));
    return nodes;
}

void tst_MotletClient::fetchesFromTheRealServer_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Esc") << QStringLiteral("Esc");
    QTest::newRow("the desktop's Quit keys") << QStringLiteral("Ctrl+Q");
    QTest::newRow("window close") << QStringLiteral("close");
}

void tst_MotletClient::fetchesFromTheRealServer()
{
    QFETCH(QString, how);
    QFile::remove(configDir.path() + QStringLiteral("/Motlet/motlet-client-gui.conf"));

    QProcess server;
    prepare(server, QStringLiteral(MOTLET_SERVER_BINARY));
    server.start();
    QVERIFY(server.waitForStarted());
    const QList<ProcInfo::ListeningSocket> sockets = ProcInfo::waitForListeningSockets(server.processId());
    QVERIFY(!sockets.isEmpty());
    const QByteArray port = QByteArray::number(sockets.at(0).port);

    QProcess client;
    const xcb_window_t window = startClientWindow(client);
    QVERIFY(window);

    // What a screen reader finds: named fields, the host's label, and the
    // first status text.
    auto find = [](const QList<AccessibilityBus::Node> &nodes, const QString &role,
                   const QString &name) -> const AccessibilityBus::Node * {
        for (const AccessibilityBus::Node &node : nodes) {
            if (node.role == role && (name.isNull() || node.name == name))
                return &node;
        }
        return nullptr;
    };
    // The port field's text once it is the one expected, or what it is when
    // the wait ends.
    auto portTextOnceItShows = [&](const QString &expected) {
        const QList<AccessibilityBus::Node> shown = waitForTree([&](const QList<AccessibilityBus::Node> &nodes) {
            const AccessibilityBus::Node *field = find(nodes, QStringLiteral("text"), QStringLiteral("Port"));
            return field && field->text == expected;
        });
        const AccessibilityBus::Node *field = find(shown, QStringLiteral("text"), QStringLiteral("Port"));
        return field ? field->text : QStringLiteral("(no port field)");
    };
    QList<AccessibilityBus::Node> nodes = waitForTree([&](const QList<AccessibilityBus::Node> &nodes) {
        return find(nodes, QStringLiteral("text"), QStringLiteral("Port")) != nullptr;
    });
    const AccessibilityBus::Node *portField = find(nodes, QStringLiteral("text"), QStringLiteral("Port"));
    QVERIFY(portField);
    const AccessibilityBus::Node *hostField = find(nodes, QStringLiteral("text"), QStringLiteral("Host"));
    QVERIFY(hostField);
    QCOMPARE(hostField->text, QStringLiteral("localhost"));
    QCOMPARE(hostField->labelledBy, QStringList{ QStringLiteral("Host:") });
    // The window has looked for servers here: this one, and perhaps others
    // of this user that run on the machine.
    const AccessibilityBus::Node *sayingText = find(nodes, QStringLiteral("text"), QStringLiteral("Saying"));
    QVERIFY(sayingText);
    QVERIFY2(sayingText->text.contains(QLatin1String("Motlet Server")), qPrintable(sayingText->text));

    // The port field has the focus once the window has it (a key that
    // types nothing gives it the focus, as a click would); type the port
    // the server listens on over what is there, and press Return.
    x.pressKey(window, XK_Shift_L);
    nodes = waitForTree([&](const QList<AccessibilityBus::Node> &nodes) {
        const AccessibilityBus::Node *field = find(nodes, QStringLiteral("text"), QStringLiteral("Port"));
        return field && field->focused;
    });
    portField = find(nodes, QStringLiteral("text"), QStringLiteral("Port"));
    QVERIFY(portField && portField->focused);
    x.typeChord(window, { XK_Control_L, XK_a });
    for (char digit : port)
        x.pressKey(window, xcb_keysym_t(XK_0 + (digit - '0')));
    QCOMPARE(portTextOnceItShows(QString::fromLatin1(port)), QString::fromLatin1(port));
    QString error;
    QVERIFY2(bus.startRecording(QStringLiteral("motlet-client-gui"), &error), qPrintable(error));
    x.pressKey(window, XK_Return);
    // A screen reader reads the saying itself.
    QString shown;
    nodes = waitForTree([&](const QList<AccessibilityBus::Node> &nodes) {
        const AccessibilityBus::Node *text = find(nodes, QStringLiteral("text"), QStringLiteral("Saying"));
        for (const char *saying : sayings) {
            if (text && text->text == QLatin1String(saying))
                shown = text->text;
        }
        return !shown.isEmpty();
    });
    QVERIFY2(!shown.isEmpty(), "no saying in what the screen reader reads");
    portField = find(nodes, QStringLiteral("text"), QStringLiteral("Port"));
    QVERIFY(portField);
    QCOMPARE(portField->text, QString::fromLatin1(port));

    // What a reader is given as the saying comes, without a move of the
    // user's: an announcement of it where the toolkit has them (Qt 6.8
    // on); before, the focus on the text that holds it, which a reader
    // speaks. The host field is left alone: no name or text of its
    // changes.
    QTest::qWait(500);
    const QStringList events = bus.stopRecording();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    const QString heard = QStringLiteral("object:announcement\t");
#else
    const QString heard = QStringLiteral("object:state-changed:focused\t1\ttext\tSaying\t");
#endif
    bool sayingHeard = false;
    for (const QString &event : events) {
        sayingHeard = sayingHeard || event == heard + shown || (event.startsWith(heard) && event.endsWith(QLatin1Char('\t') + shown));
        QVERIFY2(!event.contains(QLatin1String("\tHost\t")), qPrintable(event));
    }
    QVERIFY2(sayingHeard, qPrintable(events.join(QLatin1Char('\n'))));

    // The keyboard reaches the saying (Tab past the button beside the port
    // where it is not there already), selects and copies it.
    nodes = waitForTree([&](const QList<AccessibilityBus::Node> &nodes) {
        return find(nodes, QStringLiteral("text"), QStringLiteral("Saying")) != nullptr;
    });
    sayingText = find(nodes, QStringLiteral("text"), QStringLiteral("Saying"));
    if (!sayingText || !sayingText->focused) {
        x.pressKey(window, XK_Tab);
        x.pressKey(window, XK_Tab);
    }
    nodes = waitForTree([&](const QList<AccessibilityBus::Node> &nodes) {
        const AccessibilityBus::Node *text = find(nodes, QStringLiteral("text"), QStringLiteral("Saying"));
        return text && text->focused;
    });
    sayingText = find(nodes, QStringLiteral("text"), QStringLiteral("Saying"));
    QVERIFY(sayingText && sayingText->focused);
    x.typeChord(window, { XK_Control_L, XK_a });
    x.typeChord(window, { XK_Control_L, XK_c });
    QString copied;
    (void)QTest::qWaitFor([&] {
        copied = x.clipboardText(1000);
        return copied == shown;
    }, 10000);
    QCOMPARE(copied, shown);

    if (how == QLatin1String("Esc"))
        x.pressKey(window, XK_Escape);
    else if (how == QLatin1String("Ctrl+Q"))
        x.typeChord(window, { XK_Control_L, XK_q });
    else
        x.requestClose(window);
    QVERIFY(finish(client, 0));

    // The next start offers the host and port of that fetch.
    QSettings settings(configDir.path() + QStringLiteral("/Motlet/motlet-client-gui.conf"),
                       QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("port")).toString(), QString::fromLatin1(port));
    const xcb_window_t again = startClientWindow(client);
    QVERIFY(again);
    const QString portAgain = portTextOnceItShows(QString::fromLatin1(port));
    QCOMPARE(portAgain, QString::fromLatin1(port));
    x.pressKey(again, XK_Escape);
    QVERIFY(finish(client, 0));

    const xcb_window_t serverWindow = x.waitForWindow("Motlet Server 2", 10000);
    QVERIFY(serverWindow);
    x.pressKey(serverWindow, XK_Escape);
    QVERIFY(finish(server, 0));
}

void tst_MotletClient::errorTextIsHeard()
{
    // A port that nobody listens on.
    const RefusedPort refused;
    QVERIFY(refused.isValid());
    const quint16 closedPort = refused.port();
    QProcess client;
    const xcb_window_t window = startClientWindow(client);
    QVERIFY(window);
    auto focusedPort = [](const QList<AccessibilityBus::Node> &nodes) {
        for (const AccessibilityBus::Node &node : nodes) {
            if (node.role == QLatin1String("text") && node.name == QLatin1String("Port") && node.focused)
                return true;
        }
        return false;
    };
    x.pressKey(window, XK_Shift_L);
    QVERIFY(focusedPort(waitForTree(focusedPort)));
    // The settings file is not removed in this test, so the field may hold a port from an earlier
    // fetch. With everything selected, the first digit replaces it instead of adding to it.
    x.typeChord(window, { XK_Control_L, XK_a });
    for (char digit : QByteArray::number(closedPort))
        x.pressKey(window, xcb_keysym_t(XK_0 + (digit - '0')));
    x.pressKey(window, XK_Return);

    // The message a screen reader reads names the port that was refused.
    const QString words = QStringLiteral("Could not connect to localhost port %1: Connection refused.").arg(closedPort);
    // The words may reach the reader as a node's name, description or text, with more around them,
    // so all three are searched for the sentence.
    auto heard = [&words](const QList<AccessibilityBus::Node> &nodes) {
        for (const AccessibilityBus::Node &node : nodes) {
            if (node.name.contains(words) || node.description.contains(words) || node.text.contains(words))
                return true;
        }
        return false;
    };
    const QList<AccessibilityBus::Node> nodes = waitForTree(heard);
    QStringList seen;
    for (const AccessibilityBus::Node &node : nodes)
        seen << node.role + QLatin1Char('\t') + node.name + QLatin1Char('\t') + node.text;
    QVERIFY2(heard(nodes), qPrintable(seen.join(QLatin1Char('\n'))));
    // This test does not check how the client ends. finish() would not do here, since it reports a
    // killed process as a crash.
    client.kill();
    client.waitForFinished();
}

void tst_MotletClient::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    // The command's name, not the path it was run by.
    const QByteArray usage = "Usage: motlet-client-gui [options]\n";
    QTest::newRow("--help") << QStringLiteral("--help") << 0 << usage << QByteArray();
    QTest::newRow("-h") << QStringLiteral("-h") << 0 << usage << QByteArray();
    QTest::newRow("--version") << QStringLiteral("--version") << 0 << QByteArray("motlet-client-gui 1.0\n")
                               << QByteArray();
    QTest::newRow("an unknown option") << QStringLiteral("--colour") << 1 << QByteArray()
                                       << QByteArray("motlet-client-gui: Unknown option 'colour'.\n");
}

void tst_MotletClient::helpAndVersionNeedNoDisplay()
{
    QFETCH(QString, option);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    QProcess client;
    prepare(client, QStringLiteral(MOTLET_CLIENT_GUI_BINARY));
    QProcessEnvironment env = client.processEnvironment();
    // An unknown option is told once the window system is up: that one
    // starts offscreen, the others have no display at all.
    if (exitCode == 0) {
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    client.setProcessEnvironment(env);
    client.setArguments({ option });
    client.start();
    // finish() is not used because it would read standard error away before the comparison below.
    QVERIFY(client.waitForFinished(10000));
    QCOMPARE(client.exitStatus(), QProcess::NormalExit);
    QCOMPARE(client.exitCode(), exitCode);
    // Only as many bytes as out holds are compared. For --help that is the 35 bytes of the usage
    // line, so the option list after it may change freely.
    QCOMPARE(client.readAllStandardOutput().left(out.size()), out);
    QCOMPARE(client.readAllStandardError(), err);
}

void tst_MotletClient::windowIdentity()
{
    QProcess client;
    const xcb_window_t window = startClientWindow(client);
    QVERIFY(window);

    // The built-in icon: the theme has none installed here.
    const QByteArray icon = x.property(window, "_NET_WM_ICON");
    // The property starts with a width and a height of 4 bytes each, so more than 8 bytes means
    // that pixels follow.
    QVERIFY2(icon.size() > 8, qPrintable(QString::number(icon.size())));
    // WM_CLASS holds two strings, each ended by a NUL: twice 17 characters and a NUL make 36
    // bytes. The length is passed below because QByteArray would otherwise stop at the first NUL.
    const QByteArray wmClass = x.property(window, "WM_CLASS");
    // Instance and class, as the menu entry's StartupWMClass names it.
    QCOMPARE(wmClass, QByteArray("motlet-client-gui\0motlet-client-gui\0", 36));
    x.pressKey(window, XK_Escape);
    QVERIFY(finish(client, 0));
}



// The test process itself opens no window through Qt, so a QCoreApplication is enough and it needs
// no display of its own at the start.
QTEST_GUILESS_MAIN(tst_MotletClient)
#include "tst_motletclient.moc"
