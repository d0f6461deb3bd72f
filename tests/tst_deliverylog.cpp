// SPDX-License-Identifier: MIT
#include "deliverylog.h"
#include "paintcounter.h"
#include "shownwindow.h"
#include "testwarnings.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QLocale>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <functional>

#include <memory>

// Calls a function at each timer event of an object, before the object
// handles it: for the log, at each of its frames.
class TimerFilter : public QObject
{
public:
    TimerFilter(QObject *target, std::function<void()> tick) : target(target), tick(std::move(tick))
    {
        target->installEventFilter(this);
    }
    void stop() { target->removeEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            tick();
        return false;
    }

private:
    QObject *target;
    std::function<void()> tick;
};

class tst_DeliveryLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void linesAreAddedInBatches();
    void busyBatchesAreBounded();
    void keepsUpWithASteadyStream();
    void paintedAtMostOncePerFrame();
    void lineAfterAPauseIsPaintedAtOnce();
    void userActionsArePaintedAtOnceWhileBusy_data();
    void userActionsArePaintedAtOnceWhileBusy();
    void caretBlinksWhileBusy();
    void updatesTurnedOffByTheOwnerStayOff();
    void staysWithinTheBound_data();
    void staysWithinTheBound();
    void waitingLinesAreBounded();
    void deliveriesAreLoggedInTheirLine_data();
    void deliveriesAreLoggedInTheirLine();
    void linesRunInTheDirectionOfTheirText_data();
    void linesRunInTheDirectionOfTheirText();
    void viewFollowsTheNewestLine_data();
    void viewFollowsTheNewestLine();
    void resizingWhileBusyKeepsTheScrollRange();
    void resizingScrolledBackKeepsTheScrollRange();
    void scrolledBackViewStaysStill();
    void noteCountsLinesWaitingWhenScrolledAway_data();
    void noteCountsLinesWaitingWhenScrolledAway();
    void scrollingBackToTheBottomFollowsAgain_data();
    void scrollingBackToTheBottomFollowsAgain();
    void runsPastTheSizeWhereAnUnboundedLogFreezes();
    void undoIsOff();

private:
    static QString line(int i) { return QStringLiteral("Sending motlet to %1").arg(i); }
    // Appends lines [from, to) and waits until the log shows all of them.
    bool appendAndShow(int from, int to);
    // The lines each change of the document adds, from now on.
    std::shared_ptr<const QList<int>> countLinesPerEdit();
    QStringList lines() const { return log->toPlainText().split(QLatin1Char('\n')); }
    QString firstVisibleLine() const { return log->cursorForPosition(QPoint(0, 0)).block().text(); }
    QString lastVisibleLine() const
    {
        return log->cursorForPosition(QPoint(0, log->viewport()->height() - 1)).block().text();
    }
    // Runs the event loop for a while; QTest::qWait() sleeps between passes in Qt 5.
    static void spin(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    std::unique_ptr<DeliveryLog> log;
};

void tst_DeliveryLog::initTestCase()
{
    TestSupport::failOnUnexpectedWarnings();
}

void tst_DeliveryLog::init()
{
    TestSupport::failOnUnexpectedWarnings();
    log = std::make_unique<DeliveryLog>();
    log->resize(400, 300);
    QVERIFY(TestSupport::showExposed(log.get()));
}

void tst_DeliveryLog::cleanup()
{
    log.reset();
}

std::shared_ptr<const QList<int>> tst_DeliveryLog::countLinesPerEdit()
{
    auto added = std::make_shared<QList<int>>();
    auto before = std::make_shared<int>(log->lineCount());
    connect(log->document(), &QTextDocument::contentsChanged, this, [this, added, before] {
        *added << log->lineCount() - *before;
        *before = log->lineCount();
    });
    return added;
}

