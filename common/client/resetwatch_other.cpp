// SPDX-License-Identifier: MIT
#include "resetwatch.h"

// Duplicates no descriptor, so there is nothing to close.
ResetWatch::~ResetWatch() = default;

void ResetWatch::watch(qintptr descriptor)
{
    Q_UNUSED(descriptor);
}

bool ResetWatch::wasReset() const
{
    // SayingFetch::streamEnded() then falls through to ClosedEarly, never Reset.
    return false;
}

void ResetWatch::release()
{
}
