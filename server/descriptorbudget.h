// SPDX-License-Identifier: MIT
#ifndef DESCRIPTORBUDGET_H
#define DESCRIPTORBUDGET_H

// How the process's descriptors are shared out: what the program needs to
// start, and once it runs, how many accepting may take. Plain arithmetic
// on numbers the caller reads from the system (DescriptorProbe).
//
// A new descriptor always gets the lowest free number, and only numbers
// below the process's soft limit can be had: so a client may be accepted
// while the lowest free number lies below the ceiling, which leaves the
// numbers above it to the rest of the program (a menu's icons, a plugin it
// loads, a drawing buffer shared with the display server).
//
// The reserve is counted from what the program holds without its clients
// (the lowest free number while no client's descriptor is open), and
// never takes the last descriptor a client could have: under a limit
// of one descriptor more than the program holds, clients are served one at
// a time; as the limit grows, the reserve grows to wantedReserve and the
// clients get the rest.
class DescriptorBudget
{
public:
    static constexpr int wantedReserve = 8;

    // The least limit the program starts under, with the standard three
    // descriptors open. What the toolkit takes to start with a window (the
    // display connection, its threads' event loops, the session and
    // accessibility buses, fonts, plugins) differs with the platform, the
    // release and the desktop, and under too few it aborts, crashes or
    // hangs before it can say anything; a round number well above the
    // most it was seen to need is asked for before the toolkit starts.
    static constexpr int leastLimit = 32;
    // Free descriptors that stand for leastLimit when the standard three
    // are open.
    static constexpr int leastFree = leastLimit - 3;
    // Whether the program may start with this many descriptors free.
    static constexpr bool canStart(int freeDescriptors) { return freeDescriptors >= leastFree; }
    // The limit that would leave leastFree descriptors free, where this
    // many are free under this limit: leastLimit unless the program
    // inherited descriptors beyond the standard three.
    static constexpr int limitNeeded(int limit, int freeDescriptors)
    {
        return limit - freeDescriptors + leastFree;
    }

    // What the window's first paint may take at once under X, beyond what
    // the program holds once listening: the descriptor the display server
    // sends back for the shared drawing buffer (given back once attached),
    // and on Qt 5.15.15 the buffer's own, which it keeps. Without them the
    // paint waits for ever for the display server's reply, and the window
    // never shows.
    static constexpr int firstPaintNeeds = 2;
    // What looking up the icon theme's icon for the window may take: the
    // theme's cache, which stays open, and a file read at a time (the
    // theme's index, a plugin's description). Short of them the toolkit
    // warns of each file it cannot open.
    static constexpr int themeIconNeeds = 2;

    // Counts the reserve from this many descriptors held: the lowest free
    // number while no client's descriptor is open.
    void start(int heldDescriptors) { held = heldDescriptors; }
    int heldAtStart() const { return held; }

    int reserve(int limit) const;
    // The first descriptor number that accepting leaves to the rest of the
    // program.
    int ceiling(int limit) const { return limit - reserve(limit); }
    bool hasRoom(int lowestFreeDescriptor, int limit) const
    {
        return lowestFreeDescriptor >= 0 && lowestFreeDescriptor < ceiling(limit);
    }

private:
    int held = 0;
};

#endif // DESCRIPTORBUDGET_H
