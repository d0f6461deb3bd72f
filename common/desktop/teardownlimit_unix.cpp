// SPDX-License-Identifier: MIT
#include "teardownlimit.h"

#include <csignal>
#include <cstdio>

#include <signal.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t endingStatus = 0;
struct sigaction previousAction;

// In whichever thread takes the signal: _exit() is safe in a handler, and
// ends every thread, however they wait.
extern "C" void endNow(int)
{
    ::_exit(endingStatus);
}

} // namespace

TeardownLimit::TeardownLimit(int seconds)
    : seconds(seconds)
{
}

TeardownLimit::~TeardownLimit()
{
    if (!armed)
        return;
    ::alarm(0);
    ::sigaction(SIGALRM, &previousAction, nullptr);
}

int TeardownLimit::ending(int status)
{
    // A teardown cut short flushes nothing.
    std::fflush(nullptr);
    endingStatus = status;
    if (!armed) {
        struct sigaction action = {};
        action.sa_handler = endNow;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGALRM, &action, &previousAction);
        armed = true;
    }
    ::alarm(unsigned(seconds));
    return status;
}
