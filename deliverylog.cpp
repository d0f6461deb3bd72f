#include "deliverylog.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimerEvent>

DeliveryLog::DeliveryLog(QWidget *parent)
    : QTextEdit(parent)
{
    // Undo would take back the server's lines rather than what the user
    // typed, would hold every line ever appended, and could not survive the
    // removal of the oldest lines; so the log has none.
    setUndoRedoEnabled(false);
    // Shaping is most of what laying out a line costs, and Latin text looks
    // the same without it; scripts that need it are shaped all the same.
    QFont unshaped;
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    setFont(unshaped);
}

void DeliveryLog::appendLine(const QString &line)
{
    // Lines waiting beyond the bound would go as soon as they were shown, so
    // they go now, without being laid out.
    if (pending.size() >= maximumLineCount)
        pending.removeFirst();
    pending.append(line);
    ++appendedThisFrame;
    if (!frameTimer.isActive())
        frameTimer.start(frameInterval, this);
}

int DeliveryLog::lineCount() const
{
    return document()->isEmpty() ? 0 : document()->blockCount();
}

void DeliveryLog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != frameTimer.timerId()) {
        QTextEdit::timerEvent(event);
        return;
    }
    frameTimer.stop();
    // While clients keep coming, the pane is painted a few times a second
    // only: under X, painting costs a delivery more than laying out does.
    // Lines that come after a pause are painted in the next frame.
    const bool busy = appendedThisFrame > 0;
    // Only updates turned off here are turned on again here.
    if (busy && sincePainted.isValid() && sincePainted.elapsed() < busyPaintInterval) {
        if (!paintingHeldBack && updatesEnabled()) {
            setUpdatesEnabled(false);
            paintingHeldBack = true;
        }
    } else {
        if (paintingHeldBack) {
            setUpdatesEnabled(true);
            paintingHeldBack = false;
        }
        sincePainted.start();
    }
    if (lineCount() >= maximumLineCount) {
        dropOldest(lineCount() - maximumLineCount / 2);
    } else {
        const int budget = appendedThisFrame > busyLinesPerFrame ? busyLinesPerFrame
                                                                 : idleLinesPerFrame;
        showPending(qMin(budget, maximumLineCount - lineCount()));
    }
    appendedThisFrame = 0;
    // The timer runs for as long as lines are waiting or the pane is not
    // painted, so every line is on screen soon after it came.
    if (!pending.isEmpty() || paintingHeldBack)
        frameTimer.start(frameInterval, this);
}

void DeliveryLog::showPending(int count)
{
    count = qMin(count, int(pending.size()));
    // The view follows the newest line on the same terms as append(): when
    // the cursor is at the end or, read-only, when the view is at the bottom.
    QScrollBar *bar = verticalScrollBar();
    const bool following = isReadOnly() ? bar->value() >= bar->maximum()
                                        : textCursor().atEnd();
    // Like append(), new lines take the formats at the user's cursor.
    const QTextCursor current = textCursor();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    for (int i = 0; i < count; ++i) {
        if (document()->isEmpty())
            cursor.setCharFormat(current.charFormat());
        else
            cursor.insertBlock(current.blockFormat(), current.charFormat());
        cursor.insertText(pending.at(i));
    }
    cursor.endEditBlock();
    pending.erase(pending.begin(), pending.begin() + count);
    if (following)
        bar->setValue(bar->maximum());
}

void DeliveryLog::dropOldest(int count)
{
    QScrollBar *bar = verticalScrollBar();
    const bool following = bar->value() >= bar->maximum();
    const int value = bar->value();
    const QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const QTextBlock firstKept = document()->findBlockByNumber(count);
    const qreal removedHeight = layout->blockBoundingRect(firstKept).top()
            - layout->blockBoundingRect(document()->firstBlock()).top();
    QTextCursor cursor(document());
    cursor.setPosition(firstKept.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // A reader who has scrolled back keeps the same lines in view.
    bar->setValue(following ? bar->maximum() : value - qRound(removedHeight));
}
