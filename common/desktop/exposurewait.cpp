// SPDX-License-Identifier: MIT
#include "exposurewait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

bool stillComingUp(const QWidget *window)
{
    return window->isVisible() && window->windowHandle() && !window->windowHandle()->isExposed();
}

} // namespace

bool waitUntilExposed(QWidget *window, int timeoutMs)
{
    // processEvents() with a time limit never sleeps (it returns as soon as
    // nothing is pending, whatever the flags say); without one it sleeps
    // until an event comes, and this timer's is the last one it waits for.
    // A precise timer, since a coarse one may fire early and leave nothing
    // to wake the loop.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(timeoutMs);
    while (deadline.isActive() && stillComingUp(window))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    return window->windowHandle() && window->windowHandle()->isExposed();
}
