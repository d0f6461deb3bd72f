// SPDX-License-Identifier: MIT
#ifndef PAINTCOUNTER_H
#define PAINTCOUNTER_H

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

// Counts the paint events of a text pane's viewport, and remembers the
// region, the last line its document held and where its caret was at the
// latest of them, and all it painted since it was last cleared.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QTextEdit *log) : log(log) { log->viewport()->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            lastRegion = static_cast<QPaintEvent *>(event)->region();
            painted += lastRegion;
            lastLineAtLastPaint = log->document()->lastBlock().text();
            cursorRectAtLastPaint = log->cursorRect();
        }
        return false;
    }

    QTextEdit *log;
    int paints = 0;
    QString lastLineAtLastPaint;
    QRegion lastRegion;
    QRegion painted;
    QRect cursorRectAtLastPaint;
};

#endif // PAINTCOUNTER_H
