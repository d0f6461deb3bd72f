// SPDX-License-Identifier: MIT
#ifndef TESTDRIVER_H
#define TESTDRIVER_H

#include <QByteArray>
#include <QObject>

QT_BEGIN_NAMESPACE
class QSocketNotifier;
QT_END_NAMESPACE

// Drives the program it is loaded into, for tests on a display server
// that lets no other client give a window keys or a size (Wayland): it
// reads commands from standard input, one a line, and answers each with
// one line on standard output beginning "driver: ".
//   key SEQUENCE   a key press and release (a QKeySequence text: Esc,
//                  Ctrl+Q, Tab, Return) on the focused window
//   type TEXT      types the text into the focused widget
//   resize W H     gives the active window this size
//   close          asks the active window to close, as its frame would
//   focus          the focused widget's class and accessible name
//   size           the active window's size
// It holds no descriptor of its own.
class TestDriver : public QObject
{
    Q_OBJECT

public:
    explicit TestDriver(QObject *parent = nullptr);

private:
    void readCommands();
    QByteArray run(const QByteArray &command);

    QSocketNotifier *input;
    QByteArray buffer;
};

#endif // TESTDRIVER_H
