// SPDX-License-Identifier: MIT
// motlet-client-gui: the desktop client, a window that fetches and shows
// sayings from a Motlet server.

#include "client.h"
#include "clientstart.h"
#include "desktopstart.h"
#include "teardownlimit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstring>

namespace {

const char programName[] = "motlet-client-gui";

void describe(QCommandLineParser *parser)
{
    parser->setApplicationDescription(
        QStringLiteral("Fetches sayings from a Motlet server and shows them in a window."));
    parser->addHelpOption();
    parser->addVersionOption();
}

// --help and --version need no display: they are answered without one.
bool asksForHelpOrVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        for (const char *option : { "-h", "--help", "-help", "--help-all", "-?", "-v", "--version" }) {
            if (std::strcmp(argv[i], option) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    ClientStart::keepStandardDescriptors();
    ClientStart::useCommandName(argc, argv, programName);
    // The names tie the window to its menu entry and icon (Wayland's app
    // id above all); the settings are kept under them too.
    DesktopStart desktop(programName, "net.motlet.MotletClient",
                         "start it from a desktop session, or fetch on the command line with motlet-client");
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCommandLineParser parser;
        describe(&parser);
        parser.process(app);
        return 0;
    }
    // Whatever the toolkit's teardown does, the program ends.
    TeardownLimit teardown;
    QApplication app(argc, argv);
    desktop.finish();
    // Anything the toolkit did not take is an error, told as the parser
    // tells it.
    QCommandLineParser parser;
    describe(&parser);
    parser.process(app);

    Client client;
    client.show();
    desktop.useThemeIcon();
    return teardown.ending(client.exec());
}
