#ifndef DELIVERYLOG_H
#define DELIVERYLOG_H

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextEdit>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

// The delivery log. Each line is a QTextEdit::append(), but the document is
// laid out once per pass of the event loop, and the window painted at most
// once a frame (16 ms): laying out every line on its own and painting after
// each was nearly all of a delivery's cost. The pane shows what it showed
// and follows the newest line as before; the one difference is that undo
// takes back the lines of one pass together.
class DeliveryLog : public QTextEdit
{
    Q_OBJECT

public:
    explicit DeliveryLog(QWidget *parent = nullptr);

    void appendLine(const QString &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void endBatch();

    QTextCursor batch;
    bool batchOpen = false;
    bool throttling = false;
    QElapsedTimer sinceRepaint;
    QTimer *repaintTimer;
};

#endif // DELIVERYLOG_H
