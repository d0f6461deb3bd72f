// SPDX-License-Identifier: MIT
#include "xsession.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <xcb/xtest.h>

// Starts an Xvfb server and acts as an X client on it, to find the tested programs' windows, give
// them input and read back pixels, properties and the clipboard. start() must succeed first, since
// the other methods rely on the connection and root window it sets. pressKey() and click() send
// made-up events straight to a window, while typeChord() and doubleClick() feed input to the
// server through XTEST. Requests wait in xcb's buffer until a flush or a wait for a reply sends
// them. The destructor disconnects before it stops the server.
XSession::~XSession()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000))
            m_xvfb.kill();
        m_xvfb.waitForFinished(5000);
    }
}

bool XSession::start(QString *error)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        *error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // -displayfd lets the server pick a free display and tell us which;
    // -noreset keeps it from resetting, and refusing connections for a
    // moment, each time its last client leaves.
    m_xvfb.setProgram(xvfb);
    m_xvfb.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
                          QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1024x768x24") });
    // Standard output carries the display number, so error messages must not be mixed into it.
    m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
    m_xvfb.setStandardErrorFile(QProcess::nullDevice());
    m_xvfb.start();
    if (!m_xvfb.waitForStarted(5000)) {
        *error = QStringLiteral("Xvfb did not start: ") + m_xvfb.errorString();
        return false;
    }
    QByteArray number;
    QDeadlineTimer deadline(15000);
    // The number can arrive in pieces, and only the newline shows that it is complete: "1"
    // followed by "2\n" means display 12, not 1. Output is read before the state is checked, so
    // the last words of a server that has exited are still collected.
    while (!number.contains('\n') && !deadline.hasExpired()) {
        m_xvfb.waitForReadyRead(200);
        number += m_xvfb.readAllStandardOutput();
        if (m_xvfb.state() == QProcess::NotRunning)
            break;
    }
    if (!number.contains('\n')) {
        *error = QStringLiteral("Xvfb gave no display number");
        return false;
    }
    // "99\n" becomes ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    int screen = 0;
    m_connection = xcb_connect(m_display.toLatin1().constData(), &screen);
    // xcb_connect() returns an object even on failure, so the error has to be asked for. The
    // destructor disconnects a failed connection too, which xcb requires to free it.
    if (xcb_connection_has_error(m_connection)) {
        *error = QStringLiteral("cannot connect to ") + m_display;
        return false;
    }
    // xcb_connect() stored the preferred screen's number in screen; step that many places along
    // the list to reach its root window.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (; screen > 0; --screen)
        xcb_screen_next(&it);
    m_root = it.data->root;
    return true;
}

// Waits for the server's answer on each call. The 0 (only_if_exists off) makes the server create
// an atom it does not know yet, so XCB_ATOM_NONE comes back only when there is no reply. xcb
// replies are allocated with malloc, hence the unique_ptr that calls free, here and in the other
// methods.
xcb_atom_t XSession::atom(const char *name)
{
    xcb_intern_atom_cookie_t cookie = xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)>
        reply(xcb_intern_atom_reply(m_connection, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Returns the first viewable top-level window whose title equals the given one byte for byte, or 0
// if there is none.
xcb_window_t XSession::findWindow(const QByteArray &title)
{
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_atom_t netWmName = atom("_NET_WM_NAME");
    const QList<xcb_window_t> windows = mappedWindows();
    for (xcb_window_t window : windows) {
        // The length is counted in units of 4 bytes, so 1024 reads up to 4096 bytes of the title.
        // There is no reply if the window has been destroyed since it was listed.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> name(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, netWmName,
                                                    utf8, 0, 1024),
                                   nullptr),
            &free);
        if (!name)
            continue;
        // A window without this property still gets a reply, with an empty value, so it can match
        // only an empty title.
        const QByteArray value(static_cast<const char *>(xcb_get_property_value(name.get())),
                               xcb_get_property_value_length(name.get()));
        if (value == title)
            return window;
    }
    return 0;
}

// Looks before it checks the deadline, so even a timeout of 0 gives one search. Returns 0 when
// time runs out.
xcb_window_t XSession::waitForWindow(const QByteArray &title, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (xcb_window_t window = findWindow(title))
            return window;
        if (deadline.hasExpired())
            return 0;
        QThread::msleep(50);
    }
}

// Searches the server's keymap for the keysym and returns its keycode, or 0 if no key has it. The
// position within a key's group is dropped: a shifted symbol gives the same keycode as the plain
// one, and holding Shift is up to the caller.
xcb_keycode_t XSession::keycodeOf(xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // X keycodes lie between 8 and 255, so the count is at most 248 and fits the uint8_t below.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&free)> mapping(
        xcb_get_keyboard_mapping_reply(
            m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr),
        &free);
    if (!mapping)
        return 0;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    // The table is flat, with perKeycode entries for each keycode in turn. With 7 entries per key
    // and a lowest keycode of 8, index 211 is in group 211 / 7 = 30, which is keycode 38.
    for (int i = 0; i < count * perKeycode; ++i) {
        if (keysyms[i] == keysym)
            return xcb_keycode_t(setup->min_keycode + i / perKeycode);
    }
    return 0;
}

