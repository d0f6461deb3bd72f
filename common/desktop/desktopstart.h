// SPDX-License-Identifier: MIT
#ifndef DESKTOPSTART_H
#define DESKTOPSTART_H

// A window program's start on a desktop, around the construction of the
// application object: the names that tie its window to its menu entry and
// icon, the icon itself, and, when no display can be opened, one plain line
// on stderr and exit status 1 instead of the toolkit's abort.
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

    // Once the application object exists.
    void finish();
    // Once the window has been shown, before its first paint (which takes
    // the change to the display): the icon theme's icon for the program,
    // where the theme has one, replaces the one built in. Finding it means
    // reading the theme's index, which can take longer than the rest of the
    // start (tens of milliseconds on some releases), so the window is not
    // kept from the screen for it.
    void useThemeIcon();
};

#endif // DESKTOPSTART_H
