// SPDX-License-Identifier: MIT
#ifndef PAINTPOOLS_H
#define PAINTPOOLS_H

// Painting hands large fills to a thread pool: the global one up to Qt 6.7,
// one of the GUI module's own from Qt 6.8. A new pool thread needs a
// descriptor for its event loop, and without one the process aborts; left
// to itself a pool starts threads on demand and lets them go after 30 idle
// seconds, so the program would need descriptors at moments it does not
// choose, while clients may hold them all. So the pools get one thread
// each at start-up, kept for good.
namespace PaintPools {

// Once the application object exists; waits until the threads run.
void holdThreads();

} // namespace PaintPools

#endif // PAINTPOOLS_H
