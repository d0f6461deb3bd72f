// SPDX-License-Identifier: MIT
#include "accessibilitybus.h"
#include "fetch.h"
#include "preparedprocess.h"
#include "procinfo.h"
#include "qsayings.h"
#include "takenports.h"
#include "xsession.h"
#include "testwarnings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTime>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <X11/keysym.h>

class tst_MotletServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void initTestCase();
    void servesAndEnds_data();
    void servesAndEnds();
    void endsWhenClosedAsItComesUp_data();
    void endsWhenClosedAsItComesUp();
    void picksAreSeededWithTheTimeOfDay();
    void seedIsTheSecondOfTheDay_data();
    void seedIsTheSecondOfTheDay();
    void listenFailureExitsWithOne();
    void windowIdentity_data();
    void windowIdentity();
    void themeIndexIsNotKept();
    void portCanBeCopied_data();
    void portCanBeCopied();
    void accessibleNames();
    void withoutADisplay_data();
    void withoutADisplay();
    void startMessagesStillShow();

    void tooFewDescriptorsSayWhy_data();
    void tooFewDescriptorsSayWhy();
    void lowSoftLimitIsRaised();
    void servesAtEveryLimit_data();
    void servesAtEveryLimit();
    void paintingNeedsNoNewDescriptors();

private:
    void prepare(QProcess &process);
    bool finish(QProcess &process, int expectedCode);
    // Starts the program and waits for its window and its port.
    bool startWindow(QProcess &server, xcb_window_t *window, quint16 *port);
    // As prepare(), with the data directories (and so the icon theme) in data.
    void prepareWithTheme(QProcess &process, const QTemporaryDir &data);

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
// printed nothing but the toolkit's known harmless messages.
bool tst_MotletServer::finish(QProcess &process, int expectedCode)
{
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
        qWarning("the program did not end");
        return false;
    }
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = TestSupport::withoutHarmlessProgramMessages(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != expectedCode
        || !out.isEmpty() || !err.isEmpty()) {
        qWarning("exit status %d (crashed: %d), stdout \"%s\", stderr \"%s\"", process.exitCode(),
                 process.exitStatus() == QProcess::CrashExit, out.constData(), err.constData());
        return false;
    }
    return true;
}

static bool writeLargeIconTheme(const QString &dataDir, int directories);

void tst_MotletServer::servesAndEnds_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Esc") << "escape";
    QTest::newRow("Ctrl+Q") << "ctrl+q";
    QTest::newRow("window close") << "close";
}

void tst_MotletServer::servesAndEnds()
{
    QFETCH(QString, how);

    QProcess server;
    prepare(server);
    server.start();
    QVERIFY(server.waitForStarted());

    const QList<ProcInfo::ListeningSocket> sockets = ProcInfo::waitForListeningSockets(server.processId());
    QVERIFY(!sockets.isEmpty());
    QCOMPARE(sockets.size(), 1);
    QCOMPARE(sockets.at(0).family, QStringLiteral("tcp"));
    QCOMPARE(sockets.at(0).address, QByteArray("00000000"));

    const xcb_window_t window = x.waitForWindow("Motlet Server 2", 10000);
    QVERIFY(window);
    for (int i = 0; i < 3; ++i) {
        const QByteArray frame = fetch(sockets.at(0).port);
        QVERIFY2(sayingIndexOf(frame) >= 0, frame.toHex(' ').constData());
    }

    if (how == QLatin1String("escape"))
        x.pressKey(window, XK_Escape);
    else if (how == QLatin1String("ctrl+q"))
        x.typeChord(window, { XK_Control_L, XK_q });
    else
        x.requestClose(window);
    QVERIFY(finish(server, 0));
}

void tst_MotletServer::endsWhenClosedAsItComesUp_data()
{
    QTest::addColumn<bool>("byKey");

    QTest::newRow("Esc") << true;
    QTest::newRow("window close") << false;
}

