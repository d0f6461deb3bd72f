#ifndef SAYINGS_H
#define SAYINGS_H

#include <QByteArray>

// The seven sayings and the frame each must produce, written out by hand so
// that the tests do not share the server's encoder.
inline const char *const sayings[] = {
    "You've been leading a dog's life. Stay off the furniture.",
    "You've got to think about tomorrow.",
    "You will be surprised by a loud noise.",
    "You will feel hungry again in another hour.",
    "You might have mail.",
    "You cannot kill time without injuring eternity.",
    "Computers are not intelligent. They only think they are.",
};

inline QByteArray expectedFrame(const char *saying)
{
    const int n = int(qstrlen(saying));
    QByteArray frame;
    const quint16 blockSize = quint16(4 + 2 * n);
    frame.append(char(blockSize >> 8)).append(char(blockSize & 0xff));
    const quint32 byteCount = quint32(2 * n);
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(char((byteCount >> shift) & 0xff));
    for (int i = 0; i < n; ++i)
        frame.append('\0').append(saying[i]);
    return frame;
}

// The index of the saying whose frame is exactly these bytes, or -1.
inline int sayingIndexOf(const QByteArray &frame)
{
    for (int i = 0; i < 7; ++i) {
        if (frame == expectedFrame(sayings[i]))
            return i;
    }
    return -1;
}

#endif // SAYINGS_H
