// SPDX-License-Identifier: MIT
#include "descriptorbudget.h"
#include "descriptorprobe.h"
#include "desktopstart.h"
#include "exposurewait.h"
#include "paintpools.h"
#include "server.h"
#include "teardownlimit.h"

#include <QApplication>
#include <QTime>

#include <cstdio>
#include <cstdlib>

namespace {

int tooFewDescriptors()
{
    const int limit = DescriptorProbe::currentLimit();
    std::fprintf(stderr,
                 "motlet-server: too few descriptors are allowed (limit %d, at least %d needed); "
                 "raise it with ulimit -n\n",
                 limit, DescriptorBudget::limitNeeded(limit, DescriptorProbe::countFree(limit)));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Each client takes a descriptor, and under a limit too low for the
    // toolkit it would abort, crash or hang as it starts.
    DescriptorProbe::raiseLimit();
    if (!DescriptorBudget::canStart(DescriptorProbe::countFree(DescriptorBudget::leastFree)))
        return tooFewDescriptors();
    DesktopStart desktop("motlet-server", "net.motlet.MotletServer",
                         "to serve without a window, run QT_QPA_PLATFORM=offscreen motlet-server");
    // Whatever the toolkit's teardown does, the program ends.
    TeardownLimit teardown;
    QApplication app(argc, argv);
    desktop.finish();
    // Before listening: what the toolkit takes now, clients cannot take.
    PaintPools::holdThreads();
    Server server;
    // The failure has been reported to the user already; end with an error
    // instead of showing an empty window.
    if (!server.isListening())
        return teardown.ending(1);
    if (!DescriptorProbe::allows(DescriptorBudget::firstPaintNeeds))
        return teardown.ending(tooFewDescriptors());
    server.show();
    // While the display server maps the window; the first paint takes the
    // new icon to it. Where that would leave the paint too few
    // descriptors, the built-in icon stays.
    if (DescriptorProbe::allows(DescriptorBudget::firstPaintNeeds + DescriptorBudget::themeIconNeeds))
        desktop.useThemeIcon();
    std::srand(QTime(0, 0, 0).secsTo(QTime::currentTime()));
    // The window's first paint takes a drawing buffer that it shares with
    // the display server (and some releases more): only once the window is
    // on the screen is it known what the program holds for good, and a
    // server that accepts clients and can answer none would be worse than
    // none.
    waitUntilExposed(&server, 2000);
    // A window closed while it came up (Esc, Quit, the close button) has
    // been closed for good: exec() would only show it again.
    if (!server.isVisible())
        return teardown.ending(server.result());
    if (!DescriptorProbe::allows(1))
        return teardown.ending(tooFewDescriptors());
    return teardown.ending(server.exec());
}