bool tst_DeliveryLog::appendAndShow(int from, int to)
{
    for (int i = from; i < to; ++i)
        log->appendLine(line(i));
    QDeadlineTimer deadline(10000);
    while (log->pendingLineCount() > 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return log->pendingLineCount() == 0;
}

void tst_DeliveryLog::linesAreAddedInBatches()
{
    // Each change of the document is laid out on its own; lines that come
    // together must go in together, not one change per line.
    QSignalSpy changes(log->document(), &QTextDocument::contentsChange);
    const int count = 1000;
    for (int i = 0; i < count; ++i)
        log->appendLine(line(i));
    QCOMPARE(log->lineCount(), 0);
    QCOMPARE(changes.size(), 0);
    QTRY_COMPARE(log->pendingLineCount(), 0);
    QVERIFY2(changes.size() <= count / DeliveryLog::busyLinesPerStep + 2,
             qPrintable(QString::number(changes.size()) + " changes for " + QString::number(count)
                        + " lines"));

    QStringList expected;
    for (int i = 0; i < count; ++i)
        expected << line(i);
    QCOMPARE(lines(), expected);
}

void tst_DeliveryLog::busyBatchesAreBounded()
{
    // A flood of more lines a frame than the busy batch: every change of
    // the document while the flood goes on adds a busy batch at most, so a
    // frame never waits long for the layout; and lines go in only for the
    // view's paints, a few times a second, since the view shows nothing
    // else and the bound drops the rest.
    const std::shared_ptr<const QList<int>> added = countLinesPerEdit();
    int appended = 0;
    QTimer source;
    source.setTimerType(Qt::PreciseTimer);
    connect(&source, &QTimer::timeout, this, [&] {
        for (int i = 0; i < 100; ++i)
            log->appendLine(line(appended++));
    });
    const int floodMs = 2000;
    QElapsedTimer flooded;
    flooded.start();
    source.start(4);
    spin(floodMs);
    source.stop();
    const QList<int> duringFlood = *added;
    const qint64 ms = flooded.elapsed();

    // The first frame of the flood comes after a pause, so it may take more.
    for (int i = 1; i < duringFlood.size(); ++i)
        QVERIFY2(duringFlood.at(i) <= DeliveryLog::busyLinesPerFrame,
                 qPrintable(QStringLiteral("change %1 added %2 lines").arg(i).arg(duringFlood.at(i))));
    QVERIFY2(duringFlood.size() <= ms / DeliveryLog::busyPaintInterval + 2,
             qPrintable(QStringLiteral("%1 changes in %2 ms").arg(duringFlood.size()).arg(ms)));
    // The view is not left still meanwhile, and the largest growth is the
    // busy batch: the flood did fill it.
    QVERIFY2(duringFlood.size() >= 3, qPrintable(QString::number(duringFlood.size())));
    QCOMPARE(*std::max_element(duringFlood.begin() + 1, duringFlood.end()),
             DeliveryLog::busyLinesPerFrame);
    // Once the flood stops, the log catches up with the newest line.
    QTRY_COMPARE_WITH_TIMEOUT(log->pendingLineCount(), 0, 10000);
    QCOMPARE(log->document()->lastBlock().text(), line(appended - 1));
}

void tst_DeliveryLog::keepsUpWithASteadyStream()
{
    // A line every millisecond, as from a server kept busy, for less than
    // the bound holds. A delivery that comes during an edit waits for it,
    // so the lines go in a few at a time; and these must still keep up, so
    // that no line waits for long and none is lost.
    const std::shared_ptr<const QList<int>> added = countLinesPerEdit();
    int appended = 0;
    int mostWaiting = 0;
    QTimer source;
    source.setTimerType(Qt::PreciseTimer);
    connect(&source, &QTimer::timeout, this, [&] {
        mostWaiting = qMax(mostWaiting, log->pendingLineCount());
        log->appendLine(line(appended++));
    });
    source.start(1);
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 1500 && appended < DeliveryLog::maximumLineCount * 3 / 4)
        spin(50);
    source.stop();

    QVERIFY2(appended > 300, qPrintable(QString::number(appended)));
    const QList<int> whileComing = *added;
    // Nine edits in ten take a step's worth at most; a machine that stalls
    // the event loop may make a few take more.
    QList<int> sorted = whileComing;
    std::sort(sorted.begin(), sorted.end());
    const int ninthTenth = sorted.isEmpty() ? 0 : sorted.at(sorted.size() * 9 / 10);
    QVERIFY2(sorted.size() > 20 && ninthTenth <= DeliveryLog::busyLinesPerStep,
             qPrintable(QStringLiteral("nine in ten of %1 edits added up to %2 lines")
                                .arg(sorted.size())
                                .arg(ninthTenth)));
    // Falling behind shows as a queue that grows for as long as the stream
    // lasts; keeping up, as what came since the last few steps.
    QVERIFY2(mostWaiting < appended / 4,
             qPrintable(QStringLiteral("%1 of %2 lines waited at once").arg(mostWaiting).arg(appended)));
    QTRY_COMPARE(log->pendingLineCount(), 0);
    QStringList expected;
    for (int i = 0; i < appended; ++i)
        expected << line(i);
    QCOMPARE(lines(), expected);
}

