#ifndef DELIVERYLOG_H
#define DELIVERYLOG_H

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTextEdit>

// The delivery log: a QTextEdit that appends one paragraph per line, as
// append() does, but in a way that never keeps a busy server waiting.
//
// Laying out a line costs the document tens of microseconds, as much as a
// delivery. So lines wait, and once a frame a bounded number of them is
// added in one edit: the document is laid out at most once a frame, and
// never for long. While clients keep coming, few lines go in per frame, the
// pane is painted ten times a second and the log scrolls behind; once they
// stop, it catches up.
//
// The log is bounded. An unbounded document grows without end and, once it
// is millions of pixels high, takes seconds for every edit. Removing lines
// at the top costs a pass over every line that stays, so the oldest half
// goes in one cut, in a frame of its own, rather than a few at every frame.
class DeliveryLog : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr int maximumLineCount = 2000;
    static constexpr int frameInterval = 16;
    // Lines added in a frame while clients keep coming, and while catching up.
    static constexpr int busyLinesPerFrame = 32;
    static constexpr int idleLinesPerFrame = 256;
    // How often the pane is painted while clients keep coming.
    static constexpr int busyPaintInterval = 100;

    explicit DeliveryLog(QWidget *parent = nullptr);

    void appendLine(const QString &line);
    int lineCount() const;
    int pendingLineCount() const { return int(pending.size()); }

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void showPending(int count);
    void dropOldest(int count);

    QList<QString> pending;
    int appendedThisFrame = 0;
    QBasicTimer frameTimer;
    QElapsedTimer sincePainted;
    bool paintingHeldBack = false;
};

#endif // DELIVERYLOG_H
