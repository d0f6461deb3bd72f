// SPDX-License-Identifier: MIT
#include "programicon.h"

#include <QImageReader>
#include <QLatin1String>
#include <QPixmap>
#include <QString>

namespace ProgramIcon {

// The images are read as what they are: a reader left to guess the format
// loads every image plugin the toolkit has (and libraries they need) to
// ask each one, which costs the start more than the images do.
QIcon builtIn(const char *name)
{
    QIcon icon;
    for (int size : { 16, 24, 32, 48, 64, 128 }) {
        QImageReader reader(QStringLiteral(":/icons/%1-%2.png").arg(QLatin1String(name)).arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

QIcon themed(const char *name)
{
    return QIcon::fromTheme(QString::fromLatin1(name));
}

} // namespace ProgramIcon
