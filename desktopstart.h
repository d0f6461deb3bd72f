// SPDX-License-Identifier: MIT
#ifndef DESKTOPSTART_H
#define DESKTOPSTART_H

// The program's start on a desktop, around the construction of the
// application object: the names that tie its window to its menu entry and
// icon, the icon itself, and, when no display can be opened, one plain line
// on stderr and exit status 1 instead of the toolkit's abort.
class DesktopStart
{
public:
    // Before the application object exists.
    DesktopStart();
    DesktopStart(const DesktopStart &) = delete;
    DesktopStart &operator=(const DesktopStart &) = delete;

    // Once the application object exists.
    void finish();
};

#endif // DESKTOPSTART_H
