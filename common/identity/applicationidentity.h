// SPDX-License-Identifier: MIT
#ifndef APPLICATIONIDENTITY_H
#define APPLICATIONIDENTITY_H

#include <QCoreApplication>
#include <QString>

namespace Motlet {

// The names every Motlet program goes by: its command's name and the
// project's version (shown by --version), and the organisation that its
// settings are kept under. Called before the application object exists,
// so that the toolkit takes them from the start.
inline void setApplicationIdentity(const char *programName)
{
    QCoreApplication::setApplicationName(QString::fromLatin1(programName));
    QCoreApplication::setApplicationVersion(QStringLiteral(MOTLET_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Motlet"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("motlet.net"));
}

} // namespace Motlet

#endif // APPLICATIONIDENTITY_H
