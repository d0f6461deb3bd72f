#ifndef PAINTCOUNTER_H
#define PAINTCOUNTER_H

#include <QEvent>
#include <QObject>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

// Counts the paint events of a text pane's viewport, and remembers the last
// line its document held at the latest of them.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QTextEdit *log) : log(log) { log->viewport()->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            lastLineAtLastPaint = log->document()->lastBlock().text();
        }
        return false;
    }

    QTextEdit *log;
    int paints = 0;
    QString lastLineAtLastPaint;
};

#endif // PAINTCOUNTER_H
