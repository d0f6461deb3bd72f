// SPDX-License-Identifier: MIT
#ifndef QSAYINGS_H
#define QSAYINGS_H

#include "sayings.h"

#include <QByteArray>

inline QByteArray expectedFrame(int index)
{
    return QByteArray::fromStdString(expectedFrame(sayings[index]));
}

inline int sayingIndexOf(const QByteArray &frame)
{
    return sayingIndexOf(frame.constData(), size_t(frame.size()));
}

#endif // QSAYINGS_H
