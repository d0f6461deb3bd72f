// SPDX-License-Identifier: MIT
#ifndef ESCAPE_H
#define ESCAPE_H

#include <QString>

namespace Motlet {

// A saying from the network as it may be shown or printed: every character
// that is invisible, moves the cursor or the text direction, or ends a line
// becomes an escape, so that the text cannot drive a terminal or disguise
// itself, and what is shown reads back to exactly the code units sent.
QString printable(const QString &saying);

} // namespace Motlet

#endif // ESCAPE_H