void tst_DeliveryLog::paintedAtMostOncePerFrame()
{
    // A line every millisecond for a few paint intervals, as from a busy
    // server. What a frame may paint depends on the frames that actually
    // came, which a loaded machine delays and thins out: so each paint is
    // counted against the frame it followed. A frame is busy, as the log
    // sees it, when lines came in it and in the one before.
    PaintCounter counter(log.get());
    int appended = 0;
    int frames = 0;
    int quietFrames = 0;
    int busyFramePaints = 0;
    int quietFramePaints = 0;
    int paintsSeen = 0;
    bool lastFrameBusy = false;
    int appendedAtFrame = 0;
    bool linesInFrameBefore = false;
    // Paints are counted at the next frame, or at the end, for the frame
    // they followed; the few paint events one repaint may take count once.
    auto countPaints = [&] {
        if (counter.paints == paintsSeen)
            return;
        paintsSeen = counter.paints;
        if (lastFrameBusy)
            ++busyFramePaints;
        else
            ++quietFramePaints;
    };
    TimerFilter frameTicks(log.get(), [&] {
        countPaints();
        const bool linesInFrame = appended > appendedAtFrame;
        lastFrameBusy = linesInFrame && linesInFrameBefore;
        quietFrames += lastFrameBusy ? 0 : 1;
        linesInFrameBefore = linesInFrame;
        appendedAtFrame = appended;
        ++frames;
    });
    QTimer source;
    source.setTimerType(Qt::PreciseTimer);
    connect(&source, &QTimer::timeout, this, [&] { log->appendLine(line(appended++)); });
    QElapsedTimer elapsed;
    elapsed.start();
    source.start(1);
    spin(4 * DeliveryLog::busyPaintInterval);
    source.stop();
    const qint64 ms = elapsed.elapsed();
    countPaints();
    frameTicks.stop();

    QVERIFY2(appended > 100, qPrintable(QString::number(appended)));
    const QByteArray paints = QByteArray::number(busyFramePaints) + " painted of "
            + QByteArray::number(frames - quietFrames) + " busy frames and "
            + QByteArray::number(quietFramePaints) + " of " + QByteArray::number(quietFrames)
            + " others, in " + QByteArray::number(ms) + " ms";
    // Painting goes on under load, but not for every line, nor every busy
    // frame: a few times a second.
    QVERIFY2(frames - quietFrames > 4 * (ms / DeliveryLog::busyPaintInterval + 1), paints.constData());
    QVERIFY2(busyFramePaints >= ms / DeliveryLog::busyPaintInterval - 1, paints.constData());
    QVERIFY2(busyFramePaints <= ms / DeliveryLog::busyPaintInterval + 1, paints.constData());
    // And the newest line is on screen soon after the last came.
    QTRY_COMPARE_WITH_TIMEOUT(counter.lastLineAtLastPaint, line(appended - 1), 1000);
}

void tst_DeliveryLog::lineAfterAPauseIsPaintedAtOnce()
{
    // The slower painting of a busy log must not hold back the one line of
    // a quiet server: it is painted within a frame or two, not after the
    // busy interval. The best of three tries, so that a loaded machine does
    // not fail the test.
    PaintCounter counter(log.get());
    QVERIFY(appendAndShow(0, 10));
    qint64 fastest = 5000;
    for (int i = 10; i < 13; ++i) {
        QTest::qWait(300);
        QElapsedTimer elapsed;
        elapsed.start();
        log->appendLine(line(i));
        while (counter.lastLineAtLastPaint != line(i) && elapsed.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QCOMPARE(counter.lastLineAtLastPaint, line(i));
        fastest = qMin(fastest, elapsed.elapsed());
    }
    QVERIFY2(fastest < 100, qPrintable(QString::number(fastest) + " ms"));
}

void tst_DeliveryLog::userActionsArePaintedAtOnceWhileBusy_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Lines above the caret that the action changed, painted as well; -1
    // for everything from the caret's line down.
    QTest::addColumn<int>("linesAbove");

    QTest::newRow("typing") << int(Qt::Key_X) << int(Qt::NoModifier) << 0;
    // In the middle of the view: what follows moves down, and is painted.
    QTest::newRow("breaking a line in view") << int(Qt::Key_Return) << int(Qt::NoModifier) << -1;
    QTest::newRow("pasting two lines") << int(Qt::Key_V) << int(Qt::ControlModifier) << 1;
    QTest::newRow("moving the caret") << int(Qt::Key_Left) << int(Qt::NoModifier) << 0;
    QTest::newRow("selecting") << int(Qt::Key_Left) << int(Qt::ShiftModifier) << 0;
    QTest::newRow("scrolling") << int(Qt::Key_PageUp) << int(Qt::NoModifier) << 0;
    QTest::newRow("going to the newest line") << int(Qt::Key_End) << int(Qt::ControlModifier) << 0;
}

