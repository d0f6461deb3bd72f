// SPDX-License-Identifier: MIT
#include "desktopstart.h"

#include "applicationidentity.h"

#include <QApplication>
#include <QByteArray>
#include <QIcon>
#include <QImageReader>
#include <QList>
#include <QPixmap>
#include <QString>

#include <cstdio>
#include <cstdlib>
#ifdef __GLIBC__
#  include <malloc.h>
#endif

namespace {

const char *programName = nullptr;
const char *desktopFileName = nullptr;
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

DesktopStart::DesktopStart(const char *program, const char *desktopFile,
                           const char *withoutDisplay)
{
    programName = program;
    desktopFileName = desktopFile;
    withoutDisplayAdvice = withoutDisplay;
    Motlet::setApplicationIdentity(programName);
    // The app id on Wayland, and the menu entry a desktop matches the window to.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(desktopFileName));
    previousHandler = qInstallMessageHandler(holdStartMessages);
}

void DesktopStart::finish()
{
    qInstallMessageHandler(previousHandler);
    // The display opened: what the toolkit said on the way goes out as usual.
    for (const HeldMessage &message : std::as_const(heldMessages)) {
        const QMessageLogContext context(message.file.constData(), message.line,
                                         message.function.constData(), message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    heldMessages.clear();

    // The window shows the program's own icon from the first, and the icon
    // theme's, where it has one, from its first paint. The images
    // are read as what they are: a reader left to guess the format loads
    // every image plugin the toolkit has (and libraries they need) to ask
    // each one, which costs the start more than the images do.
    QIcon builtIn;
    for (int size : { 16, 24, 32, 48, 64, 128 }) {
        QImageReader reader(QStringLiteral(":/icons/%1-%2.png").arg(QLatin1String(desktopFileName)).arg(size),
                            "png");
        reader.setAutoDetectImageFormat(false);
        builtIn.addPixmap(QPixmap::fromImage(reader.read()));
    }
    QApplication::setWindowIcon(builtIn);
}

void DesktopStart::useThemeIcon()
{
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(desktopFileName));
    if (!themed.isNull())
        QApplication::setWindowIcon(themed);
#ifdef __GLIBC__
    // Reading the theme's index takes memory for a moment (megabytes for a
    // large theme, near a megabyte for the usual one), which the allocator
    // would keep for the program once freed; nothing the window does later
    // needs that much, so it goes back to the system now.
    malloc_trim(0);
#endif
}
