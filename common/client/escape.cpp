// SPDX-License-Identifier: MIT
#include "escape.h"

#include <QChar>

namespace Motlet {

namespace {

// Controls (C0 but tab, DEL, C1), format characters (bidi controls,
// zero-width characters, the soft hyphen, the byte-order mark, tags,
// interlinear annotation marks) and the line and paragraph separators.
bool mustEscape(char32_t c)
{
    if (c == '\t')
        return false;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

void appendEscape(QString &out, char32_t c)
{
    if (c < 0x80)
        out += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    else if (c <= 0xffff)
        out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    else
        out += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
}

} // namespace

QString printable(const QString &saying)
{
    QString out;
    out.reserve(saying.size());
    const int size = int(saying.size());
    for (int i = 0; i < size; ++i) {
        const QChar unit = saying.at(i);
        if (unit.isHighSurrogate() && i + 1 < size && saying.at(i + 1).isLowSurrogate()) {
            const char32_t c = QChar::surrogateToUcs4(unit, saying.at(i + 1));
            if (mustEscape(c))
                appendEscape(out, c);
            else
                out += saying.mid(i, 2);
            ++i;
        } else if (unit.isSurrogate()) {
            // A lone half of a pair has no character to show; its code
            // unit is written out so that it survives the round trip.
            appendEscape(out, unit.unicode());
        } else if (unit == QLatin1Char('\\')) {
            out += QLatin1String("\\\\");
        } else if (mustEscape(unit.unicode())) {
            appendEscape(out, unit.unicode());
        } else {
            out += unit;
        }
    }
    return out;
}

} // namespace Motlet
