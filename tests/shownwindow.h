// SPDX-License-Identifier: MIT
#ifndef SHOWNWINDOW_H
#define SHOWNWINDOW_H

#include <QtGlobal>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace TestSupport {

// Shows the window and waits until the platform has exposed it, as the
// window suites' init() does before a test sends the window keys or counts
// its paints. False when the window never came up.
[[nodiscard]] bool showExposed(QWidget *window);

} // namespace TestSupport

#endif // SHOWNWINDOW_H
