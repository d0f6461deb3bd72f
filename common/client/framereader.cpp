// SPDX-License-Identifier: MIT
#include "framereader.h"

namespace {

// The caller must have checked that at + size bytes are there. The uchar cast keeps a byte of 0x80
// or more from being sign-extended, which would set all the higher bits of value. The bytes 01 02
// give 0x0102, 258.
quint32 bigEndian(const QByteArray &bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = at; i < at + size; ++i)
        value = value << 8 | uchar(bytes.at(i));
    return value;
}

bool isText(char c)
{
    return (c >= 0x20 && c < 0x7f) || c == '\t' || c == '\r' || c == '\n';
}

// A line longer than this is cut: it is shown in a message.
constexpr int shownTextLength = 60;

} // namespace

// The checks go from the header inwards, and each relies on those before it. An incomplete result
// still carries the best expectedBytes known so far.
FrameReader::Result FrameReader::read(const QByteArray &bytes, bool trailingBytesAllowed)
{
    Result result;
    const qint64 available = bytes.size();
    if (available < 2)
        return result;
    const quint32 blockSize = bigEndian(bytes, 0, 2);
    // The block size does not count its own two bytes. A saying of two code units has a byte count
    // of 4 and a block size of 8, so the frame is 10 bytes long.
    result.expectedBytes = 2 + qint64(blockSize);
    // The header alone tells whether the block can be a saying: one that
    // cannot is malformed as soon as it is read, not after a wait for
    // bytes that would not mend it.
    result.status = Malformed;
    if (blockSize < 4) {
        result.reason = tr("a block of %1 bytes cannot hold a string").arg(blockSize);
        return result;
    }
    if (available < 6) {
        result.status = Incomplete;
        return result;
    }
    const quint32 byteCount = bigEndian(bytes, 2, 4);
    // Tested before the size comparison, which would catch this value too but report it as an
    // oversized string.
    if (byteCount == 0xffffffffu) {
        result.reason = tr("a null string instead of a saying");
        return result;
    }
    // blockSize is at least 4 here, so the unsigned subtraction cannot wrap.
    if (byteCount > blockSize - 4) {
        result.reason = tr("the string's %1 bytes exceed the block of %2").arg(byteCount).arg(blockSize);
        return result;
    }
    if (byteCount % 2 != 0) {
        result.reason = tr("the string has an odd byte count, %1").arg(byteCount);
        return result;
    }
    if (blockSize != 4 + byteCount) {
        result.reason = tr("the block size %1 does not match a string of %2 bytes").arg(blockSize).arg(byteCount);
        return result;
    }
    // The header is consistent by now, so only the rest of the string can be lacking.
    if (available < result.expectedBytes) {
        result.status = Incomplete;
        return result;
    }
    if (available > result.expectedBytes && !trailingBytesAllowed) {
        result.reason = tr("more bytes follow the frame");
        return result;
    }
    // A byte count of 0 is valid and gives an empty saying with status Complete. Code units are
    // taken as they come, so unpaired surrogates are kept.
    result.saying.resize(int(byteCount / 2));
    QChar *units = result.saying.data();
    for (int i = 0; i < int(byteCount / 2); ++i)
        units[i] = QChar(char16_t(bigEndian(bytes, 6 + 2 * i, 2)));
    result.status = Complete;
    return result;
}

QString FrameReader::textLine(const QByteArray &bytes)
{
    if (bytes.size() < 4 || bytes.at(0) == '\r' || bytes.at(0) == '\n')
        return QString();
    for (int i = 0; i < 4; ++i) {
        if (!isText(bytes.at(i)))
            return QString();
    }
    int end = 0;
    // The line also ends at the first byte that is not text, so binary data after a greeting is
    // left out.
    while (end < bytes.size() && isText(bytes.at(end)) && bytes.at(end) != '\r' && bytes.at(end) != '\n')
        ++end;
    // A line of 60 characters stays whole; one of 61 becomes its first 57 and three dots, 60
    // again.
    if (end > shownTextLength)
        return QString::fromLatin1(bytes.left(shownTextLength - 3)) + QLatin1String("...");
    return QString::fromLatin1(bytes.left(end));
}
