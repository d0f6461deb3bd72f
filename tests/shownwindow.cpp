// SPDX-License-Identifier: MIT
#include "shownwindow.h"

#include <QTest>
#include <QWidget>

namespace TestSupport {

// Exposure comes through the event loop, which the wait keeps running meanwhile.
bool showExposed(QWidget *window)
{
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

} // namespace TestSupport