void tst_MotletServer::endsWhenClosedAsItComesUp()
{
    QFETCH(bool, byKey);

    // The window is on the screen a while before the program is done
    // starting; a large icon theme, whose index it reads then, makes that
    // while longer. Closed in it, the window must stay closed and the
    // program end, as it does later.
    QTemporaryDir data;
    QVERIFY(data.isValid());
    QVERIFY(writeLargeIconTheme(data.path(), 6000));
    QProcess server;
    prepareWithTheme(server, data);
    server.start();
    QVERIFY(server.waitForStarted());
    const xcb_window_t window = x.waitForWindow("Motlet Server 2", 10000);
    QVERIFY(window);
    if (byKey)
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
    const QList<ProcInfo::ListeningSocket> sockets = ProcInfo::waitForListeningSockets(server.processId());
    QVERIFY(!sockets.isEmpty());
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

void tst_MotletServer::seedIsTheSecondOfTheDay_data()
{
    QTest::addColumn<qint64>("clock");
    QTest::addColumn<QString>("timeZone");
    QTest::addColumn<int>("seed");

    // 15 June 2026, 00:00:00 UTC.
    const qint64 day = 1781481600;
    QTest::newRow("first second of a day") << day << "UTC0" << 0;
    QTest::newRow("second second of a day") << day + 1 << "UTC0" << 1;
    QTest::newRow("an afternoon") << day + 15 * 3600 + 30 * 60 + 7 << "UTC0" << 55807;
    QTest::newRow("last second of a day") << day + 86399 << "UTC0" << 86399;
    // The day is the local one: two hours east of UTC, 22:00 UTC is
    // midnight, and 21:59:59 UTC the last second of the day before.
    QTest::newRow("local midnight east of UTC") << day + 22 * 3600 << "EAST-2" << 0;
    QTest::newRow("local last second east of UTC") << day + 22 * 3600 - 1 << "EAST-2" << 86399;
}

void tst_MotletServer::seedIsTheSecondOfTheDay()
{
    QFETCH(qint64, clock);
    QFETCH(QString, timeZone);
    QFETCH(int, seed);

    // With the calendar clock pinned, the picks are exactly those of the
    // one seed.
    QProcess server;
    prepare(server);
    QProcessEnvironment env = server.processEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MOTLET_PINNED_CLOCK_LIBRARY));
    env.insert(QStringLiteral("MOTLET_PINNED_CLOCK"), QString::number(clock));
    env.insert(QStringLiteral("TZ"), timeZone);
    // A program built with the address sanitizer will not start unless its
    // runtime is the first library loaded; the clock's does without that.
    QString sanitizer = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!sanitizer.isEmpty())
        sanitizer += QLatin1Char(':');
    env.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer + QStringLiteral("verify_asan_link_order=0"));
    server.setProcessEnvironment(env);
    server.start();
    QVERIFY(server.waitForStarted());
    const QList<ProcInfo::ListeningSocket> sockets = ProcInfo::waitForListeningSockets(server.processId());
    QVERIFY(!sockets.isEmpty());
    const xcb_window_t window = x.waitForWindow("Motlet Server 2", 10000);
    QVERIFY(window);
    QList<int> picks;
    for (int i = 0; i < 30; ++i)
        picks << sayingIndexOf(fetch(sockets.at(0).port));
    x.pressKey(window, XK_Escape);
    QVERIFY(finish(server, 0));

    std::srand(unsigned(seed));
    QList<int> expected;
    for (int i = 0; i < picks.size(); ++i)
        expected << std::rand() % 7;
    QCOMPARE(picks, expected);
}

void tst_MotletServer::listenFailureExitsWithOne()
{
    PreparedProcess server;
    prepare(server);
    // In a network namespace of its own, the program finds every port it
    // could be given already taken by two listeners that it inherits.
    server.setPreparation(&takeEveryPort);
    server.start();
    QVERIFY(server.waitForStarted());

    // The wait runs the event loop, so that the child's exit is seen if it
    // could not make its namespace.
    xcb_window_t box = 0;
    QTRY_VERIFY_WITH_TIMEOUT((box = x.findWindow("Motlet Server"))
                                     || server.state() == QProcess::NotRunning,
                             10000);
    if (!box && server.exitCode() >= 97)
        QSKIP("this machine does not let the test make a network namespace");
    QVERIFY(box);
    // The empty dialog is never shown.
    QVERIFY(!x.findWindow("Motlet Server 2"));
    QVERIFY(server.state() == QProcess::Running);
    x.pressKey(box, XK_Return);
    QVERIFY(finish(server, 1));
}