// Only queues the request; the callers flush it.
void XSession::takeFocus(xcb_window_t window)
{
    // There is no window manager to hand out the focus, so take it for the
    // window, as a click on it would.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
}

// Sends the press and the release directly to the window. The event's state stays 0, so the key
// arrives without modifiers; typeChord() is the way to send those.
void XSession::pressKey(xcb_window_t window, xcb_keysym_t keysym)
{
    takeFocus(window);
    xcb_key_press_event_t event;
    // xcb_send_event() copies all 32 bytes of the event, so the fields not set below must not hold
    // leftovers from the stack.
    memset(&event, 0, sizeof(event));
    event.detail = keycodeOf(keysym);
    event.root = m_root;
    event.event = window;
    event.same_screen = 1;
    for (uint8_t type : { uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE) }) {
        event.response_type = type;
        // The mask limits delivery to clients that selected this kind of event on the window.
        xcb_send_event(m_connection, 0, window,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                             : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char *>(&event));
    }
    xcb_flush(m_connection);
}

void XSession::requestClose(xcb_window_t window)
{
    // What a window manager sends when the user closes a window from its frame.
    xcb_client_message_event_t event;
    memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 makes the data five 32-bit values; the first names the protocol and the second is
    // the time.
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty mask the server delivers the event to the client that created the window,
    // whatever events it selected. Nothing here waits for the window to close.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}

// Presses the keys in list order and releases them in reverse, so modifiers listed first are held
// around the rest: Control, C goes Control down, C down, C up, Control up. XTEST input changes the
// server's own modifier state and goes to whichever window has the focus, so the focus must be set
// first.
void XSession::typeChord(xcb_window_t window, const QList<xcb_keysym_t> &keysyms)
{
    takeFocus(window);
    xcb_flush(m_connection);
    // Let the focus arrive before the keys do.
    QThread::msleep(100);
    for (xcb_keysym_t keysym : keysyms)
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, keycodeOf(keysym), XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
    // The index is signed so that it can pass 0 and end the loop; an empty list starts at -1 and
    // sends nothing.
    for (int i = int(keysyms.size()) - 1; i >= 0; --i)
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, keycodeOf(keysyms.at(i)), XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
    xcb_flush(m_connection);
}

// onScreen is in root window coordinates, such as the origin grab() reports plus an offset into
// the window.
void XSession::doubleClick(xcb_window_t window, const QPoint &onScreen)
{
    takeFocus(window);
    // The detail of 0 makes this an absolute position; 1 would make it a relative move.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                        int16_t(onScreen.x()), int16_t(onScreen.y()), 0);
    xcb_flush(m_connection);
    QThread::msleep(100);
    // As a finger clicks: the button held for a moment each time, the
    // second press a moment after the first release. The X server waits
    // out each delay itself and stamps each event with its own clock as it
    // comes, so the presses are apart in time however late this process
    // runs. Two presses of the same millisecond are not a double-click to
    // every release of the toolkit: Qt 6.11 takes them for two single ones.
    const uint32_t holdMs = 20;
    const uint32_t betweenMs = 60;
    // Each delay counts from the step before: press at 0 ms, release at 20, press at 80, release
    // at 100, which puts the two presses 80 ms apart.
    const struct {
        uint8_t type;
        uint32_t delayMs;
    } steps[] = {
        { XCB_BUTTON_PRESS, 0 },
        { XCB_BUTTON_RELEASE, holdMs },
        { XCB_BUTTON_PRESS, betweenMs },
        { XCB_BUTTON_RELEASE, holdMs },
    };
    for (const auto &step : steps)
        xcb_test_fake_input(m_connection, step.type, 1, step.delayMs, XCB_NONE, 0, 0, 0);
    // Flushing does not wait for the server, so the method can return while the clicks are still
    // being played out.
    xcb_flush(m_connection);
}

void XSession::resize(xcb_window_t window, int width, int height)
{
    // Without a window manager the X server applies the request at once.
    // The window goes to the screen's corner, so that all of it is on the
    // screen and can be read back.
    const uint32_t geometry[] = { 0, 0, uint32_t(width), uint32_t(height) };
    // The values must stand in the order of their mask bits: x, y, width, height.
    xcb_configure_window(m_connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                             | XCB_CONFIG_WINDOW_HEIGHT,
                         geometry);
    xcb_flush(m_connection);
}

// x and y are relative to the window. The event goes straight to it, so neither the pointer nor
// the focus moves.
void XSession::click(xcb_window_t window, int x, int y, int button)
{
    xcb_button_press_event_t event;
    memset(&event, 0, sizeof(event));
    event.detail = xcb_button_t(button);
    event.root = m_root;
    event.event = window;
    event.event_x = int16_t(x);
    event.event_y = int16_t(y);
    event.same_screen = 1;
    for (uint8_t type : { uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE) }) {
        event.response_type = type;
        // The state tells which buttons were down just before the event: none for the press, the
        // button itself for the release. Button 3 gives XCB_BUTTON_MASK_1 << 2, which is
        // XCB_BUTTON_MASK_3. The shift needs a button number of at least 1.
        event.state = type == XCB_BUTTON_RELEASE ? uint16_t(XCB_BUTTON_MASK_1 << (button - 1)) : 0;
        xcb_send_event(m_connection, 0, window,
                       type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS
                                                : XCB_EVENT_MASK_BUTTON_RELEASE,
                       reinterpret_cast<const char *>(&event));
    }
    xcb_flush(m_connection);
}

