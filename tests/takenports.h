// SPDX-License-Identifier: MIT
#ifndef TAKENPORTS_H
#define TAKENPORTS_H

// Run in a child process before its program starts: gives the child a
// network namespace of its own in which every port that the program could
// be given is already taken, by two listeners that the program inherits.
// Files, such as a compositor's socket, stay visible. Ends the child with
// status 97 if it cannot make the namespace, 98 if it cannot narrow the
// ports it may be given, and 99 if it cannot take them. Makes only calls
// that are safe between fork and exec.
void takeEveryPort();

#endif // TAKENPORTS_H
