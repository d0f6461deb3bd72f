// SPDX-License-Identifier: MIT
#include "descriptorbudget.h"

#include <algorithm>

int DescriptorBudget::reserve(int limit) const
{
    // One descriptor for a client comes first; the window gets what is
    // left, up to what it may want at once.
    return std::clamp(limit - held - 1, 0, wantedReserve);
}