void tst_DeliveryLog::userActionsArePaintedAtOnceWhileBusy()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, linesAbove);

    // While lines keep coming, the log's own lines are painted a few times a
    // second only; what the user does in the log is painted at once all the
    // same. Each try acts just after the log's own paint, when the next one
    // is a whole interval away.
    log->activateWindow();
    log->setFocus();
    QTRY_VERIFY(log->hasFocus());
    log->moveCursor(QTextCursor::End);
    QGuiApplication::clipboard()->setText(QStringLiteral("first pasted\nsecond pasted"));
    int appended = 0;
    QTimer source;
    source.setTimerType(Qt::PreciseTimer);
    connect(&source, &QTimer::timeout, this, [&] { log->appendLine(line(appended++)); });
    source.start(1);
    spin(DeliveryLog::busyPaintInterval);

    PaintCounter counter(log.get());
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int paints = counter.paints;
        QElapsedTimer waited;
        waited.start();
        while (counter.paints == paints && waited.elapsed() < 2 * DeliveryLog::busyPaintInterval)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        spin(50);
        const QString text = log->toPlainText();
        if (linesAbove < 0)
            log->setTextCursor(log->cursorForPosition(log->viewport()->rect().center()));
        counter.painted = QRegion();
        QElapsedTimer elapsed;
        elapsed.start();
        QTest::keyClick(log.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // What must be painted is where the key left the caret, in view:
        // the text typed, the caret moved, the selection made, or the view
        // scrolled. It is taken now: before the paint, the log's next lines
        // may carry a caret at the end below the view, while the view still
        // shows what the key did.
        const QRect caret = log->cursorRect();
        QRect changed = caret.adjusted(0, -qMax(0, linesAbove) * caret.height(), 0, 0);
        if (linesAbove < 0) {
            changed.setLeft(0);
            changed.setBottom(log->viewport()->height() - 1);
        }
        QVERIFY2(log->viewport()->rect().contains(changed),
                 qPrintable(QStringLiteral("the caret is out of view (try %1)").arg(attempt)));
        if (key == Qt::Key_End) {
            // At once at the very end, lines held back included.
            QVERIFY(log->isFollowing());
            QCOMPARE(lastVisibleLine(), log->document()->lastBlock().text());
        }
        while (!counter.painted.contains(changed) && elapsed.elapsed() < 2 * DeliveryLog::busyPaintInterval)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const qint64 ms = elapsed.elapsed();
        QVERIFY2(ms < DeliveryLog::busyPaintInterval / 3,
                 qPrintable(QStringLiteral("painted %1 ms after the key (try %2)").arg(ms).arg(attempt)));
        // And the key did what it does.
        if (key == Qt::Key_X)
            QVERIFY(log->toPlainText().count(QLatin1Char('x')) > text.count(QLatin1Char('x')));
        if (key == Qt::Key_V)
            QVERIFY(log->toPlainText().count(QLatin1String("first pasted")) > text.count(QLatin1String("first pasted")));
        if (modifiers == Qt::ShiftModifier)
            QVERIFY(log->textCursor().hasSelection());
        if (key == Qt::Key_PageUp)
            QVERIFY(!log->isFollowing());
    }
    source.stop();
}

void tst_DeliveryLog::updatesTurnedOffByTheOwnerStayOff()
{
    // The log holds back its own painting while busy; it must not turn on
    // what its owner turned off.
    log->setUpdatesEnabled(false);
    for (int i = 0; i < 50; ++i) {
        log->appendLine(line(i));
        QTest::qWait(5);
    }
    QTRY_COMPARE(log->pendingLineCount(), 0);
    QTest::qWait(200);
    QVERIFY(!log->updatesEnabled());
    log->setUpdatesEnabled(true);
    QCOMPARE(log->document()->lastBlock().text(), line(49));
}

void tst_DeliveryLog::staysWithinTheBound_data()
{
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("total");

    const int max = DeliveryLog::maximumLineCount;
    QTest::newRow("a few lines at a time") << 8 << max + 300;
    QTest::newRow("a frame's worth at a time") << DeliveryLog::idleLinesPerFrame << 3 * max;
    QTest::newRow("all at once") << 5 * max << 5 * max;
}

void tst_DeliveryLog::staysWithinTheBound()
{
    QFETCH(int, chunk);
    QFETCH(int, total);

    int largest = 0;
    connect(log->document(), &QTextDocument::contentsChanged, this,
            [&] { largest = qMax(largest, log->lineCount()); });
    for (int from = 0; from < total; from += chunk)
        QVERIFY(appendAndShow(from, qMin(total, from + chunk)));

    QVERIFY2(largest <= DeliveryLog::maximumLineCount, qPrintable(QString::number(largest)));
    // What is kept is the newest lines, in order, without a gap.
    const QStringList kept = lines();
    QVERIFY(kept.size() >= qMin(total, DeliveryLog::maximumLineCount / 2));
    const int first = total - int(kept.size());
    for (int i = 0; i < kept.size(); ++i)
        QCOMPARE(kept.at(i), line(first + i));
}

