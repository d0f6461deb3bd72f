#include "deliverylog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

DeliveryLog::DeliveryLog(QWidget *parent)
    : QTextEdit(parent), batch(document()), repaintTimer(new QTimer(this))
{
    repaintTimer->setSingleShot(true);
    connect(repaintTimer, &QTimer::timeout, this, [this] {
        QCoreApplication::postEvent(window(), new QEvent(QEvent::UpdateRequest),
                                    Qt::LowEventPriority);
    });
}

void DeliveryLog::appendLine(const QString &line)
{
    if (!throttling) {
        throttling = true;
        window()->installEventFilter(this);
    }
    // An edit block defers the layout of everything appended in this pass
    // of the event loop to its end.
    if (!batchOpen) {
        batchOpen = true;
        batch.beginEditBlock();
        QMetaObject::invokeMethod(this, &DeliveryLog::endBatch, Qt::QueuedConnection);
    }
    append(line);
}

bool DeliveryLog::eventFilter(QObject *watched, QEvent *event)
{
    // The window paints what has changed when it gets this request; hold it
    // back until a frame has passed since the last paint.
    if (event->type() == QEvent::UpdateRequest && watched == window()) {
        if (sinceRepaint.isValid() && sinceRepaint.elapsed() < 16) {
            if (!repaintTimer->isActive())
                repaintTimer->start(int(16 - sinceRepaint.elapsed()));
            return true;
        }
        sinceRepaint.start();
    }
    return QTextEdit::eventFilter(watched, event);
}

void DeliveryLog::endBatch()
{
    // append() keeps the view on the newest line when it was there, but the
    // lines of the batch only get their layout, and the scroll bar its
    // range, now: follow them the way append() does.
    QScrollBar *bar = verticalScrollBar();
    const bool atBottom = isReadOnly() ? bar->value() >= bar->maximum() : textCursor().atEnd();
    batch.endEditBlock();
    batchOpen = false;
    if (atBottom)
        bar->setValue(bar->maximum());
}
