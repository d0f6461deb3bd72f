// SPDX-License-Identifier: MIT
#ifndef CLIENTSTART_H
#define CLIENTSTART_H

#include <QByteArray>

// The first thing a client's main() does, before anything opens a file or
// the application object reads its arguments.
namespace ClientStart {

// Descriptors 0, 1 and 2 that are closed are opened on /dev/null, read
// only: nothing opened later can take their numbers (the event loop's own
// descriptors would become standard output), reading them gives the end
// of input, and writing fails as it would on a closed descriptor.
void keepStandardDescriptors();

// The usage lines show the command as it is known, not the path it was run
// by: argv[0] becomes a copy of programName (at most 31 bytes of it), which
// lasts as long as the program.
inline void useCommandName(int argc, char *argv[], const char *programName)
{
    static char commandName[32];
    qstrncpy(commandName, programName, sizeof(commandName));
    if (argc > 0)
        argv[0] = commandName;
}

} // namespace ClientStart

#endif // CLIENTSTART_H
