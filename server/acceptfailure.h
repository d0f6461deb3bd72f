// SPDX-License-Identifier: MIT
#ifndef ACCEPTFAILURE_H
#define ACCEPTFAILURE_H

// What a failed accept() means for the listener, by its errno.
namespace AcceptFailure {

enum class Kind {
    NextClient,     // this client is lost; the next may be accepted at once
    NoneWaiting,    // nobody is waiting any more
    OutOfResources, // try again once descriptors or memory come back
    Fatal           // the listening socket itself is broken
};

Kind classify(int error);

} // namespace AcceptFailure

#endif // ACCEPTFAILURE_H
