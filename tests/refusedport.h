// SPDX-License-Identifier: MIT
#ifndef REFUSEDPORT_H
#define REFUSEDPORT_H

#include <QtGlobal>

// A loopback port that refuses connections for as long as the object
// lives. A port that was free a moment ago can be given to any other
// program that listens meanwhile, such as another suite run alongside;
// this one stays bound, so nobody else is given it, and never listens, so
// a connection to it is refused.
class RefusedPort
{
public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort &) = delete;
    RefusedPort &operator=(const RefusedPort &) = delete;

    bool isValid() const { return portNumber != 0; }
    quint16 port() const { return portNumber; }

private:
    int descriptor = -1;
    quint16 portNumber = 0;
};

#endif // REFUSEDPORT_H
