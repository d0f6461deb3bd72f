// SPDX-License-Identifier: MIT
#include "deliverylog.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QLabel>
#include <QLocale>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringBuilder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimerEvent>
#include <QtMath>

DeliveryLog::DeliveryLog(QWidget *parent)
    : QTextEdit(parent), note(new QLabel(this))
{
    // Undo would take back the server's lines rather than what the user
    // typed, would hold every line ever appended, and could not survive the
    // removal of the oldest lines; so the log has none.
    setUndoRedoEnabled(false);
    // A keyboard user must be able to leave the log; nobody types tabs here.
    setTabChangesFocus(true);
    // Shaping is most of what laying out a line costs, and Latin text looks
    // the same without it; scripts that need it are shaped all the same.
    QFont unshaped;
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    setFont(unshaped);

    note->setFrameShape(QFrame::StyledPanel);
    note->setAutoFillBackground(true);
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    note->hide();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DeliveryLog::viewMoved);
    stepTimer.setInterval(busyStepInterval);
    connect(&stepTimer, &QTimer::timeout, this, &DeliveryLog::showBusyStep);
    // An edit that is not the log's own, such as the user's, is shown at
    // once, with everything the log held back.
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        if (editing)
            return;
        bringViewUpToDate();
        // The log gives its own lines their direction; a paragraph the user
        // has written in runs the way its text does, as in any editor. The
        // document is not to be changed while it tells of a change.
        QTextCursor edited(document());
        edited.setPosition(qMin(from, document()->characterCount() - 1));
        edited.setPosition(qMin(from + added, document()->characterCount() - 1), QTextCursor::KeepAnchor);
        QMetaObject::invokeMethod(this, [this, edited] { letTextSetDirection(edited); },
                                  Qt::QueuedConnection);
    });
}

void DeliveryLog::appendLine(const QString &line)
{
    pendingTexts.push_back(line);
    appendPending(ownText);
}

void DeliveryLog::setDeliveryLine(const QString &text)
{
    qsizetype portAt = text.indexOf(QLatin1String("%1"));
    if (portAt < 0)
        portAt = text.size();
    lineBeforePort = text.left(portAt);
    lineAfterPort = text.mid(portAt + 2);
    // A port's digits have no direction of their own.
    deliveryLineDirection = directionOf(lineBeforePort + lineAfterPort);
}

// The direction the layout finds for a paragraph of its own accord: that
// of the first letter with a strong direction, left to right if none has.
Qt::LayoutDirection DeliveryLog::directionOf(const QString &text)
{
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

void DeliveryLog::appendDelivery(quint16 peerPort)
{
    appendPending(int(peerPort));
}

void DeliveryLog::appendPending(int line)
{
    // Lines waiting beyond the bound would go as soon as they were shown, so
    // they go now, without being laid out.
    if (pending.size() >= size_t(maximumLineCount)) {
        if (pending.front() == ownText)
            pendingTexts.pop_front();
        pending.pop_front();
    }
    pending.push_back(line);
    ++appendedThisFrame;
    if (!following) {
        ++unread;
        noteBehind = true;
    }
    if (!frameTimer.isActive())
        frameTimer.start(frameInterval, this);
}

QString DeliveryLog::deliveryText(int peerPort) const
{
    return lineBeforePort % QString::number(peerPort) % lineAfterPort;
}

int DeliveryLog::lineCount() const
{
    return document()->isEmpty() ? 0 : document()->blockCount();
}

QString DeliveryLog::noteText() const
{
    return note->isHidden() ? QString() : note->text();
}

void DeliveryLog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != frameTimer.timerId()) {
        QTextEdit::timerEvent(event);
        return;
    }
    frameTimer.stop();
    const bool busy = appendedThisFrame > 0 && appendedLastFrame > 0;
    appendedLastFrame = appendedThisFrame;
    appendedThisFrame = 0;
    // Under X, painting costs a delivery more than laying out does; while
    // busy, the view is told of new lines a few times a second only.
    const bool paintDue = !busy || !sincePainted.isValid()
            || sincePainted.elapsed() >= busyPaintInterval;

    if (!busy)
        stepTimer.stop();
    if (following && !pending.empty()) {
        if (lineCount() >= maximumLineCount) {
            if (paintDue)
                dropOldest(lineCount() - maximumLineCount / 2);
        } else if (!busy) {
            showPending(qMin(idleLinesPerFrame, maximumLineCount - lineCount()));
        } else if (pending.size() > size_t(busyLinesPerFrame)) {
            // Flooded: the view shows only what the frames it is painted in
            // hold, and the bound drops the rest before long, so only those
            // frames take lines.
            stepTimer.stop();
            if (paintDue)
                showPending(qMin(busyLinesPerFrame, maximumLineCount - lineCount()));
        } else if (!stepTimer.isActive()) {
            showBusyStep();
        }
    }
    if (paintDue) {
        bringViewUpToDate();
        if (noteBehind)
            updateNote();
        sincePainted.start();
    }
    // The timer runs for as long as there is something to show, so every
    // line is on screen soon after it came, and a frame longer, to see
    // whether lines keep coming.
    if ((following && !pending.empty()) || viewBehind || noteBehind || appendedLastFrame > 0)
        frameTimer.start(frameInterval, this);
}

void DeliveryLog::keyPressEvent(QKeyEvent *event)
{
    // A key acts on the lines held back too (the caret may be among them),
    // so the view takes them in first.
    bringViewUpToDate();
    QTextEdit::keyPressEvent(event);
}

