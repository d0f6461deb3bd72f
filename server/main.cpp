// SPDX-License-Identifier: MIT
#include "descriptorbudget.h"
#include "desktopstart.h"
#include "paintpools.h"
#include "server.h"

#include <QApplication>
#include <QTime>

#include <cstdio>
#include <cstdlib>

namespace {

int tooFewDescriptors()
{
    std::fprintf(stderr, "motlet-server: too few descriptors are allowed (limit %d); raise it with ulimit -n\n",
                 DescriptorBudget::currentLimit());
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Under a limit too low for the toolkit it would abort, or say that it
    // cannot reach the display.
    if (!DescriptorBudget::allows(DescriptorBudget::toolkitNeeds))
        return tooFewDescriptors();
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
    // A server that accepts clients and can answer none would be worse than
    // none.
    if (!DescriptorBudget::allows(1))
        return tooFewDescriptors();
    server.show();
    std::srand(QTime(0, 0, 0).secsTo(QTime::currentTime()));
    return server.exec();
}
