// SPDX-License-Identifier: MIT
#ifndef EXPOSUREWAIT_H
#define EXPOSUREWAIT_H

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// Runs the event loop until the display server has exposed the shown
// window, the window has been hidden, or timeoutMs have passed, whichever
// comes first; then once more for what the exposure posted. The loop
// sleeps until each event: waiting costs no processor time. True when the
// window is exposed.
bool waitUntilExposed(QWidget *window, int timeoutMs);

#endif // EXPOSUREWAIT_H
