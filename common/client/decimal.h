// SPDX-License-Identifier: MIT
#ifndef DECIMAL_H
#define DECIMAL_H

#include <QString>

#include <limits>

namespace Motlet {

// A whole number written in plain decimal digits (leading zeros allowed; no
// sign, spaces or separators) from min to max, or -1. The clients take
// ports and counts by this one rule, so that what is refused is exactly what
// the message says.
inline qint64 parseDecimal(const QString &text, qint64 min, qint64 max)
{
    if (text.isEmpty())
        return -1;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        const int digit = c.unicode() - '0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return -1;
        value = value * 10 + digit;
    }
    return value >= min && value <= max ? value : -1;
}

// A TCP port, 1 to 65535, or -1.
inline int parsePort(const QString &text)
{
    return int(parseDecimal(text, 1, 65535));
}

// The one run of decimal digits in text, or a null string if it holds
// none or more than one: a port taken from whatever holds it, such as the
// server's status line pasted whole.
inline QString soleNumber(const QString &text)
{
    QString number;
    int runs = 0;
    bool inRun = false;
    for (const QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digit && !inRun)
            ++runs;
        if (digit && runs == 1)
            number += c;
        inRun = digit;
    }
    return runs == 1 ? number : QString();
}

} // namespace Motlet

#endif // DECIMAL_H