// Returns a null image if the window is gone or cannot be read; the server refuses one that is
// unmapped or reaches beyond the screen. *onScreen gets the position of the window's top left
// corner once both first replies are in, even if reading the pixels then fails.
QImage XSession::grab(xcb_window_t window, QPoint *onScreen)
{
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
        xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> origin(
        xcb_translate_coordinates_reply(m_connection,
                                        xcb_translate_coordinates(m_connection, window, m_root, 0, 0),
                                        nullptr),
        &free);
    if (!geometry || !origin)
        return QImage();
    *onScreen = QPoint(origin->dst_x, origin->dst_y);
    // The screen is 24 bits deep: each pixel comes as 32 bits, blue first.
    std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                          geometry->width, geometry->height, ~0u),
                            nullptr),
        &free);
    // QImage trusts the size it is given, so make sure that the data holds 4 bytes per pixel: 200
    // by 100 needs 80000.
    if (!image || xcb_get_image_data_length(image.get()) < geometry->width * geometry->height * 4)
        return QImage();
    // This QImage constructor only points into the reply, which is freed on return, so the deep
    // copy is needed.
    return QImage(xcb_get_image_data(image.get()), geometry->width, geometry->height,
                  QImage::Format_RGB32)
        .copy();
}

// Returns the raw bytes whatever the property's type, leaving the caller to decode them. A missing
// property and a missing window both give an empty array.
QByteArray XSession::property(xcb_window_t window, const char *name)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, 0, window, atom(name),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24),
                               nullptr),
        &free);
    if (!reply)
        return QByteArray();
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QString XSession::clipboardText(int timeoutMs)
{
    // The clipboard is held by the program that copied; it hands the text
    // to a window that asks for it, into a property of that window.
    if (!m_requestor) {
        // Made on the first call and reused after that. It is never mapped, so mappedWindows()
        // leaves it out.
        m_requestor = xcb_generate_id(m_connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_requestor, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
    }
    const xcb_atom_t target = atom("MOTLET_CLIPBOARD");
    // The server passes the request to the clipboard's owner, which writes the text into the
    // target property and then sends a SelectionNotify. With no owner, the server itself sends one
    // with no property.
    xcb_convert_selection(m_connection, m_requestor, atom("CLIPBOARD"), atom("UTF8_STRING"), target,
                          XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Polling does not block, so the deadline is checked even when no event comes. Events of
        // other kinds, such as the property changes selected above, are taken off the queue and
        // dropped.
        std::unique_ptr<xcb_generic_event_t, decltype(&free)> event(xcb_poll_for_event(m_connection),
                                                                    &free);
        if (!event) {
            QThread::msleep(10);
            continue;
        }
        // The top bit marks an event sent by another client, as the owner's answer is: 0x9f
        // without it is 0x1f, XCB_SELECTION_NOTIFY.
        if ((event->response_type & ~0x80) != XCB_SELECTION_NOTIFY)
            continue;
        const auto *notify = reinterpret_cast<xcb_selection_notify_event_t *>(event.get());
        // No property means that there is no owner or that it could not give UTF-8 text. The
        // caller gets a null string, as after a timeout.
        if (notify->property == XCB_NONE)
            return QString();
        return QString::fromUtf8(property(m_requestor, "MOTLET_CLIPBOARD"));
    }
    return QString();
}

// Returns the colour as 0xRRGGBB, with x and y relative to the window. An unreadable pixel gives
// 0, the same as black.
quint32 XSession::pixel(xcb_window_t window, int x, int y)
{
    std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
        xcb_get_image_reply(m_connection,
                            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                          int16_t(x), int16_t(y), 1, 1, ~0u),
                            nullptr),
        &free);
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return 0;
    quint32 value = 0;
    memcpy(&value, xcb_get_image_data(image.get()), 4);
    // The fourth byte is padding and may hold anything, so it is cleared: 0xff102030 becomes
    // 0x102030.
    return value & 0xffffff;
}

// Lists the root's direct children that are viewable, from the bottom of the stack to the top.
// Without a window manager to put frames around them, the programs' top-level windows are
// themselves children of the root.
QList<xcb_window_t> XSession::mappedWindows()
{
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr), &free);
    QList<xcb_window_t> result;
    if (!tree)
        return result;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
            xcb_get_window_attributes_reply(
                m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr),
            &free);
        // A window can be destroyed between the two requests; it then has no attributes and is
        // skipped.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            result.append(children[i]);
    }
    return result;
}
