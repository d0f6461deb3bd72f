// SPDX-License-Identifier: MIT
#ifndef STARTMESSAGES_H
#define STARTMESSAGES_H

// Holds back what the toolkit says while the application object is made,
// and gives it out once the display has opened. Should the toolkit find no
// display, the user gets one plain line on stderr and exit status 1
// instead of the toolkit's abort.
class StartMessages
{
public:
    // Before the application object exists. programName begins the line,
    // and withoutDisplay says what the user can do when there is no
    // display; the texts must outlive the object.
    StartMessages(const char *programName, const char *withoutDisplay);
    ~StartMessages();
    StartMessages(const StartMessages &) = delete;
    StartMessages &operator=(const StartMessages &) = delete;

    // Once the application object exists: the messages held go out as
    // usual, and so do the ones after them.
    void release();
};

#endif // STARTMESSAGES_H
