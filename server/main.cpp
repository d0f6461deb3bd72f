// SPDX-License-Identifier: MIT
#include "desktopstart.h"
#include "server.h"

#include <QApplication>
#include <QThreadPool>
#include <QTime>

#include <cstdlib>

int main(int argc, char *argv[])
{
    DesktopStart desktop("motlet-server", "net.motlet.MotletServer",
                         "to serve without a window, run QT_QPA_PLATFORM=offscreen motlet-server");
    QApplication app(argc, argv);
    desktop.finish();
    // Painting hands large fills to the global thread pool, and every new
    // pool thread needs a descriptor for its event loop; without one the
    // process aborts. Start the one thread now and keep it, so that running
    // out of descriptors under load never kills the server.
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    pool->start([] {});
    Server server;
    // The failure has been reported to the user already; end with an error
    // instead of showing an empty window.
    if (!server.isListening())
        return 1;
    server.show();
    std::srand(QTime(0, 0, 0).secsTo(QTime::currentTime()));
    return server.exec();
}
