// SPDX-License-Identifier: MIT
// motlet-client-gui: the desktop client, a window that fetches and shows
// sayings from a Motlet server.

#include "client.h"
#include "desktopstart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The names tie the window to its menu entry and icon (Wayland's app
    // id above all); the settings are kept under them too.
    DesktopStart desktop("motlet-client-gui", "net.motlet.MotletClient",
                         "start it from a desktop session, or fetch on the command line with motlet-client");
    QApplication app(argc, argv);
    desktop.finish();

    Client client;
    client.show();
    return client.exec();
}
