// SPDX-License-Identifier: MIT
#ifndef HEAPTRIM_H
#define HEAPTRIM_H

namespace HeapTrim {

// Gives the memory that the heap holds free back to the system, where the
// C library can. For after a passing need for much memory that the
// program will not have again: the allocator would otherwise keep it.
void releaseFree();

} // namespace HeapTrim

#endif // HEAPTRIM_H
