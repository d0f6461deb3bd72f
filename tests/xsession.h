#ifndef XSESSION_H
#define XSESSION_H

#include <QList>
#include <QProcess>
#include <QString>

#include <xcb/xcb.h>

// A private X server (Xvfb) for tests of the real program's window, with
// just enough of a window manager's part to find a window by its title,
// give it keys and ask it to close.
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
    void requestClose(xcb_window_t window);
    // Moves the window to the screen's top left corner and resizes it.
    void resize(xcb_window_t window, int width, int height);
    // A press and release of a mouse button at a point of the window.
    void click(xcb_window_t window, int x, int y, int button);
    // The pixel at a point of the window, as the X server holds it.
    quint32 pixel(xcb_window_t window, int x, int y);
    // The mapped top-level windows, menus included.
    QList<xcb_window_t> mappedWindows();

private:
    xcb_atom_t atom(const char *name);
    xcb_keycode_t keycodeOf(xcb_keysym_t keysym);

    QProcess m_xvfb;
    QString m_display;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
};

#endif // XSESSION_H
