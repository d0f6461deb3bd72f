// SPDX-License-Identifier: MIT
#ifndef FRAMEREADER_H
#define FRAMEREADER_H

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// Reads a reply as far as it has come: one frame, a 16-bit block size and
// the saying as a serialized string (a 32-bit byte count and UTF-16
// big-endian). It looks only at the bytes it is given, so that it can be
// called again as more arrive.
class FrameReader
{
    Q_DECLARE_TR_FUNCTIONS(FrameReader)

public:
    enum Status {
        Incomplete, // more bytes could still make a saying
        Complete,   // a whole frame with a saying
        Malformed,  // no bytes to come can make a saying of these
    };

    struct Result
    {
        Status status = Incomplete;
        QString saying;
        // What is wrong, for Malformed.
        QString reason;
        // The frame's length as far as its header tells (2 until it is in).
        qint64 expectedBytes = 2;
    };

    // Bytes after the frame, if any are given, make the reply malformed
    // unless allowed.
    static Result read(const QByteArray &bytes, bool trailingBytesAllowed);

    // The first line of a reply that is plain ASCII text, such as another
    // protocol's greeting or error; null if it is not. No frame starts so:
    // the third byte of every frame is zero.
    static QString textLine(const QByteArray &bytes);
};

#endif // FRAMEREADER_H