bool tst_MotletServer::startWindow(QProcess &server, xcb_window_t *window, quint16 *port)
{
    server.start();
    if (!server.waitForStarted())
        return false;
    QList<ProcInfo::ListeningSocket> sockets;
    QDeadlineTimer deadline(10000);
    while ((sockets = ProcInfo::listeningSockets(server.processId())).isEmpty() && !deadline.hasExpired())
        QTest::qWait(50);
    if (sockets.isEmpty())
        return false;
    *port = sockets.at(0).port;
    *window = x.waitForWindow("Motlet Server 2", 10000);
    return *window != 0;
}

// The largest of the images a window's _NET_WM_ICON holds (each its width,
// its height and its ARGB pixels), and all their widths.
static QImage largestIcon(const QByteArray &icon, QList<int> *sizes = nullptr)
{
    const quint32 *words = reinterpret_cast<const quint32 *>(icon.constData());
    const qsizetype count = icon.size() / 4;
    QImage largest;
    for (qsizetype at = 0; at + 2 <= count;) {
        const int width = int(words[at]);
        const int height = int(words[at + 1]);
        if (width <= 0 || height <= 0 || at + 2 + qsizetype(width) * height > count)
            return QImage();
        if (sizes)
            *sizes << width;
        if (width > largest.width()) {
            largest = QImage(width, height, QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y)
                memcpy(largest.scanLine(y), words + at + 2 + qsizetype(y) * width, size_t(width) * 4);
        }
        at += 2 + qsizetype(width) * height;
    }
    return largest;
}

void tst_MotletServer::windowIdentity_data()
{
    QTest::addColumn<bool>("themeIcon");

    QTest::newRow("built-in icon") << false;
    QTest::newRow("installed theme icon") << true;
}

