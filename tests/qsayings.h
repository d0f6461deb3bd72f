// SPDX-License-Identifier: MIT
#ifndef QSAYINGS_H
#define QSAYINGS_H

#include "sayings.h"
#include "wireformat.h"

#include <QByteArray>

#include <string>

// Bridges the shared sayings and wire format helpers to QByteArray for the Qt tests. index is used
// unchecked, so it must lie within sayings[].
inline QByteArray expectedFrame(int index)
{
    return QByteArray::fromStdString(expectedFrame(sayings[index]));
}

inline int sayingIndexOf(const QByteArray &frame)
{
    return sayingIndexOf(frame.constData(), size_t(frame.size()));
}

// Big-endian fields, for frames written by hand.
inline QByteArray be16(quint16 value)
{
    // The last argument is the field's width in bytes: be16(44) gives 00 2c.
    std::string bytes;
    WireFormat::appendBigEndian(bytes, value, 2);
    return QByteArray::fromStdString(bytes);
}

inline QByteArray be32(quint32 value)
{
    std::string bytes;
    WireFormat::appendBigEndian(bytes, value, 4);
    return QByteArray::fromStdString(bytes);
}

#endif // QSAYINGS_H
