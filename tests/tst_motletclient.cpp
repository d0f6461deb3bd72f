// SPDX-License-Identifier: MIT
#include "accessibilitybus.h"
#include "procinfo.h"
#include "qsayings.h"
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

class tst_MotletClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fetchesFromTheRealServer_data();
    void fetchesFromTheRealServer();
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
    TestSupport::failOnUnexpectedWarnings();
    QString error;
    QVERIFY2(x.start(&error), qPrintable(error));
    QVERIFY2(bus.start(&error), qPrintable(error));
    QVERIFY(runtimeDir.isValid());
    QVERIFY(configDir.isValid());
    QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void tst_MotletClient::init()
{
    TestSupport::failOnUnexpectedWarnings();
}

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
    if (program != QLatin1String(MOTLET_SERVER_BINARY))
        bus.prepareProgram(&env);
    process.setProcessEnvironment(env);
    process.setProgram(program);
}

bool tst_MotletClient::finish(QProcess &process, int expectedCode)
{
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
    QTest::addColumn<bool>("byEscape");

    QTest::newRow("Esc") << true;
    QTest::newRow("window close") << false;
}

void tst_MotletClient::fetchesFromTheRealServer()
{
    QFETCH(bool, byEscape);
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
    QCOMPARE(portField->text, QString());
    const AccessibilityBus::Node *hostField = find(nodes, QStringLiteral("text"), QStringLiteral("Host"));
    QVERIFY(hostField);
    QCOMPARE(hostField->text, QStringLiteral("localhost"));
    const AccessibilityBus::Node *hostCombo = find(nodes, QStringLiteral("combo box"), QString());
    QVERIFY(hostCombo);
    QCOMPARE(hostCombo->labelledBy, QStringList{ QStringLiteral("Host:") });
    const QString firstStatus = QStringLiteral("Start the Motlet Server, then type the port its window shows and press Fetch.");
    QVERIFY(find(nodes, QStringLiteral("label"), firstStatus));

    // The port field has the focus once the window has it (a key that
    // types nothing gives it the focus, as a click would); type the port
    // the server listens on, and press Return.
    x.pressKey(window, XK_Shift_L);
    nodes = waitForTree([&](const QList<AccessibilityBus::Node> &nodes) {
        const AccessibilityBus::Node *field = find(nodes, QStringLiteral("text"), QStringLiteral("Port"));
        return field && field->focused;
    });
    portField = find(nodes, QStringLiteral("text"), QStringLiteral("Port"));
    QVERIFY(portField && portField->focused);
    for (char digit : port)
        x.pressKey(window, xcb_keysym_t(XK_0 + (digit - '0')));
    QCOMPARE(portTextOnceItShows(QString::fromLatin1(port)), QString::fromLatin1(port));
    x.pressKey(window, XK_Return);
    const AccessibilityBus::Node *status = nullptr;
    nodes = waitForTree([&](const QList<AccessibilityBus::Node> &nodes) {
        for (const char *saying : sayings) {
            if (find(nodes, QStringLiteral("label"), QString::fromLatin1(saying)))
                return true;
        }
        return false;
    });
    for (const char *saying : sayings) {
        if (!status)
            status = find(nodes, QStringLiteral("label"), QString::fromLatin1(saying));
    }
    QVERIFY2(status, "no saying in the window");
    portField = find(nodes, QStringLiteral("text"), QStringLiteral("Port"));
    QVERIFY(portField);
    QCOMPARE(portField->text, QString::fromLatin1(port));

    if (byEscape)
        x.pressKey(window, XK_Escape);
    else
        x.requestClose(window);
    QVERIFY(finish(client, 0));

    // The next start offers the host and port of that fetch.
    QSettings settings(configDir.path() + QStringLiteral("/Motlet/motlet-client-gui.conf"),
                       QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("port")).toString(), QString::fromLatin1(port));
    const xcb_window_t again = startClientWindow(client);
    QVERIFY(again);
    QCOMPARE(portTextOnceItShows(QString::fromLatin1(port)), QString::fromLatin1(port));
    x.pressKey(again, XK_Escape);
    QVERIFY(finish(client, 0));

    const xcb_window_t serverWindow = x.waitForWindow("Motlet Server 2", 10000);
    QVERIFY(serverWindow);
    x.pressKey(serverWindow, XK_Escape);
    QVERIFY(finish(server, 0));
}

void tst_MotletClient::windowIdentity()
{
    QProcess client;
    const xcb_window_t window = startClientWindow(client);
    QVERIFY(window);

    // The built-in icon: the theme has none installed here.
    const QByteArray icon = x.property(window, "_NET_WM_ICON");
    QVERIFY2(icon.size() > 8, qPrintable(QString::number(icon.size())));
    const QByteArray wmClass = x.property(window, "WM_CLASS");
    // Instance and class, as the menu entry's StartupWMClass names it.
    QCOMPARE(wmClass, QByteArray("motlet-client-gui\0motlet-client-gui\0", 36));
    x.pressKey(window, XK_Escape);
    QVERIFY(finish(client, 0));
}



QTEST_GUILESS_MAIN(tst_MotletClient)
#include "tst_motletclient.moc"
