// SPDX-License-Identifier: MIT
#ifndef PROGRAMICON_H
#define PROGRAMICON_H

#include <QIcon>

// The icon a window program shows: the one built into it, under
// ":/icons/NAME-SIZE.png", and the icon theme's of the same name.
namespace ProgramIcon {

// The built-in icon at each size it is built in at.
QIcon builtIn(const char *name);
// The icon theme's icon of that name, or a null icon where the theme has
// none. Finding it means reading the theme's index, which can take longer
// than the rest of a window program's start.
QIcon themed(const char *name);

} // namespace ProgramIcon

#endif // PROGRAMICON_H