void tst_DeliveryLog::waitingLinesAreBounded()
{
    // A loop that never gets back to the event loop: the lines waiting to
    // be shown must not grow without end either.
    const int total = 2000000;
    for (int i = 0; i < total; ++i)
        log->appendLine(line(i));
    QCOMPARE(log->pendingLineCount(), DeliveryLog::maximumLineCount);
    QTRY_COMPARE_WITH_TIMEOUT(log->pendingLineCount(), 0, 10000);
    QCOMPARE(log->document()->lastBlock().text(), line(total - 1));
    QVERIFY(log->lineCount() <= DeliveryLog::maximumLineCount);
}

void tst_DeliveryLog::deliveriesAreLoggedInTheirLine_data()
{
    QTest::addColumn<QString>("deliveryLine");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    QTest::newRow("port last") << QStringLiteral("Sending motlet to %1")
                               << QStringLiteral("Sending motlet to ") << QString();
    // As a translation may have it.
    QTest::newRow("port within") << QStringLiteral("Motlet an %1 gesendet")
                                 << QStringLiteral("Motlet an ") << QStringLiteral(" gesendet");
    QTest::newRow("no place for the port") << QStringLiteral("Sent")
                                           << QStringLiteral("Sent") << QString();
}

void tst_DeliveryLog::deliveriesAreLoggedInTheirLine()
{
    QFETCH(QString, deliveryLine);
    QFETCH(QString, before);
    QFETCH(QString, after);

    // Deliveries and lines of their own, in one stream that overruns the
    // bound while waiting: what is shown is the newest lines, each as it
    // was appended, in order.
    log->setDeliveryLine(deliveryLine);
    QStringList expected;
    const int total = 3 * DeliveryLog::maximumLineCount;
    for (int i = 0; i < total; ++i) {
        const quint16 peerPort = quint16(40000 + i % 25000);
        if (i % 97 == 0) {
            expected << QStringLiteral("a line of its own %1").arg(i);
            log->appendLine(expected.last());
        } else {
            expected << before + QString::number(peerPort) + after;
            log->appendDelivery(peerPort);
        }
    }
    QCOMPARE(log->pendingLineCount(), DeliveryLog::maximumLineCount);
    QTRY_COMPARE_WITH_TIMEOUT(log->pendingLineCount(), 0, 10000);
    const QStringList kept = lines();
    QVERIFY(!kept.isEmpty());
    QCOMPARE(kept, expected.mid(total - int(kept.size())));
}

void tst_DeliveryLog::linesRunInTheDirectionOfTheirText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("delivery");
    QTest::addColumn<bool>("rightToLeft");

    QTest::newRow("delivery in English") << "Sending motlet to %1" << true << false;
    QTest::newRow("delivery in Hebrew") << QString::fromUtf8("שולח אמרה אל %1") << true << true;
    QTest::newRow("delivery, port first") << QString::fromUtf8("%1: שולח אמרה") << true << true;
    QTest::newRow("delivery, Latin first") << QString::fromUtf8("motlet %1 שולח") << true << false;
    QTest::newRow("line in Arabic") << QString::fromUtf8("تم إرسال المقولة") << false << true;
    QTest::newRow("line of digits") << "12345" << false << false;
}

