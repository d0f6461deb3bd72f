// SPDX-License-Identifier: MIT
// The escaping of a saying: whatever code units a server sends, what is
// shown holds no character that must be escaped, is one line, and reads
// back to exactly the code units sent.

#include "escape.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

QString unescape(const QString &printed)
{
    QString text;
    for (int i = 0; i < int(printed.size()); ++i) {
        if (printed.at(i) != QLatin1Char('\\')) {
            text += printed.at(i);
            continue;
        }
        if (++i >= int(printed.size()))
            std::abort();
        const QChar kind = printed.at(i);
        if (kind == QLatin1Char('\\')) {
            text += kind;
            continue;
        }
        const int digits = kind == QLatin1Char('x') ? 2 : kind == QLatin1Char('u') ? 4 : kind == QLatin1Char('U') ? 8 : 0;
        bool ok = false;
        const uint code = printed.mid(i + 1, digits).toUInt(&ok, 16);
        if (digits == 0 || !ok || i + digits >= int(printed.size()))
            std::abort();
        i += digits;
        if (code > 0xffff) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
    }
    return text;
}

bool visible(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
        return c == '\t';
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Surrogate:
        return false;
    default:
        return true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The code units as the frame carries them: UTF-16, big-endian.
    QString saying;
    for (size_t i = 0; i + 1 < size; i += 2)
        saying += QChar(char16_t(data[i] << 8 | data[i + 1]));
    const QString shown = Motlet::printable(saying);
    for (int i = 0; i < int(shown.size()); ++i) {
        char32_t c = shown.at(i).unicode();
        if (shown.at(i).isHighSurrogate() && i + 1 < int(shown.size()) && shown.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(shown.at(i), shown.at(i + 1));
            ++i;
        }
        if (!visible(c))
            std::abort();
    }
    if (unescape(shown) != saying)
        std::abort();
    return 0;
}
