// SPDX-License-Identifier: MIT
// motlet-client-gui: the desktop client, a window that fetches and shows
// sayings from a Motlet server.

#include "client.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("motlet-client-gui"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MOTLET_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Motlet"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("motlet.net"));
    // Ties the window to its menu entry and icon on desktops that look
    // (Wayland's app id above all).
    QGuiApplication::setDesktopFileName(QStringLiteral("net.motlet.MotletClient"));
    // The installed theme icon, else the one built into the program: PNG
    // files, which need no image plugin (rendered from
    // dist/net.motlet.MotletClient.svg with rsvg-convert -w N -h N).
    QIcon builtIn;
    for (int size : { 16, 24, 32, 48, 64, 128 })
        builtIn.addFile(QStringLiteral(":/icons/net.motlet.MotletClient-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("net.motlet.MotletClient"), builtIn));

    Client client;
    client.show();
    return client.exec();
}
