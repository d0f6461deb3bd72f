// SPDX-License-Identifier: MIT
#include "paintpools.h"

#include <QEventLoop>
#include <QList>
#include <QSemaphore>
#include <QThreadPool>
#include <QVersionNumber>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#  include <dlfcn.h>
#endif

namespace {

// The GUI module's pool has no public accessor, and its private one is
// looked up at run time. A symbol's name says nothing of what the function
// returns, so it is called only on the releases it was checked on, with
// the version tag it had there: on any other release (before Qt 6.8 the
// global pool is the only one) the pool is left alone, and the test of the
// program's threads and descriptors under a flood fails on a release that
// paints with a pool not held here.
QThreadPool *guiPool()
{
#if defined(Q_OS_LINUX) && defined(__GLIBC__) && QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    struct Accessor
    {
        int minor; // of Qt 6, as the library that runs says
        const char *name;
    };
    static const Accessor accessors[] = {
        { 8, "_ZN18QThreadPoolPrivate13qtGuiInstanceEv" },
        { 11, "_ZN22QGuiApplicationPrivate15qtGuiThreadPoolEv" },
    };
    const QVersionNumber running = QVersionNumber::fromString(QLatin1String(qVersion()));
    if (running.majorVersion() != 6)
        return nullptr;
    for (const Accessor &accessor : accessors) {
        if (running.minorVersion() != accessor.minor)
            continue;
        if (void *symbol = ::dlvsym(RTLD_DEFAULT, accessor.name, "Qt_6_PRIVATE_API"))
            return reinterpret_cast<QThreadPool *(*)()>(symbol)();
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
