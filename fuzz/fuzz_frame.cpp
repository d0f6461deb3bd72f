// SPDX-License-Identifier: MIT
// The frame reader, on any bytes a server sends: a saying it takes is
// exactly the frame's, every shorter part of a frame waits for more, and
// text is never taken for a frame.

#include "framereader.h"

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray frameOf(const QString &saying)
{
    const int bytes = int(saying.size()) * 2;
    QByteArray frame;
    frame.append(char((bytes + 4) >> 8)).append(char(bytes + 4));
    frame.append(char(0)).append(char(0)).append(char(bytes >> 8)).append(char(bytes));
    for (const QChar unit : saying)
        frame.append(char(unit.unicode() >> 8)).append(char(unit.unicode()));
    return frame;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const FrameReader::Result strict = FrameReader::read(bytes, false);
    const FrameReader::Result lenient = FrameReader::read(bytes, true);
    check(strict.expectedBytes == lenient.expectedBytes);
    check(strict.expectedBytes >= 2 && strict.expectedBytes <= 2 + 65535);
    switch (lenient.status) {
    case FrameReader::Complete: {
        check(bytes.size() >= lenient.expectedBytes);
        check(frameOf(lenient.saying) == bytes.left(int(lenient.expectedBytes)));
        check(FrameReader::textLine(bytes).isNull());
        // Whole and alone, it is taken by the strict reader too; with more
        // after it, only by the lenient one.
        const bool alone = bytes.size() == lenient.expectedBytes;
        check((strict.status == FrameReader::Complete) == alone);
        check(alone || !strict.reason.isEmpty());
        // Every part of it short of the whole waits for more.
        for (int cut = 0; cut < int(lenient.expectedBytes); cut += 1 + cut / 4)
            check(FrameReader::read(bytes.left(cut), false).status == FrameReader::Incomplete);
        break;
    }
    case FrameReader::Incomplete:
        check(strict.status == FrameReader::Incomplete);
        check(bytes.size() < lenient.expectedBytes || bytes.size() < 6);
        break;
    case FrameReader::Malformed:
        check(strict.status == FrameReader::Malformed);
        check(!lenient.reason.isEmpty());
        break;
    }
    const QString text = FrameReader::textLine(bytes);
    if (!text.isNull()) {
        check(!text.isEmpty() && text.size() <= 60);
        for (const QChar c : text)
            check(c.unicode() >= 0x09 && c.unicode() < 0x7f);
    }
    return 0;
}
