#include "deliverylog.h"
#include "paintcounter.h"
#include "testwarnings.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <memory>

class tst_DeliveryLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void linesAreAddedInBatches();
    void paintedAtMostOncePerFrame();
    void lineAfterAPauseIsPaintedAtOnce();
    void updatesTurnedOffByTheOwnerStayOff();
    void staysWithinTheBound_data();
    void staysWithinTheBound();
    void waitingLinesAreBounded();
    void viewFollowsTheNewestLine_data();
    void viewFollowsTheNewestLine();
    void scrolledBackViewKeepsItsLinesAcrossARemoval();
    void runsPastTheSizeWhereAnUnboundedLogFreezes();
    void undoIsOff();

private:
    static QString line(int i) { return QStringLiteral("Sending motlet to %1").arg(i); }
    // Appends lines [from, to) and waits until the log shows all of them.
    bool appendAndShow(int from, int to);
    QStringList lines() const { return log->toPlainText().split(QLatin1Char('\n')); }
    QString firstVisibleLine() const { return log->cursorForPosition(QPoint(0, 0)).block().text(); }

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
    log->show();
    QVERIFY(QTest::qWaitForWindowExposed(log.get()));
}

void tst_DeliveryLog::cleanup()
{
    log.reset();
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
    QVERIFY2(changes.size() <= count / DeliveryLog::busyLinesPerFrame + 2,
             qPrintable(QString::number(changes.size()) + " changes for " + QString::number(count)
                        + " lines"));

    QStringList expected;
    for (int i = 0; i < count; ++i)
        expected << line(i);
    QCOMPARE(lines(), expected);
}

void tst_DeliveryLog::paintedAtMostOncePerFrame()
{
    // A line every millisecond for a second, as from a busy server.
    PaintCounter counter(log.get());
    int appended = 0;
    QTimer source;
    source.setTimerType(Qt::PreciseTimer);
    connect(&source, &QTimer::timeout, this, [&] { log->appendLine(line(appended++)); });
    QElapsedTimer elapsed;
    elapsed.start();
    source.start(1);
    // An event loop of its own: QTest::qWait() sleeps between passes in Qt 5.
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    source.stop();
    const qint64 ms = elapsed.elapsed();
    const int paintsDuringLoad = counter.paints;

    QVERIFY2(appended > 100, qPrintable(QString::number(appended)));
    // Painting goes on under load, but not for every line, nor every frame.
    const QByteArray paints = QByteArray::number(paintsDuringLoad) + " paints in "
            + QByteArray::number(ms) + " ms";
    QVERIFY2(paintsDuringLoad >= ms / DeliveryLog::busyPaintInterval / 2, paints.constData());
    QVERIFY2(paintsDuringLoad <= ms / DeliveryLog::busyPaintInterval + 3, paints.constData());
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
    QVERIFY2(fastest < DeliveryLog::busyPaintInterval - 20, qPrintable(QString::number(fastest) + " ms"));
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

void tst_DeliveryLog::viewFollowsTheNewestLine_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<bool>("follows");

    // As append() does: an editable log follows while its cursor is at the
    // end, a read-only one while its view is at the bottom.
    QTest::newRow("editable, cursor at the end") << false << true << true;
    QTest::newRow("editable, cursor moved up") << false << false << false;
    QTest::newRow("read-only, view at the bottom") << true << true << true;
    QTest::newRow("read-only, view scrolled up") << true << false << false;
}

void tst_DeliveryLog::viewFollowsTheNewestLine()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, atEnd);
    QFETCH(bool, follows);

    log->setReadOnly(readOnly);
    QVERIFY(appendAndShow(0, 100));
    QScrollBar *bar = log->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    if (readOnly) {
        bar->setValue(atEnd ? bar->maximum() : 0);
    } else {
        QTextCursor cursor(log->document());
        cursor.movePosition(atEnd ? QTextCursor::End : QTextCursor::Start);
        log->setTextCursor(cursor);
        bar->setValue(atEnd ? bar->maximum() : 0);
    }
    // Across a removal of the oldest lines too.
    QVERIFY(appendAndShow(100, DeliveryLog::maximumLineCount + 100));
    QTest::qWait(50);
    if (follows) {
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(log->cursorForPosition(QPoint(0, log->viewport()->height() - 1)).block()
                == log->document()->lastBlock());
    } else {
        // The reader was at the top, and stays there.
        QCOMPARE(bar->value(), 0);
        QVERIFY(bar->maximum() > 0);
    }
}

void tst_DeliveryLog::scrolledBackViewKeepsItsLinesAcrossARemoval()
{
    // A reader looking at lines that stay keeps looking at them when the
    // oldest lines go.
    const int max = DeliveryLog::maximumLineCount;
    log->setReadOnly(true);
    QVERIFY(appendAndShow(0, max - 1));
    QScrollBar *bar = log->verticalScrollBar();
    bar->setValue(bar->maximum() * 3 / 4);
    const QString before = firstVisibleLine();
    QVERIFY(before.startsWith(QLatin1String("Sending motlet to ")));

    QVERIFY(appendAndShow(max - 1, max + 10));
    QTRY_VERIFY(log->lineCount() < max);
    QCOMPARE(firstVisibleLine(), before);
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