void tst_DeliveryLog::linesRunInTheDirectionOfTheirText()
{
    QFETCH(QString, text);
    QFETCH(bool, delivery);
    QFETCH(bool, rightToLeft);

    // Each line runs the way the layout would find for a paragraph of that
    // text: a right-to-left translation reads right to left.
    const quint16 peerPort = 54321;
    const QString expected = delivery ? QString(text).replace(QLatin1String("%1"), QString::number(peerPort))
                                      : text;
    QTextDocument byItself;
    byItself.setPlainText(expected);
    const Qt::LayoutDirection direction = byItself.firstBlock().textDirection();
    QCOMPARE(direction, rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);

    log->appendLine(QStringLiteral("Listening"));
    QVERIFY(appendAndShow(0, 0));
    if (delivery) {
        log->setDeliveryLine(text);
        log->appendDelivery(peerPort);
    } else {
        log->appendLine(text);
    }
    log->appendLine(QStringLiteral("After"));
    QVERIFY(appendAndShow(0, 0));

    QCOMPARE(lines(), QStringList({ QStringLiteral("Listening"), expected, QStringLiteral("After") }));
    const QTextBlock block = log->document()->findBlockByNumber(1);
    QCOMPARE(block.textDirection(), direction);
    QCOMPARE(log->document()->firstBlock().textDirection(), Qt::LeftToRight);
    QCOMPARE(log->document()->lastBlock().textDirection(), Qt::LeftToRight);

    // What the user writes in the log runs the way it is written, in a
    // paragraph of the user's and in a line of the log's alike.
    const QString written = rightToLeft ? QStringLiteral("written") : QString::fromUtf8("כתוב");
    const Qt::LayoutDirection writtenDirection = rightToLeft ? Qt::LeftToRight : Qt::RightToLeft;
    // (Typed as the keyboard would, through the user's cursor: a new
    // paragraph takes the format of the one it starts from.)
    QTextCursor typing = log->textCursor();
    typing.movePosition(QTextCursor::End);
    typing.insertBlock();
    typing.insertText(written);
    typing.setPosition(log->document()->findBlockByNumber(1).position());
    typing.insertText(written + QLatin1Char(' '));
    QTRY_COMPARE(log->document()->lastBlock().textDirection(), writtenDirection);
    QCOMPARE(log->document()->lastBlock().text(), written);
    QTRY_COMPARE(log->document()->findBlockByNumber(1).textDirection(), writtenDirection);
    QCOMPARE(log->document()->findBlockByNumber(1).text(), written + QLatin1Char(' ') + expected);
}

void tst_DeliveryLog::caretBlinksWhileBusy()
{
    // The caret of a user in the log goes on blinking while the log holds
    // its own lines back: a tall pane, a line a frame, the caret on the
    // first line, which stays in view. A tiny font keeps every line in view
    // on a small screen too.
    QFont tiny = log->font();
    tiny.setPixelSize(3);
    log->setFont(tiny);
    log->resize(400, 2000);
    log->activateWindow();
    log->setFocus();
    QTRY_VERIFY(log->hasFocus());
    QVERIFY(appendAndShow(0, 1));
    log->moveCursor(QTextCursor::Start);
    const int flash = QApplication::cursorFlashTime();
    QVERIFY2(flash > 0, "the caret does not blink here");
    int appended = 1;
    QTimer source;
    source.setTimerType(Qt::PreciseTimer);
    connect(&source, &QTimer::timeout, this, [&] { log->appendLine(line(appended++)); });
    source.start(DeliveryLog::frameInterval);
    spin(100);

    // Paints of the caret alone, between the log's own paints of everything.
    int caretPaints = 0;
    PaintCounter counter(log.get());
    int seen = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 2 * flash) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        if (counter.paints != seen) {
            seen = counter.paints;
            const QRect caret = log->cursorRect();
            if (counter.lastRegion.intersects(caret)
                && counter.lastRegion.boundingRect().height() <= 2 * caret.height())
                ++caretPaints;
        }
    }
    source.stop();
    QVERIFY2(log->lineCount() < log->viewport()->height() / log->cursorRect().height(),
             "the first line left the view");
    // The caret turns on and off once each per flash time: four times in
    // two, less one for a late start.
    QVERIFY2(caretPaints >= 3, qPrintable(QString::number(caretPaints) + " paints of the caret"));
}

void tst_DeliveryLog::viewFollowsTheNewestLine_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<bool>("cursorAtEnd");

    // The view follows while it is at the bottom, wherever the cursor is.
    QTest::newRow("editable, at the bottom") << false << true << true;
    QTest::newRow("editable, at the bottom, cursor moved up") << false << true << false;
    QTest::newRow("editable, scrolled up") << false << false << false;
    QTest::newRow("read-only, at the bottom") << true << true << true;
    QTest::newRow("read-only, scrolled up") << true << false << true;
}

void tst_DeliveryLog::viewFollowsTheNewestLine()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, atEnd);
    QFETCH(bool, cursorAtEnd);

    log->setReadOnly(readOnly);
    QVERIFY(appendAndShow(0, 100));
    QScrollBar *bar = log->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QTextCursor cursor(log->document());
    cursor.movePosition(cursorAtEnd ? QTextCursor::End : QTextCursor::Start);
    log->setTextCursor(cursor);
    bar->setValue(atEnd ? bar->maximum() : 0);
    QCOMPARE(log->isFollowing(), atEnd);
    // Across a removal of the oldest lines too.
    const int total = DeliveryLog::maximumLineCount + 100;
    for (int i = 100; i < total; ++i)
        log->appendLine(line(i));
    if (atEnd) {
        QTRY_COMPARE_WITH_TIMEOUT(log->pendingLineCount(), 0, 10000);
        QTRY_COMPARE(bar->value(), bar->maximum());
        QCOMPARE(lastVisibleLine(), line(total - 1));
        QCOMPARE(log->document()->lastBlock().text(), line(total - 1));
    } else {
        // The reader was at the top, and stays there with the same lines.
        spin(300);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(firstVisibleLine(), line(0));
        QCOMPARE(log->lineCount(), 100);
        QCOMPARE(log->pendingLineCount(), DeliveryLog::maximumLineCount);
        QCOMPARE(log->unreadLineCount(), total - 100);
    }
}