void tst_MotletServer::windowIdentity()
{
    QFETCH(bool, themeIcon);

    // The desktop ties a window to its menu entry by its class, and shows
    // the icon the window names. The icon comes from the icon theme where
    // it is installed (here a plain blue one), else from the program.
    QTemporaryDir data;
    QVERIFY(data.isValid());
    if (themeIcon) {
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("icons/hicolor/scalable/apps")));
        QFile index(data.filePath(QStringLiteral("icons/hicolor/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n"
                    "[scalable/apps]\nSize=128\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        index.close();
        QFile svg(data.filePath(QStringLiteral("icons/hicolor/scalable/apps/net.motlet.MotletServer.svg")));
        QVERIFY(svg.open(QIODevice::WriteOnly));
        svg.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                  "<rect width=\"64\" height=\"64\" fill=\"#0000ff\"/></svg>");
    }
    QProcess server;
    prepareWithTheme(server, data);
    xcb_window_t window = 0;
    quint16 port = 0;
    QVERIFY(startWindow(server, &window, &port));

    // WM_CLASS: the instance, then the class, which the menu entry names.
    const QByteArray wmClass = x.property(window, "WM_CLASS");
    const QList<QByteArray> parts = wmClass.split('\0');
    QCOMPARE(parts.size(), 3);
    QFile entry(QStringLiteral(MOTLET_SOURCE_DIR "/dist/net.motlet.MotletServer.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QByteArray entryText = entry.readAll();
    QVERIFY(entryText.contains("\nStartupWMClass=" + parts.at(1) + '\n'));
    QCOMPARE(parts.at(1), QByteArray("motlet-server"));

    QList<int> sizes;
    QImage largest = largestIcon(x.property(window, "_NET_WM_ICON"), &sizes);
    QVERIFY2(!largest.isNull(), "the window names no icon");
    if (themeIcon) {
        // The theme's icon comes once the window is on screen.
        const auto centre = [&] {
            const QImage shown = largestIcon(x.property(window, "_NET_WM_ICON"));
            return shown.isNull() ? QRgb(0) : shown.pixel(shown.width() / 2, shown.height() / 2);
        };
        QTRY_COMPARE_WITH_TIMEOUT(centre(), qRgb(0, 0, 255), 5000);
    } else {
        // Where the theme has no icon, nothing was loaded to read images:
        // a reader that has to guess the format loads every image plugin
        // and the libraries behind them, which made the window come later.
        // A delivery shows that the start is over.
        QVERIFY(sayingIndexOf(fetch(port)) >= 0);
        QFile maps(QStringLiteral("/proc/%1/maps").arg(server.processId()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QByteArrayList plugins;
        for (const QByteArray &line : maps.readAll().split('\n')) {
            if (line.contains("/imageformats/") || line.contains("/iconengines/"))
                plugins << line.mid(line.lastIndexOf(' ') + 1);
        }
        QVERIFY2(plugins.isEmpty(), plugins.join(", ").constData());

        // The built-in images, just as they are drawn.
        QVERIFY2(sizes.contains(16) && sizes.contains(128), qPrintable(QString::number(sizes.size())));
        const QImage expected = QImage(QStringLiteral(MOTLET_SOURCE_DIR "/dist/icons/net.motlet.MotletServer-%1.png")
                                           .arg(largest.width()))
                                        .convertToFormat(QImage::Format_ARGB32);
        // The toolkit hands the images over premultiplied and back, which
        // rounds the colour of pixels that are nearly transparent.
        QCOMPARE(largest.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb seen = largest.pixel(x, y);
                const QRgb drawn = expected.pixel(x, y);
                const int tolerance = qAlpha(drawn) < 32 ? 255 : 4;
                if (qAbs(qAlpha(seen) - qAlpha(drawn)) > 1 || qAbs(qRed(seen) - qRed(drawn)) > tolerance
                    || qAbs(qGreen(seen) - qGreen(drawn)) > tolerance
                    || qAbs(qBlue(seen) - qBlue(drawn)) > tolerance)
                    ++differing;
            }
        }
        QCOMPARE(differing, 0);
    }

    x.pressKey(window, XK_Escape);
    QVERIFY(finish(server, 0));
}

// An icon theme of many directories in dataDir, as XDG_DATA_DIRS names it:
// reading its index takes a while and memory.
static bool writeLargeIconTheme(const QString &dataDir, int directories)
{
    if (!QDir(dataDir).mkpath(QStringLiteral("icons/hicolor")))
        return false;
    QByteArray names;
    QByteArray sections;
    for (int i = 0; i < directories; ++i) {
        const QByteArray size = QByteArray::number(16 + i % 8 * 16);
        const QByteArray name = "apps" + QByteArray::number(i) + '/' + size;
        names += (i ? "," : "") + name;
        sections += "\n[" + name + "]\nSize=" + size + "\nContext=Applications\nType=Threshold\n";
    }
    QFile index(dataDir + QStringLiteral("/icons/hicolor/index.theme"));
    return index.open(QIODevice::WriteOnly)
            && index.write("[Icon Theme]\nName=Hicolor\nDirectories=" + names + '\n' + sections) > 0;
}

void tst_MotletServer::prepareWithTheme(QProcess &process, const QTemporaryDir &data)
{
    prepare(process);
    QProcessEnvironment env = process.processEnvironment();
    env.insert(QStringLiteral("XDG_DATA_DIRS"), data.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.filePath(QStringLiteral("home")));
    process.setProcessEnvironment(env);
}

void tst_MotletServer::themeIndexIsNotKept()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer's allocator holds freed memory back on purpose");
#endif
    // Looking the icon up reads the icon theme's whole index. A large one
    // (3,000 directories, four times the usual theme's) must leave the
    // running server less than a megabyte larger than a small one does:
    // the toolkit keeps little of what it reads.
    const auto residentWithTheme = [this](int directories) -> qint64 {
        QTemporaryDir data;
        if (!data.isValid() || !writeLargeIconTheme(data.path(), directories))
            return -1;
        QProcess server;
        prepareWithTheme(server, data);
        xcb_window_t window = 0;
        quint16 port = 0;
        const bool served = startWindow(server, &window, &port) && sayingIndexOf(fetch(port)) >= 0;
        const qint64 resident = served ? ProcInfo::residentKiB(server.processId()) : -1;
        // How the program ends is for the other tests.
        server.kill();
        server.waitForFinished();
        return resident;
    };
    // What a window holds besides varies from run to run with when its
    // paints come (a backing store is about a megabyte): the least of two
    // runs is what each theme leaves for good.
    const auto leastResident = [&](int directories) -> qint64 {
        const qint64 first = residentWithTheme(directories);
        const qint64 second = residentWithTheme(directories);
        return first > 0 && second > 0 ? qMin(first, second) : -1;
    };
    const qint64 small = leastResident(1);
    const qint64 large = leastResident(3000);
    QVERIFY(small > 0);
    QVERIFY(large > 0);
    QVERIFY2(large - small < 1024,
             qPrintable(QStringLiteral("%1 KiB with the large theme, %2 KiB with the small one")
                            .arg(large).arg(small)));
}

// Where the last digit of the window's first line of text is, if the
// grab shows one: the line ends with the port and a full stop, and has
// the window's background above, below and to the right of it.
static bool lastDigitOfFirstLine(const QImage &shown, QPoint *at)
{
    if (shown.isNull())
        return false;
    auto inked = [&](int x, int y) { return qGray(shown.pixel(x, y)) < 96; };
    auto rowInked = [&](int y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (inked(x, y))
                return true;
        }
        return false;
    };
    int top = 0;
    while (top < shown.height() && !rowInked(top))
        ++top;
    int bottom = top;
    while (bottom < shown.height() && rowInked(bottom))
        ++bottom;
    int right = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (inked(x, y))
                right = qMax(right, x);
    if (top == 0 || bottom == shown.height() || right == 0 || right == shown.width() - 1)
        return false;
    *at = QPoint(right - (bottom - top) / 2, (top + bottom) / 2);
    return true;
}

void tst_MotletServer::portCanBeCopied_data()
{
    QTest::addColumn<bool>("byMouse");

    QTest::newRow("keyboard") << false;
    QTest::newRow("double-click") << true;
}

void tst_MotletServer::portCanBeCopied()
{
    QFETCH(bool, byMouse);

    QProcess server;
    prepare(server);
    xcb_window_t window = 0;
    quint16 port = 0;
    QVERIFY(startWindow(server, &window, &port));

    // The program may still be starting when the first keys come: try again
    // until the clipboard holds what was selected, or the time is up.
    QString copied;
    QDeadlineTimer deadline(15000);
    do {
        if (byMouse) {
            // On the port's last digit, as the user sees it. Until the
            // window's first paint a grab holds whatever was under it.
            QPoint origin;
            QPoint digit;
            QVERIFY2(QTest::qWaitFor([&] { return lastDigitOfFirstLine(x.grab(window, &origin), &digit); },
                                     5000),
                     "no line of text in the window");
            x.doubleClick(window, origin + digit);
        } else {
            // The status text takes the focus first; from the end of its first
            // line, back over the full stop, then the word before.
            x.typeChord(window, { XK_Control_L, XK_Home });
            x.typeChord(window, { XK_End });
            x.typeChord(window, { XK_Left });
            x.typeChord(window, { XK_Control_L, XK_Shift_L, XK_Left });
        }
        x.typeChord(window, { XK_Control_L, XK_c });
        // The program copies when it gets to the keys.
        (void)QTest::qWaitFor([&] {
            copied = x.clipboardText(1000);
            return copied == QString::number(port);
        }, 2000);
    } while (copied != QString::number(port) && !deadline.hasExpired());
    QCOMPARE(copied, QString::number(port));

    x.pressKey(window, XK_Escape);
    QVERIFY(finish(server, 0));
}

void tst_MotletServer::accessibleNames()
{
    // What a screen reader hears, through the accessibility bus.
    AccessibilityBus bus;
    QString error;
    QVERIFY2(bus.start(&error), qPrintable(error));
    QProcess server;
    prepare(server);
    QProcessEnvironment env = server.processEnvironment();
    bus.prepareProgram(&env);
    server.setProcessEnvironment(env);
    xcb_window_t window = 0;
    quint16 port = 0;
    QVERIFY(startWindow(server, &window, &port));

    // The status says what it is, and a screen reader reads its words,
    // the port among them, in its text, which it can spell and select in
    // (and in its description).
    const QString portWords = QStringLiteral("port %1").arg(port);
    QStringList objects;
    QStringList seen;
    bool portHeard = false;
    const auto hasAll = [&] {
        return objects.contains(QLatin1String("dialog\tMotlet Server 2"))
                && objects.contains(QLatin1String("label\tServer status"))
                && objects.contains(QLatin1String("text\tDelivery log")) && portHeard;
    };
    (void)QTest::qWaitFor([&] {
        objects.clear();
        seen.clear();
        portHeard = false;
        const QList<AccessibilityBus::Node> nodes = bus.tree(QStringLiteral("motlet-server"), &error);
        for (const AccessibilityBus::Node &node : nodes) {
            objects << node.role + QLatin1Char('\t') + node.name;
            seen << objects.last() + QLatin1Char('\t') + node.description + QLatin1Char('\t') + node.text;
            if (node.name == QLatin1String("Server status"))
                portHeard = portHeard || node.text.contains(portWords);
        }
        return hasAll();
    }, 15000);
    QVERIFY2(hasAll(), qPrintable(seen.join(QLatin1Char('\n')) + QLatin1Char('\n') + error));

    x.pressKey(window, XK_Escape);
    QVERIFY(finish(server, 0));
}

void tst_MotletServer::withoutADisplay_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QByteArray>("what");
    QTest::addColumn<QByteArray>("advice");

    const QString server = QStringLiteral(MOTLET_SERVER_BINARY);
    const QString client = QStringLiteral(MOTLET_CLIENT_GUI_BINARY);
    const QByteArray serverAdvice = "to serve without a window, run QT_QPA_PLATFORM=offscreen motlet-server";
    const QByteArray clientAdvice = "start it from a desktop session, or fetch on the command line with motlet-client";
    QTest::newRow("server, none at all") << server << QString()
                                         << QByteArray("motlet-server: there is no display") << serverAdvice;
    QTest::newRow("server, one that is not there") << server << QStringLiteral(":4711")
            << QByteArray("motlet-server: cannot connect to the display \":4711\"") << serverAdvice;
    QTest::newRow("client window, none at all") << client << QString()
            << QByteArray("motlet-client-gui: there is no display") << clientAdvice;
    QTest::newRow("client window, one that is not there") << client << QStringLiteral(":4711")
            << QByteArray("motlet-client-gui: cannot connect to the display \":4711\"") << clientAdvice;
}

