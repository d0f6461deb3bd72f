// SPDX-License-Identifier: MIT
#ifndef DESCRIPTORBUDGET_H
#define DESCRIPTORBUDGET_H

// How many descriptors accepting may take, and what a failed accept()
// means. A new descriptor always gets the lowest free number, and only
// numbers below the process's soft limit can be had: so a client may be
// accepted while the lowest free number lies below the ceiling, which
// leaves the numbers above it to the rest of the program (a menu's icons,
// a plugin it loads, a drawing buffer shared with the display server).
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
    enum class Failure {
        NextClient,     // this client is lost; the next may be accepted at once
        NoneWaiting,    // nobody is waiting any more
        OutOfResources, // try again once descriptors or memory come back
        Fatal           // the listening socket itself is broken
    };

    static constexpr int wantedReserve = 8;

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
    // Whether the next client's descriptor would lie below the ceiling, now.
    bool hasRoomNow() const { return hasRoom(lowestFree(), currentLimit()); }

    // Whether this many more descriptors can be had under the limit now,
    // counting only numbers that are really free.
    static bool allows(int count);
    // What the toolkit takes to start with a window, beyond the standard
    // three: the display connection, the event loops of its threads, the
    // accessibility bus, the files it reads as it starts. Under less it
    // aborts, or cannot reach the display.
    static constexpr int toolkitNeeds = 7;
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

    // The soft limit, or a number no descriptor reaches where there is none.
    static int currentLimit();
    // The number the next descriptor would get, which only a probe tells;
    // -1 when none is free.
    static int lowestFree();
    static Failure classify(int error);

private:
    static int duplicateAny();
    int held = 0;
};

#endif // DESCRIPTORBUDGET_H
