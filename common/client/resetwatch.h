// SPDX-License-Identifier: MIT
#ifndef RESETWATCH_H
#define RESETWATCH_H

#include <QtGlobal>

// Tells, once a connection has ended, whether the peer reset it or closed
// it: the toolkit reports both as "the remote host closed the connection",
// and closes its descriptor as it does. The watch holds a duplicate of the
// descriptor, so that the connection's state can still be asked for.
// Where the system cannot tell, no connection counts as reset.
class ResetWatch
{
public:
    ResetWatch() = default;
    ~ResetWatch();
    ResetWatch(const ResetWatch &) = delete;
    ResetWatch &operator=(const ResetWatch &) = delete;

    // Watches the connection on descriptor, in place of any watched before.
    void watch(qintptr descriptor);
    bool wasReset() const;
    void release();

private:
    int duplicate = -1;
};

#endif // RESETWATCH_H
