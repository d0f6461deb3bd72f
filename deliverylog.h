#ifndef DELIVERYLOG_H
#define DELIVERYLOG_H

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextEdit>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

// The delivery log. Each line is a QTextEdit::append(), but the document is
// laid out once per pass of the event loop and the pane painted at most
// once a frame: laying out every line on its own and painting after each
// was nearly all of a delivery's cost. What the pane shows, and what the
// user can do in it, stay as they are.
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