void DeliveryLog::resizeEvent(QResizeEvent *event)
{
    // The new size lays the document out again, which the view must hear of.
    bringViewUpToDate();
    // A view that follows stays at the bottom whatever the new size.
    movingView = true;
    QTextEdit::resizeEvent(event);
    // A new width lays out at once only the text down to the view, the rest
    // from a timer, and meanwhile the scroll range is a guess, too large by
    // hundreds of pixels; the layout's word of the real height would then
    // wait for the view while the log holds it back. So the layout finishes
    // now: the log is bounded, and it takes a few milliseconds.
    if (event->size().width() != event->oldSize().width()) {
        QAbstractTextDocumentLayout *layout = document()->documentLayout();
        emit layout->documentSizeChanged(layout->documentSize());
    }
    if (following)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    movingView = false;
    placeNote();
}

void DeliveryLog::viewMoved(int value)
{
    if (movingView)
        return;
    // Moving the cursor to the end leaves the document's margin below it.
    const bool atBottom = verticalScrollBar()->maximum() - value <= qCeil(document()->documentMargin());
    if (atBottom == following)
        return;
    following = atBottom;
    // Lines that had not gone in yet are new to the reader too.
    unread = following ? 0 : int(pending.size());
    updateNote();
    if (following && !pending.empty() && !frameTimer.isActive()) {
        appendedLastFrame = 0;
        frameTimer.start(frameInterval, this);
    }
}

void DeliveryLog::showPending(int count)
{
    count = qMin(count, int(pending.size()));
    // Like append(), new lines take the formats at the user's cursor. Each
    // is given the direction of its text: left to find out, the layout would
    // read every line before the new ones again at each edit to do so.
    const QTextCursor current = textCursor();
    const QTextCharFormat charFormat = current.charFormat();
    QTextBlockFormat blockFormat = current.blockFormat();
    holdBackView();
    editing = true;
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    int texts = 0;
    for (int i = 0; i < count; ++i) {
        const int line = pending[size_t(i)];
        const bool own = line == ownText;
        const QString text = own ? pendingTexts[size_t(texts++)] : deliveryText(line);
        blockFormat.setLayoutDirection(own ? directionOf(text) : deliveryLineDirection);
        if (document()->isEmpty()) {
            cursor.setBlockFormat(blockFormat);
            cursor.setCharFormat(charFormat);
        } else {
            cursor.insertBlock(blockFormat, charFormat);
        }
        cursor.insertText(text);
    }
    cursor.endEditBlock();
    editing = false;
    pending.erase(pending.begin(), pending.begin() + count);
    pendingTexts.erase(pendingTexts.begin(), pendingTexts.begin() + texts);
}

// A step of a busy frame: the lines that came since the last step, a few
// at most, and the next a step later. The steps go on while the log is busy,
// even past a step with no line: lines come one by one, and a line that
// waited for the next frame would go in with a frame's worth of others. The
// frame takes over when the log is busy no longer, or flooded.
void DeliveryLog::showBusyStep()
{
    if (following && !pending.empty() && lineCount() < maximumLineCount)
        showPending(qMin(busyLinesPerStep, maximumLineCount - lineCount()));
    if (!following || pending.size() > size_t(busyLinesPerFrame) || lineCount() >= maximumLineCount)
        stepTimer.stop();
    else if (!stepTimer.isActive())
        stepTimer.start();
}

void DeliveryLog::letTextSetDirection(const QTextCursor &edited)
{
    editing = true;
    bool changed = false;
    QTextCursor cursor(document());
    for (QTextBlock block = document()->findBlock(edited.selectionStart());
         block.isValid() && block.position() <= edited.selectionEnd(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (!format.hasProperty(QTextFormat::LayoutDirection))
            continue;
        format.clearProperty(QTextFormat::LayoutDirection);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
        changed = true;
    }
    editing = false;
    if (changed)
        bringViewUpToDate();
}

void DeliveryLog::dropOldest(int count)
{
    holdBackView();
    editing = true;
    QTextCursor cursor(document());
    cursor.setPosition(document()->findBlockByNumber(count).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    editing = false;
}

// The view hears of the document's changes through the layout's signals:
// they make it repaint and take the document's new size in its scroll bars,
// at once or from a timer of the layout's own. So while the log holds back
// its own lines, the layout stays silent, and the view is told of them all
// in one go. The user's caret and selection do not go through the layout
// and are painted at once all the same; an edit is shown at once.
void DeliveryLog::holdBackView()
{
    if (viewBehind)
        return;
    viewBehind = true;
    document()->documentLayout()->blockSignals(true);
}

// Tells the view of every line added or removed since it was held back:
// its scroll bars take the document's new size, it repaints, and, unless
// the reader has scrolled away, it shows the newest line.
void DeliveryLog::bringViewUpToDate()
{
    if (!viewBehind)
        return;
    viewBehind = false;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    layout->blockSignals(false);
    movingView = true;
    emit layout->documentSizeChanged(layout->documentSize());
    viewport()->update();
    if (following)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    movingView = false;
}

void DeliveryLog::updateNote()
{
    noteBehind = false;
    if (following || unread == 0) {
        note->hide();
        return;
    }
    note->setText(unread == 1 ? tr("1 new line")
                              : tr("%1 new lines").arg(QLocale().toString(unread)));
    note->adjustSize();
    placeNote();
    note->show();
}

void DeliveryLog::placeNote()
{
    // In the bottom right corner of the text, clear of the scroll bars.
    const QRect text = viewport()->geometry();
    note->move(text.right() - note->width() - 4, text.bottom() - note->height() - 4);
}
