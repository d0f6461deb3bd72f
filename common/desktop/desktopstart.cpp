// SPDX-License-Identifier: MIT
#include "desktopstart.h"

#include "applicationidentity.h"
#include "heaptrim.h"
#include "programicon.h"

#include <QApplication>
#include <QIcon>
#include <QString>

DesktopStart::DesktopStart(const char *programName, const char *desktopFile,
                           const char *withoutDisplay)
    : messages(programName, withoutDisplay),
      desktopFileName(desktopFile)
{
    Motlet::setApplicationIdentity(programName);
    // The app id on Wayland, and the menu entry a desktop matches the window to.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopFileName));
}

void DesktopStart::finish()
{
    messages.release();
    QApplication::setWindowIcon(ProgramIcon::builtIn(desktopFileName));
}

void DesktopStart::useThemeIcon()
{
    const QIcon themed = ProgramIcon::themed(desktopFileName);
    if (!themed.isNull())
        QApplication::setWindowIcon(themed);
    // Reading the theme's index takes memory for a moment (megabytes for a
    // large theme), which the allocator would keep for the program once
    // freed; nothing the window does later needs that much.
    HeapTrim::releaseFree();
}
