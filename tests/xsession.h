// SPDX-License-Identifier: MIT
#ifndef XSESSION_H
#define XSESSION_H

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QString>

#include <xcb/xcb.h>

// A private X server (Xvfb) for tests of the real program's window, with
// just enough of a window manager's part to find a window by its title,
// give it keys and clicks, read what it tells the desktop, and ask it to
// close.
class XSession
{
public:
    XSession() = default;
    ~XSession();

    bool start(QString *error);
    QString display() const { return m_display; }

    // A mapped top-level window with this title, or 0.
    xcb_window_t findWindow(const QByteArray &title);
    xcb_window_t waitForWindow(const QByteArray &title, int timeoutMs);
    void pressKey(xcb_window_t window, xcb_keysym_t keysym);
    // Presses the keys in order and lets them go in reverse, as a user's
    // fingers would (Control, then Q), through the X server's test
    // extension, so that the program sees real key strokes and modifiers.
    void typeChord(xcb_window_t window, const QList<xcb_keysym_t> &keysyms);
    // Two clicks of the first button at a point of the screen, as a user's.
    void doubleClick(xcb_window_t window, const QPoint &onScreen);
    void requestClose(xcb_window_t window);
    // Moves the window to the screen's top left corner and resizes it.
    void resize(xcb_window_t window, int width, int height);
    // A press and release of a mouse button at a point of the window.
    void click(xcb_window_t window, int x, int y, int button);
    // The pixel at a point of the window, as the X server holds it.
    quint32 pixel(xcb_window_t window, int x, int y);
    // The mapped top-level windows, menus included.
    QList<xcb_window_t> mappedWindows();

    // What the window shows, and where it is on the screen.
    QImage grab(xcb_window_t window, QPoint *onScreen);
    // A window property as it stands, empty if there is none.
    QByteArray property(xcb_window_t window, const char *name);
    // The text on the clipboard, asked of its owner, or a null string.
    QString clipboardText(int timeoutMs);

private:
    xcb_atom_t atom(const char *name);
    xcb_keycode_t keycodeOf(xcb_keysym_t keysym);
    void takeFocus(xcb_window_t window);

    QProcess m_xvfb;
    QString m_display;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_window_t m_requestor = 0;
};

#endif // XSESSION_H
