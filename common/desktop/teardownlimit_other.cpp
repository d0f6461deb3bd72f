// SPDX-License-Identifier: MIT
#include "teardownlimit.h"

#include <cstdio>

// Where there is no alarm signal there is no bound: the teardown that
// waits for ever is the Wayland connection's.
TeardownLimit::TeardownLimit(int seconds)
    : seconds(seconds)
{
}

TeardownLimit::~TeardownLimit() = default;

int TeardownLimit::ending(int status)
{
    std::fflush(nullptr);
    return status;
}