void tst_DeliveryLog::resizingWhileBusyKeepsTheScrollRange()
{
    // A new width lays the text out again; the scroll bar takes the new
    // height at once, though the log holds its own lines back.
    int appended = 0;
    QTimer source;
    connect(&source, &QTimer::timeout, this, [&] { log->appendLine(line(appended++)); });
    source.start(1);
    spin(DeliveryLog::busyPaintInterval);
    // Just after the log's own paint, with lines held back since.
    PaintCounter counter(log.get());
    while (counter.paints == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    spin(DeliveryLog::busyPaintInterval / 2);
    log->resize(200, 300);
    const QAbstractTextDocumentLayout *layout = log->document()->documentLayout();
    QScrollBar *bar = log->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QVERIFY2(qAbs(bar->maximum() - (qCeil(layout->documentSize().height()) - log->viewport()->height())) <= 1,
             qPrintable(QStringLiteral("%1 for a document %2 high").arg(bar->maximum())
                            .arg(layout->documentSize().height())));
    QCOMPARE(bar->value(), bar->maximum());
    source.stop();
}

void tst_DeliveryLog::resizingScrolledBackKeepsTheScrollRange()
{
    // Far from the bottom, a new width leaves most of the text to be laid
    // out later; the scroll range is the real height all the same, at once.
    QVERIFY(appendAndShow(0, 1500));
    QScrollBar *bar = log->verticalScrollBar();
    bar->setValue(0);
    QVERIFY(!log->isFollowing());
    log->resize(200, 300);
    const int maximum = bar->maximum();
    const qreal height = log->document()->documentLayout()->documentSize().height();
    QVERIFY2(qAbs(maximum - (qCeil(height) - log->viewport()->height())) <= 1,
             qPrintable(QStringLiteral("%1 for a document %2 high").arg(maximum).arg(height)));
    QCOMPARE(bar->value(), 0);
    QCOMPARE(firstVisibleLine(), line(0));
}

void tst_DeliveryLog::scrolledBackViewStaysStill()
{
    // A reader who scrolls back during a flood keeps the same lines in
    // view, unchanged, however many lines come; they wait, within the
    // bound, and a note counts them.
    const int max = DeliveryLog::maximumLineCount;
    QVERIFY(appendAndShow(0, max - 10));
    QScrollBar *bar = log->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QVERIFY(!log->isFollowing());
    const QString before = firstVisibleLine();
    const QString text = log->toPlainText();
    const int value = bar->value();
    QVERIFY(log->noteText().isEmpty());
    log->appendLine(line(max - 10));
    QTRY_COMPARE(log->noteText(), QStringLiteral("1 new line"));

    QSignalSpy changes(log->document(), &QTextDocument::contentsChange);
    int appended = 1;
    QTimer source;
    connect(&source, &QTimer::timeout, this, [&] {
        for (int i = 0; i < 50; ++i)
            log->appendLine(line(max - 10 + appended++));
    });
    source.start(1);
    // More lines than the bound, which would have cut the log twice.
    while (appended < 3 * max)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    source.stop();
    spin(2 * DeliveryLog::busyPaintInterval);

    QCOMPARE(changes.size(), 0);
    QCOMPARE(log->toPlainText(), text);
    QCOMPARE(bar->value(), value);
    QCOMPARE(firstVisibleLine(), before);
    QCOMPARE(log->pendingLineCount(), max);
    QCOMPARE(log->unreadLineCount(), appended);
    QCOMPARE(log->noteText(), QStringLiteral("%1 new lines").arg(QLocale().toString(appended)));
}

void tst_DeliveryLog::noteCountsLinesWaitingWhenScrolledAway_data()
{
    QTest::addColumn<int>("waiting");

    QTest::newRow("a few") << 3;
    QTest::newRow("more than a frame takes") << 5 * DeliveryLog::idleLinesPerFrame;
    // Those beyond the bound were dropped while the view followed: the
    // reader would not have seen them had the view stayed.
    QTest::newRow("more than the bound") << 2 * DeliveryLog::maximumLineCount;
}

void tst_DeliveryLog::noteCountsLinesWaitingWhenScrolledAway()
{
    QFETCH(int, waiting);

    // Lines that came while the view followed but have not gone in yet are
    // as new to a reader who scrolls away then as those that come after.
    QVERIFY(appendAndShow(0, 200));
    for (int i = 200; i < 200 + waiting; ++i)
        log->appendLine(line(i));
    const int held = qMin(waiting, int(DeliveryLog::maximumLineCount));
    QCOMPARE(log->pendingLineCount(), held);
    log->verticalScrollBar()->setValue(0);
    QVERIFY(!log->isFollowing());
    QCOMPARE(log->unreadLineCount(), held);
    log->appendLine(line(200 + waiting));
    QTRY_COMPARE(log->noteText(), QStringLiteral("%1 new lines").arg(QLocale().toString(held + 1)));
    QCOMPARE(log->lineCount(), 200);

    // Back at the bottom, the newest of them is shown.
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
    QVERIFY(log->noteText().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(log->pendingLineCount(), 0, 10000);
    QCOMPARE(log->document()->lastBlock().text(), line(200 + waiting));
}

void tst_DeliveryLog::scrollingBackToTheBottomFollowsAgain_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("scroll bar") << "bar";
    QTest::newRow("wheel") << "wheel";
    QTest::newRow("Ctrl+End") << "key";
}

void tst_DeliveryLog::scrollingBackToTheBottomFollowsAgain()
{
    QFETCH(QString, how);

    QVERIFY(appendAndShow(0, 200));
    QScrollBar *bar = log->verticalScrollBar();
    bar->setValue(bar->maximum() - 3 * bar->singleStep());
    QVERIFY(!log->isFollowing());
    for (int i = 200; i < 300; ++i)
        log->appendLine(line(i));
    QTRY_VERIFY(!log->noteText().isEmpty());
    QCOMPARE(log->lineCount(), 200);

    if (how == QLatin1String("bar")) {
        bar->setValue(bar->maximum());
    } else if (how == QLatin1String("wheel")) {
        // Down by far more than the distance to the bottom.
        const QPoint at = log->viewport()->rect().center();
        for (int i = 0; i < 5; ++i) {
            QWheelEvent wheel(at, log->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(log->viewport(), &wheel);
        }
    } else {
        QTest::keyClick(log.get(), Qt::Key_End, Qt::ControlModifier);
    }
    QVERIFY(log->isFollowing());
    QVERIFY(log->noteText().isEmpty());
    QCOMPARE(log->unreadLineCount(), 0);
    QTRY_COMPARE(log->pendingLineCount(), 0);
    QTRY_COMPARE(lastVisibleLine(), line(299));
    QCOMPARE(bar->value(), bar->maximum());
    // And it goes on following.
    QVERIFY(appendAndShow(300, 400));
    QTRY_COMPARE(lastVisibleLine(), line(399));
}

void tst_DeliveryLog::runsPastTheSizeWhereAnUnboundedLogFreezes()
{
    // A document millions of pixels high takes seconds for every edit. A
    // large font gets there in fewer lines: about 100,000 here.
    QFont large = log->font();
    large.setPixelSize(400);
    log->setFont(large);
    log->setLineWrapMode(QTextEdit::NoWrap);
    QVERIFY(appendAndShow(0, 1));
    const QAbstractTextDocumentLayout *layout = log->document()->documentLayout();
    const qreal lineHeight = layout->blockBoundingRect(log->document()->lastBlock()).height();
    QVERIFY2(lineHeight > 300, qPrintable(QString::number(lineHeight)));
    const int total = int(22000000 / lineHeight) + DeliveryLog::maximumLineCount;

    qreal tallest = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    for (int from = 1; from < total; from += DeliveryLog::idleLinesPerFrame) {
        QVERIFY2(appendAndShow(from, qMin(total, from + DeliveryLog::idleLinesPerFrame)),
                 qPrintable(QString::number(from) + " lines in " + QString::number(elapsed.elapsed())
                            + " ms"));
        tallest = qMax(tallest, log->document()->size().height());
        QVERIFY2(elapsed.elapsed() < 120000, qPrintable(QString::number(from)));
    }
    QVERIFY2(tallest <= (DeliveryLog::maximumLineCount + 1) * lineHeight * 1.1,
             qPrintable(QString::number(tallest)));
    QVERIFY(log->lineCount() <= DeliveryLog::maximumLineCount);
    QCOMPARE(log->document()->lastBlock().text(), line(total - 1));
}

void tst_DeliveryLog::undoIsOff()
{
    QVERIFY(appendAndShow(0, 10));
    QVERIFY(!log->document()->isUndoAvailable());
    log->undo();
    QCOMPARE(log->lineCount(), 10);
}

QTEST_MAIN(tst_DeliveryLog)
#include "tst_deliverylog.moc"
