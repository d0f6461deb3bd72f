// SPDX-License-Identifier: MIT
#ifndef DELIVERYLOG_H
#define DELIVERYLOG_H

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QString>
#include <QTextEdit>
#include <QTimer>

#include <deque>

QT_BEGIN_NAMESPACE
class QLabel;
class QTextCursor;
QT_END_NAMESPACE

// The delivery log: a QTextEdit that appends one paragraph per line, as
// append() does, but in a way that never keeps a busy server waiting.
//
// Laying out a line costs the document as much as a delivery does. So
// lines wait, and go in a bounded number at a time, in one
// edit: after a pause once a frame, while busy in shorter steps. The
// document is laid out a few times a frame at most, and never for long.
//
// The log is busy while lines keep coming, that is in a frame that follows
// a frame with lines. Then the view is told of new lines only a few times a
// second, since painting costs more than laying out; and the lines go in a
// few at a time, a few milliseconds apart, since a delivery that comes
// during an edit waits for all of it. Every edit also costs the layout a
// pass over the lines before the new ones, so when more lines wait than the
// steps would take in a frame, which are lines the bound drops anyway, a
// frame's worth goes in one edit instead, and only in the frames the view
// is painted in: between them nobody sees what the document holds.
// The user's own typing, caret, selection and scrolling are painted at once
// all the same. Once the lines stop, the log catches up.
//
// The view follows the newest line unless the reader has scrolled away
// from it. Then the lines in view stay as they are: new lines wait, and a
// note counts them, until the reader scrolls back to the bottom.
//
// The log is bounded. An unbounded document grows without end, and every
// edit takes longer the taller it is. Removing lines
// at the top costs a pass over every line that stays, so the oldest half
// goes in one cut, in a frame of its own, rather than a few at every frame.
// Lines waiting beyond the bound are dropped, oldest first.
//
// The batching stays in the view: when lines go in follows the view's own
// events (keys, resizing, scrolling, the user's edits), and holding the
// view back means silencing its document's layout.
class DeliveryLog : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr int maximumLineCount = 2000;
    static constexpr int frameInterval = 16;
    // Lines added in one edit while busy, and how often; in a frame while
    // flooded with more; and in a frame otherwise.
    static constexpr int busyLinesPerStep = 8;
    static constexpr int busyStepInterval = 4;
    static constexpr int busyLinesPerFrame = 32;
    static constexpr int idleLinesPerFrame = 256;
    // How often the view is told of new lines while busy.
    static constexpr int busyPaintInterval = 500;

    explicit DeliveryLog(QWidget *parent = nullptr);

    void appendLine(const QString &line);
    // The line a delivery is logged as, %1 standing for the client's port.
    void setDeliveryLine(const QString &text);
    // A delivery's line. Its text is made only if it is shown: while busy,
    // most lines wait and are dropped by the bound unseen.
    void appendDelivery(quint16 peerPort);
    int lineCount() const;
    int pendingLineCount() const { return int(pending.size()); }
    // False while the reader has scrolled away from the newest line.
    bool isFollowing() const { return following; }
    // Lines that came since the reader scrolled away and are not shown yet.
    int unreadLineCount() const { return unread; }
    QString noteText() const;

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // A waiting line that is not a delivery's: its text is the next of
    // pendingTexts.
    static constexpr int ownText = -1;

    void appendPending(int line);
    QString deliveryText(int peerPort) const;
    static Qt::LayoutDirection directionOf(const QString &text);
    void viewMoved(int value);
    void showPending(int count);
    void showBusyStep();
    void letTextSetDirection(const QTextCursor &edited);
    void dropOldest(int count);
    void holdBackView();
    void bringViewUpToDate();
    void updateNote();
    void placeNote();

    // The lines waiting to be shown, oldest first: a delivery's port, or
    // ownText. A flooded log drops its oldest line at every delivery, and
    // reading it is a cache miss where each line holds its text; ports
    // alone keep sixteen lines to a cache line.
    std::deque<int> pending;
    std::deque<QString> pendingTexts;
    // A delivery's line around the port, split once rather than parsed for
    // every line.
    QString lineBeforePort;
    QString lineAfterPort;
    Qt::LayoutDirection deliveryLineDirection = Qt::LeftToRight;
    int appendedThisFrame = 0;
    int appendedLastFrame = 0;
    int unread = 0;
    bool following = true;
    // The view has not been told of lines added or removed since.
    bool viewBehind = false;
    bool noteBehind = false;
    bool editing = false;
    // Set while the log itself moves the view, which is not the reader's doing.
    bool movingView = false;
    QBasicTimer frameTimer;
    QTimer stepTimer;
    QElapsedTimer sincePainted;
    QLabel *note;
};

#endif // DELIVERYLOG_H
