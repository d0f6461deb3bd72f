// SPDX-License-Identifier: MIT
#include "testdriver.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QKeySequence>
#include <QList>
#include <QSocketNotifier>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdio>

#include <unistd.h>

namespace {

// Bytes on standard input wake readCommands() through a socket notifier in the program's own event
// loop. It gathers them in buffer, cuts out whole lines and writes back what run() answers to
// each, in order. run() looks up its window anew for every command: the active one, or else the
// first visible top-level widget that is exposed. Keys and text go to that window's focus widget,
// or to the window itself if it has none.
QWidget *activeWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // A compositor without a seat's focus (a headless one) activates none.
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed())
            return window;
    }
    return nullptr;
}

} // namespace

TestDriver::TestDriver(QObject *parent)
    : QObject(parent),
      input(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    connect(input, &QSocketNotifier::activated, this, &TestDriver::readCommands);
}

void TestDriver::readCommands()
{
    // One read for each activation is enough: the notifier fires again while bytes remain, and a
    // command longer than the chunk is put together in buffer.
    char chunk[512];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof(chunk));
    // A descriptor at end of file stays readable, so an enabled notifier would call this slot
    // without pause.
    if (got <= 0) {
        input->setEnabled(false);
        return;
    }
    buffer.append(chunk, int(got));
    // A read may end inside a command: after "size\nfoc", size is answered and "foc" waits in
    // buffer for its newline.
    for (int end; (end = buffer.indexOf('\n')) >= 0;) {
        const QByteArray command = buffer.left(end).trimmed();
        buffer.remove(0, end + 1);
        const QByteArray answer = "driver: " + run(command) + '\n';
        std::fwrite(answer.constData(), 1, size_t(answer.size()), stdout);
        // Standard output to a pipe is fully buffered, so without the flush the answer would not
        // reach a waiting test.
        std::fflush(stdout);
    }
}

QByteArray TestDriver::run(const QByteArray &command)
{
    QWidget *window = activeWindow();
    if (!window)
        return "no window";
    const QList<QByteArray> words = command.split(' ');
    if (words.at(0) == "key" && words.size() == 2) {
        const QKeySequence sequence(QString::fromLatin1(words.at(1)));
        if (sequence.isEmpty())
            return "bad key";
        // A compositor without a seat (a headless one) activates no
        // window, and a window's shortcuts answer only in the active one.
        if (!QApplication::activeWindow()) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            QApplication::setActiveWindow(window);
            QT_WARNING_POP
        }
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        const QKeyCombination key = sequence[0];
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
#else
        // Qt 5 packs key and modifiers into one int: Ctrl+Q is split here into Key_Q and
        // ControlModifier.
        const int key = sequence[0];
        QTest::keyClick(target, Qt::Key(key & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
#endif
        return "ok";
    }
    // The text is a single word: "type a b" splits into three and is answered with "unknown
    // command".
    if (words.at(0) == "type" && words.size() == 2) {
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClicks(target, QString::fromUtf8(words.at(1)));
        return "ok";
    }
    if (words.at(0) == "resize" && words.size() == 3) {
        window->resize(words.at(1).toInt(), words.at(2).toInt());
        return "ok";
    }
    if (words.at(0) == "close") {
        // What the platform does on the compositor's close request.
        QCloseEvent close;
        QCoreApplication::sendEvent(window->windowHandle(), &close);
        return "ok";
    }
    if (words.at(0) == "focus") {
        QWidget *focus = window->focusWidget();
        if (!focus)
            return "none";
        return QByteArray(focus->metaObject()->className()) + ' ' + focus->accessibleName().toUtf8();
    }
    if (words.at(0) == "size")
        return QByteArray::number(window->width()) + ' ' + QByteArray::number(window->height());
    return "unknown command";
}
