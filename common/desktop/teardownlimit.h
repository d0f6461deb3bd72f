// SPDX-License-Identifier: MIT
#ifndef TEARDOWNLIMIT_H
#define TEARDOWNLIMIT_H

// A bound on the time a window program takes to end once main() returns.
// The toolkit's Wayland connection can, now and then, wait for ever as the
// application object tears it down: one of its event threads exits
// leaving a read prepared, and the other waits for that read to be done
// before it reads. Without a bound the program would never end after its
// window closed. With it, the teardown goes on as usual, and only one that
// has taken far longer than any does is cut short: the program then ends
// at once, with the status main() returned.
class TeardownLimit
{
public:
    // Before the application object exists, so that it is destroyed after
    // that object and lifts the bound before whatever runs at exit (a
    // sanitizer's leak check, for one) can take its time.
    explicit TeardownLimit(int seconds = defaultSeconds);
    ~TeardownLimit();
    TeardownLimit(const TeardownLimit &) = delete;
    TeardownLimit &operator=(const TeardownLimit &) = delete;

    // As main() returns status: what the program has written goes out,
    // and the bound starts. Returns status, for return limit.ending(...).
    int ending(int status);

    static constexpr int defaultSeconds = 5;

private:
    int seconds;
    bool armed = false;
};

#endif // TEARDOWNLIMIT_H
