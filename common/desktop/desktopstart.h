// SPDX-License-Identifier: MIT
#ifndef DESKTOPSTART_H
#define DESKTOPSTART_H

#include "startmessages.h"

// A window program's start on a desktop, in the order it must go around
// the construction of the application object: the names that tie its
// window to its menu entry and icon, the toolkit's messages held until a
// display has opened (StartMessages), and the program's icon, built in
// and then the theme's (ProgramIcon).
class DesktopStart
{
public:
    // Before the application object exists. programName is the command's
    // name, desktopFileName the menu entry's (and the icon's) name, and
    // withoutDisplay what the user can do when there is no display. The
    // texts must outlive the object.
    DesktopStart(const char *programName, const char *desktopFileName,
                 const char *withoutDisplay);
    DesktopStart(const DesktopStart &) = delete;
    DesktopStart &operator=(const DesktopStart &) = delete;

    // Once the application object exists: the held messages go out, and
    // the window shows the built-in icon from the first.
    void finish();
    // Once the window has been shown, before its first paint (which takes
    // the change to the display): the icon theme's icon for the program,
    // where the theme has one, replaces the one built in. Reading the
    // theme's index can take longer than the rest of the start, so the
    // window is not kept from the screen for it; the memory that reading
    // took goes back to the system.
    void useThemeIcon();

private:
    StartMessages messages;
    const char *desktopFileName;
};

#endif // DESKTOPSTART_H
