// SPDX-License-Identifier: MIT
#ifndef SAYINGS_H
#define SAYINGS_H

#include "wireformat.h"

#include <cstring>
#include <string>

// The seven sayings and the frame each must produce, written out by hand so
// that tests and tools do not share the server's encoder.
inline const char *const sayings[] = {
    "You've been leading a dog's life. Stay off the furniture.",
    "You've got to think about tomorrow.",
    "You will be surprised by a loud noise.",
    "You will feel hungry again in another hour.",
    "You might have mail.",
    "You cannot kill time without injuring eternity.",
    "Computers are not intelligent. They only think they are.",
};
constexpr int sayingCount = 7;

inline std::string expectedFrame(const char *saying)
{
    return WireFormat::frame(std::u16string(saying, saying + strlen(saying)));
}

// The index of the saying whose frame is exactly these bytes, or -1.
inline int sayingIndexOf(const char *data, size_t size)
{
    for (int i = 0; i < sayingCount; ++i) {
        const std::string frame = expectedFrame(sayings[i]);
        if (size == frame.size() && memcmp(data, frame.data(), size) == 0)
            return i;
    }
    return -1;
}

#endif // SAYINGS_H