void tst_MotletServer::withoutADisplay()
{
    QFETCH(QString, program);
    QFETCH(QString, display);
    QFETCH(QByteArray, what);
    QFETCH(QByteArray, advice);

    // As over ssh: one line that says what is wrong and what to do
    // instead, then exit status 1; no abort.
    QProcess process;
    prepare(process);
    process.setProgram(program);
    QProcessEnvironment env = process.processEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XDG_SESSION_TYPE"));
    if (display.isEmpty())
        env.remove(QStringLiteral("DISPLAY"));
    else
        env.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(env);
    process.start();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(err.endsWith('\n') && err.count('\n') == 1, err.constData());
    QVERIFY2(err.startsWith(what), err.constData());
    QVERIFY2(err.endsWith("; " + advice + '\n'), err.constData());
    if (program != QLatin1String(MOTLET_SERVER_BINARY))
        return;

    // And the advice serves.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start();
    QVERIFY(process.waitForStarted());
    const QList<ProcInfo::ListeningSocket> sockets = ProcInfo::waitForListeningSockets(process.processId());
    QVERIFY(!sockets.isEmpty());
    QVERIFY(sayingIndexOf(fetch(sockets.at(0).port)) >= 0);
    process.kill();
    process.waitForFinished();
}

void tst_MotletServer::startMessagesStillShow()
{
    // What the toolkit says while the display opens is held back only to
    // be dropped if it cannot open; once it has, the messages go out, each
    // as what it was. Every Qt reports loading the platform plugin, which
    // happens only then, when asked to; the words around the plugin's file
    // name vary between releases.
    QProcess server;
    prepare(server);
    QProcessEnvironment env = server.processEnvironment();
    env.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{type}: %{message}"));
    server.setProcessEnvironment(env);
    xcb_window_t window = 0;
    quint16 port = 0;
    QVERIFY(startWindow(server, &window, &port));
    x.pressKey(window, XK_Escape);
    QVERIFY(server.waitForFinished(10000));
    QCOMPARE(server.exitCode(), 0);
    const QString err = QString::fromLocal8Bit(server.readAllStandardError());
    static const QRegularExpression pluginLoad(QStringLiteral("^debug: .*/platforms/libqxcb\\.so\\b"),
                                               QRegularExpression::MultilineOption);
    QVERIFY2(err.contains(pluginLoad), qPrintable(err.left(4000)));
}

