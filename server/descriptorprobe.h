// SPDX-License-Identifier: MIT
#ifndef DESCRIPTORPROBE_H
#define DESCRIPTORPROBE_H

// What the system says of the process's descriptors, read anew at every
// call: the limit can change while the program runs, and descriptors come
// and go in the toolkit's threads.
namespace DescriptorProbe {

// The soft limit, or a number no descriptor reaches where there is none.
int currentLimit();
// Raises the soft limit to the hard one: the program waits on its
// descriptors with poll(), which any number suits, and each client takes
// one. Returns the soft limit now.
int raiseLimit();
// The number the next descriptor would get, which only a probe tells; -1
// when none is free.
int lowestFree();
// How many more descriptors can be had now, up to atMost, counting only
// numbers that are really free.
int countFree(int atMost);
inline bool allows(int count) { return countFree(count) == count; }

} // namespace DescriptorProbe

#endif // DESCRIPTORPROBE_H
