// SPDX-License-Identifier: MIT
#include "descriptorprobe.h"

#include <climits>

// Where descriptors are not numbered from the lowest free one, nor
// limited per process, no probe can tell anything: there is room.
int DescriptorProbe::currentLimit()
{
    return INT_MAX;
}

int DescriptorProbe::raiseLimit()
{
    return INT_MAX;
}

int DescriptorProbe::lowestFree()
{
    return 0;
}

int DescriptorProbe::countFree(int atMost)
{
    return atMost;
}