namespace {

// Ends a program the test started when the test leaves, whatever check
// failed; and, should the test itself be killed, the kernel ends it.
class Ending
{
public:
    explicit Ending(PreparedProcess &process)
        : process(process)
    {
    }
    ~Ending()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    Ending(const Ending &) = delete;
    Ending &operator=(const Ending &) = delete;

    static void diesWithTheTest() { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

private:
    PreparedProcess &process;
};

// The lowest free descriptor of a process: where its next one goes.
int lowestFreeOf(qint64 pid)
{
    const QList<int> open = ProcInfo::openDescriptors(pid);
    int lowest = 0;
    while (open.contains(lowest))
        ++lowest;
    return lowest;
}

// The process's open descriptors once none comes and goes for a moment:
// a count that is not thrown off by one that lives for a few milliseconds.
int settledDescriptorCount(qint64 pid)
{
    int last = -1;
    for (int i = 0; i < 50; ++i) {
        const int now = int(ProcInfo::openDescriptors(pid).size());
        if (now == last)
            return now;
        last = now;
        QTest::qWait(100);
    }
    return last;
}

} // namespace

void tst_MotletServer::tooFewDescriptorsSayWhy_data()
{
    QTest::addColumn<int>("free");
    QTest::addColumn<int>("hardFree");

    // Free descriptors under the soft and the hard limit, below what the
    // program starts with: with the standard three open, the toolkit could
    // not reach the display under a limit of 4, GLib aborted under 8, and
    // on Wayland plugins crashed up to 15; a soft limit is raised to the
    // hard one first.
    QTest::newRow("1 free") << 1 << 1;
    QTest::newRow("5 free") << 5 << 5;
    QTest::newRow("13 free") << 13 << 13;
    QTest::newRow("1 short") << 28 << 28;
    QTest::newRow("1 short of the hard limit") << 5 << 28;
}

void tst_MotletServer::tooFewDescriptorsSayWhy()
{
    QFETCH(int, free);
    QFETCH(int, hardFree);

    // The standard three open and nothing else inherited, as from a
    // shell: the test may be run with more open.
    PreparedProcess server;
    prepare(server);
    Ending ending(server);
    server.setPreparation([free, hardFree] {
        Ending::diesWithTheTest();
        for (int fd = 3; fd < 1024; ++fd) {
            const int flags = ::fcntl(fd, F_GETFD);
            if (flags >= 0 && !(flags & FD_CLOEXEC))
                ::close(fd);
        }
        const rlimit tight = { rlim_t(3 + free), rlim_t(3 + hardFree) };
        ::setrlimit(RLIMIT_NOFILE, &tight);
    });
    server.start();
    QVERIFY2(server.waitForFinished(10000), qPrintable(server.errorString()));
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(server.readAllStandardError());
    static const QRegularExpression line(QStringLiteral(
        "^motlet-server: too few descriptors are allowed \\(limit ([0-9]+), at least ([0-9]+) needed\\); "
        "raise it with ulimit -n\n$"));
    const QRegularExpressionMatch match = line.match(err);
    QVERIFY2(match.hasMatch(), qPrintable(err));
    // The limit it ran under, raised to the hard one, and the one that
    // would do.
    QCOMPARE(match.captured(1).toInt(), 3 + hardFree);
    QCOMPARE(match.captured(2).toInt(), 32);
}

void tst_MotletServer::lowSoftLimitIsRaised()
{
    // A soft limit too low to start under, and a hard one that allows
    // enough: the program takes what the hard one allows, and serves.
    PreparedProcess server;
    prepare(server);
    Ending ending(server);
    server.setPreparation([] {
        Ending::diesWithTheTest();
        const rlimit low = { 10, 4096 };
        ::setrlimit(RLIMIT_NOFILE, &low);
    });
    xcb_window_t window = 0;
    quint16 port = 0;
    QVERIFY(startWindow(server, &window, &port));
    QVERIFY(sayingIndexOf(fetch(port)) >= 0);
    rlimit limit = {};
    QCOMPARE(prlimit(pid_t(server.processId()), RLIMIT_NOFILE, nullptr, &limit), 0);
    QCOMPARE(limit.rlim_cur, rlim_t(4096));
    x.pressKey(window, XK_Escape);
    QVERIFY(finish(server, 0));
}

void tst_MotletServer::servesAtEveryLimit_data()
{
    QTest::addColumn<int>("spare");

    // Descriptors beyond those the program holds once started: a client at
    // a time from one on, and more as the reserve for the window fills up.
    for (int spare : { 1, 2, 4, 16, 17, 64 })
        QTest::newRow(qPrintable(QString::number(spare) + " spare")) << spare;
}

void tst_MotletServer::servesAtEveryLimit()
{
    // The toolkit needs descriptors at moments it does not choose: a
    // drawing buffer shared with the X server when the window grows, a
    // menu's icons. Under each limit, during a flood of clients, grow the
    // window and open the log's menu: the window must repaint, the menu
    // must open and close, and the program must serve during and after.
    QFETCH(int, spare);

    PreparedProcess server;
    prepare(server);
    Ending ending(server);
    server.setPreparation(&Ending::diesWithTheTest);
    xcb_window_t window = 0;
    quint16 port = 0;
    QVERIFY(startWindow(server, &window, &port));
    const qint64 pid = server.processId();
    int width = 360;
    int height = 300;
    x.resize(window, width, height);
    QVERIFY(sayingIndexOf(fetch(port)) >= 0);

    // The program may have inherited descriptors far above those it opened:
    // the limit is counted from the lowest free one, which is where new
    // descriptors go.
    settledDescriptorCount(pid);
    const int held = lowestFreeOf(pid);
    rlimit limit = {};
    QCOMPARE(prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &limit), 0);
    limit.rlim_cur = rlim_t(held + spare);
    QCOMPARE(prlimit(pid_t(pid), RLIMIT_NOFILE, &limit, nullptr), 0);
    QVERIFY(sayingIndexOf(fetch(port)) >= 0);

