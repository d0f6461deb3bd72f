// SPDX-License-Identifier: MIT
#include "paintpools.h"

#include <QEventLoop>
#include <QList>
#include <QSemaphore>
#include <QThreadPool>

#ifdef Q_OS_UNIX
#  include <dlfcn.h>
#endif

namespace {

// The GUI module's pool has no public accessor. Its private one is looked
// up by name, as each release names it, so that a release without it
// (before Qt 6.8) or one that renames it still runs; the test of the
// program's threads and descriptors under a flood fails on a release that
// paints with a pool not found here.
QThreadPool *guiPool()
{
#ifdef Q_OS_UNIX
    using Accessor = QThreadPool *(*)();
    static const char *const names[] = {
        "_ZN22QGuiApplicationPrivate15qtGuiThreadPoolEv", // from Qt 6.9
        "_ZN18QThreadPoolPrivate13qtGuiInstanceEv",       // Qt 6.8
    };
    for (const char *name : names) {
        if (void *symbol = ::dlsym(RTLD_DEFAULT, name))
            return reinterpret_cast<Accessor>(symbol)();
    }
#endif
    return nullptr;
}

} // namespace

void PaintPools::holdThreads()
{
    QList<QThreadPool *> pools{ QThreadPool::globalInstance() };
    if (QThreadPool *pool = guiPool())
        pools << pool;
    QSemaphore running;
    for (QThreadPool *pool : std::as_const(pools)) {
        pool->setMaxThreadCount(1);
        pool->setExpiryTimeout(-1);
        // A thread makes its event dispatcher, and with it the descriptor,
        // when first asked for one: an event loop asks.
        pool->start([&running] {
            QEventLoop().processEvents();
            running.release();
        });
    }
    // Not waitForDone(), which would end the threads.
    running.acquire(int(pools.size()));
}
