// SPDX-License-Identifier: MIT
#include "clientstart.h"

namespace ClientStart {

void keepStandardDescriptors()
{
}

} // namespace ClientStart
