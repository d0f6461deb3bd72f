// SPDX-License-Identifier: MIT
#ifndef ACCESSIBILITYBUS_H
#define ACCESSIBILITYBUS_H

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A private D-Bus session with the accessibility bus on it, for tests of
// what a screen reader sees of the real program: programs started with
// environment() show their widgets there, and tree() reads them back.
class AccessibilityBus
{
public:
    struct Node
    {
        int depth = 0;
        QString role;
        QString name;
        QString description;
        QString text;
        QStringList labelledBy;
        bool focused = false;
    };

    AccessibilityBus() = default;
    ~AccessibilityBus();

    bool start(QString *error);
    // Adds the session bus and turns the toolkit's accessibility on, for a
    // program about to start.
    void prepareProgram(QProcessEnvironment *environment);
    // What the bus shows of the application, or nothing if it is not there.
    QList<Node> tree(const QString &application, QString *error);

    // The events a screen reader is given by the application, from the
    // start of a recording to its stop: one line each, tab-separated:
    // type, first detail, role, name and text (atspi_events.py).
    bool startRecording(const QString &application, QString *error);
    QStringList stopRecording();

private:
    bool startLauncher(QString *error);

    std::unique_ptr<QProcess> sessionBus;
    std::unique_ptr<QProcess> launcher;
    std::unique_ptr<QProcess> recorder;
    QString address;
    QElapsedTimer programStarted;
    // The launcher keeps its socket here, not in the user's home.
    QTemporaryDir runtimeDir;
};

#endif // ACCESSIBILITYBUS_H
