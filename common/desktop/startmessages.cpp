// SPDX-License-Identifier: MIT
#include "startmessages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace {

const char *programName = nullptr;
const char *withoutDisplayAdvice = nullptr;

// A message the toolkit gave while the application object was being made.
struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

bool holding = false;
QtMessageHandler previousHandler = nullptr;
QList<HeldMessage> heldMessages;

// Without a display the toolkit warns, then aborts with advice to
// reinstall the program, which would not help. Its words differ between
// releases; what does not is that the one fatal message it gives while
// the application object is made says that no window system could be
// started. So any fatal message here is taken for that, whatever it says.
void holdStartMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY");
        const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
        const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
        QByteArray what;
        if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
            what = "cannot start the window system \"" + platform + "\"";
        else if (display.isEmpty() && wayland.isEmpty())
            what = "there is no display to show the window on (DISPLAY is not set)";
        else if (platform.startsWith("wayland") || (display.isEmpty() && !wayland.isEmpty()))
            what = "cannot connect to the display \"" + (wayland.isEmpty() ? "wayland-0" : wayland) + "\"";
        else
            what = "cannot connect to the display \"" + display + "\"";
        std::fprintf(stderr, "%s: %s; %s\n", programName, what.constData(), withoutDisplayAdvice);
        std::fflush(stderr);
        // The toolkit is half made: leave at once, running no destructors.
        std::_Exit(1);
    }
    heldMessages.append({ type, context.file, context.line, context.function, context.category, text });
}

} // namespace

StartMessages::StartMessages(const char *program, const char *withoutDisplay)
{
    programName = program;
    withoutDisplayAdvice = withoutDisplay;
    previousHandler = qInstallMessageHandler(holdStartMessages);
    holding = true;
}

StartMessages::~StartMessages()
{
    release();
}

void StartMessages::release()
{
    if (!holding)
        return;
    holding = false;
    qInstallMessageHandler(previousHandler);
    // The display opened: what the toolkit said on the way goes out as usual.
    for (const HeldMessage &message : std::as_const(heldMessages)) {
        const QMessageLogContext context(message.file.constData(), message.line,
                                         message.function.constData(), message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();
}