    QProcess load;
    load.start(QStringLiteral(MOTLET_LOAD_BINARY),
               { "--port", QString::number(port), "--duration", "3", "--concurrency", "200",
                 "--hold", "300", "--timeout-ms", "3000" });
    QVERIFY(load.waitForStarted());
    QTest::qWait(300);
    for (int i = 0; i < 20; ++i) {
        width += 8;
        height += 6;
        x.resize(window, width, height);
        QTest::qWait(20);
    }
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

void tst_MotletServer::paintingNeedsNoNewDescriptors()
{
    // Painting hands large fills to a thread pool (the global one, or the
    // GUI module's own from Qt 6.8), and a new pool thread takes a
    // descriptor for its wake-ups. Left to itself a pool grows to several
    // threads under a flood and lets them go after 30 idle seconds, so the
    // program would need descriptors at unforeseen times, beyond what
    // accepting leaves it. The threads it starts with must stay, past the
    // pools' expiry and through a flood, and the flood must leave no
    // descriptor behind.
    PreparedProcess server;
    prepare(server);
    Ending ending(server);
    server.setPreparation(&Ending::diesWithTheTest);
    xcb_window_t window = 0;
    quint16 port = 0;
    QVERIFY(startWindow(server, &window, &port));
    const qint64 pid = server.processId();
    x.resize(window, 1200, 900);
    QVERIFY(sayingIndexOf(fetch(port)) >= 0);
    const QByteArray pooled("Thread (pooled)");
    const QList<qint64> threads = ProcInfo::threadsNamed(pid, pooled);
    QVERIFY(!threads.isEmpty());
    const int descriptors = settledDescriptorCount(pid);

    // QThreadPool's default expiry is 30 seconds.
    QTest::qWait(32000);
    QCOMPARE(ProcInfo::threadsNamed(pid, pooled), threads);

    QProcess load;
    load.start(QStringLiteral(MOTLET_LOAD_BINARY),
               { "--port", QString::number(port), "--duration", "3", "--concurrency", "100" });
    QVERIFY(load.waitForFinished(20000));
    const QByteArray loadReport = load.readAllStandardOutput();
    QVERIFY2(ProcInfo::parseLoadReport(loadReport).value("deliveries") > 1000, loadReport.constData());
    QCOMPARE(ProcInfo::threadsNamed(pid, pooled), threads);
    QTRY_COMPARE_WITH_TIMEOUT(int(ProcInfo::openDescriptors(pid).size()), descriptors, 5000);
    x.pressKey(window, XK_Escape);
    QVERIFY(finish(server, 0));
}

QTEST_GUILESS_MAIN(tst_MotletServer)
#include "tst_motletserver.moc"
