// SPDX-License-Identifier: MIT
// Loaded into a program with LD_PRELOAD, pins the system's calendar clock
// to the second given in MOTLET_PINNED_CLOCK (seconds since the epoch): the
// clock starts at that second and runs on for 900 ms, then stands, so that
// the program reads that second however long it takes to start. Clocks
// that measure intervals run as usual.
#include <cstdlib>
#include <ctime>

#include <dlfcn.h>
#include <sys/time.h>

namespace {

bool pinnedSecond(time_t *second)
{
    static const char *const text = std::getenv("MOTLET_PINNED_CLOCK");
    if (!text || !*text)
        return false;
    *second = time_t(std::strtoll(text, nullptr, 10));
    return true;
}

using ClockGetTime = int (*)(clockid_t, timespec *);

ClockGetTime systemClockGetTime()
{
    static const auto real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
    return real;
}

// The pinned second, and the part of it that has gone since the first call.
timespec pinnedNow(time_t second)
{
    static timespec first = {};
    static bool started = false;
    timespec now = {};
    systemClockGetTime()(CLOCK_MONOTONIC, &now);
    if (!started) {
        first = now;
        started = true;
    }
    long long elapsedNs = (now.tv_sec - first.tv_sec) * 1000000000LL + (now.tv_nsec - first.tv_nsec);
    if (elapsedNs > 900000000LL)
        elapsedNs = 900000000LL;
    return { second, long(elapsedNs) };
}

} // namespace

extern "C" int clock_gettime(clockid_t clock, timespec *now)
{
    time_t second;
    if ((clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE) && pinnedSecond(&second)) {
        *now = pinnedNow(second);
        return 0;
    }
    return systemClockGetTime()(clock, now);
}

extern "C" int gettimeofday(timeval *now, void *zone)
{
    using GetTimeOfDay = int (*)(timeval *, void *);
    static const auto real = reinterpret_cast<GetTimeOfDay>(dlsym(RTLD_NEXT, "gettimeofday"));
    time_t second;
    if (pinnedSecond(&second)) {
        const timespec pinned = pinnedNow(second);
        now->tv_sec = pinned.tv_sec;
        now->tv_usec = pinned.tv_nsec / 1000;
        return zone ? real(nullptr, zone) : 0;
    }
    return real(now, zone);
}

extern "C" time_t time(time_t *now)
{
    time_t second;
    if (!pinnedSecond(&second)) {
        timespec real = {};
        systemClockGetTime()(CLOCK_REALTIME, &real);
        second = real.tv_sec;
    }
    if (now)
        *now = second;
    return second;
}
