// SPDX-License-Identifier: MIT
#ifndef WAYLANDSESSION_H
#define WAYLANDSESSION_H

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A private Wayland compositor (headless weston) for tests of the real
// programs' windows, with a runtime directory of its own. It logs every
// request its clients make, so that a test can read what a window told it
// (its app id, its title, the buffers it drew into).
class WaylandSession
{
public:
    WaylandSession() = default;
    ~WaylandSession();
    WaylandSession(const WaylandSession &) = delete;
    WaylandSession &operator=(const WaylandSession &) = delete;

    // Whether weston and the toolkit's Wayland plugin are installed; if
    // not, why.
    static bool available(QString *missing);
    bool start(QString *error);
    // Puts the program on this compositor, with the test driver loaded.
    void prepareProgram(QProcessEnvironment *environment) const;
    // The requests logged since start.
    QByteArray protocolLog() const;

private:
    QProcess weston;
    QTemporaryDir runtimeDir;
    QString socketName;
};

#endif // WAYLANDSESSION_H
