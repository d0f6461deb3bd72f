// SPDX-License-Identifier: MIT
#include "desktopstart.h"
#include "paintpools.h"
#include "server.h"

#include <QApplication>
#include <QTime>

#include <cstdlib>

int main(int argc, char *argv[])
{
    DesktopStart desktop("motlet-server", "net.motlet.MotletServer",
                         "to serve without a window, run QT_QPA_PLATFORM=offscreen motlet-server");
    QApplication app(argc, argv);
    desktop.finish();
    // Before listening: what the toolkit takes now, clients cannot take.
    PaintPools::holdThreads();
    Server server;
    // The failure has been reported to the user already; end with an error
    // instead of showing an empty window.
    if (!server.isListening())
        return 1;
    server.show();
    std::srand(QTime(0, 0, 0).secsTo(QTime::currentTime()));
    return server.exec();
}
