// SPDX-License-Identifier: MIT
#ifndef WIREFORMAT_H
#define WIREFORMAT_H

#include <cstdint>
#include <string>

// The frame every Motlet server sends, written out by hand for the client,
// the tools and the tests, apart from the server's own encoder: a 16-bit
// block size, then the saying as a data-stream QString (a 32-bit byte count
// and UTF-16 code units), all big-endian.
namespace WireFormat {

inline uint32_t readBigEndian(const char *bytes, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | uint8_t(bytes[i]);
    return value;
}

inline void appendBigEndian(std::string &out, uint32_t value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xff);
}

inline std::string frame(const std::u16string &text)
{
    const uint32_t byteCount = uint32_t(2 * text.size());
    std::string out;
    appendBigEndian(out, 4 + byteCount, 2);
    appendBigEndian(out, byteCount, 4);
    for (const char16_t unit : text)
        appendBigEndian(out, unit, 2);
    return out;
}

} // namespace WireFormat

#endif // WIREFORMAT_H
