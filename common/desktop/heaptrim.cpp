// SPDX-License-Identifier: MIT
#include "heaptrim.h"

// Any C library header defines __GLIBC__ where the library is glibc.
#include <cstdlib>
#ifdef __GLIBC__
#  include <malloc.h>
#endif

namespace HeapTrim {

void releaseFree()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace HeapTrim
