// SPDX-License-Identifier: MIT
#ifndef CLIENTARGUMENTS_H
#define CLIENTARGUMENTS_H

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The command line of motlet-client, read by the rules of docs/client.md;
// what is wrong with it is told as one of its failures.
class ClientArguments
{
public:
    // Exit statuses, as docs/client.md and the manual page list them.
    enum ExitStatus {
        Success = 0,
        BadArguments = 2,
        HostNotFound = 3,
        ConnectFailed = 4,
        TimedOut = 5,
        MalformedFrame = 6,
        LookupFailed = 7,
        OutputLost = 8,
    };

    struct Failure
    {
        ExitStatus status = Success;
        QString message;
        bool lookupStillRunning = false;
    };

    ClientArguments();

    // Reads arguments (the program's name first); false with failure()
    // set if they are wrong.
    bool parse(const QStringList &arguments);
    Failure failure() const { return error; }

    // --help, --help-all or --version: the parser's process() answers them.
    bool asksForBuiltIn() const;
    QCommandLineParser &parser() { return commandLine; }

    // The host as given, and whether it was; 127.0.0.1 if not.
    QString host() const { return hostText; }
    bool hostGiven() const { return hostWasGiven; }
    // The port, or -1 if none was given (and no host): the port of the
    // user's server here is asked for then.
    int port() const { return portNumber; }
    qint64 count() const { return sayingCount; }
    int timeoutMs() const { return timeLimit; }

private:
    bool fail(ExitStatus status, const QString &message);

    QCommandLineParser commandLine;
    QCommandLineOption hostOption;
    QCommandLineOption timeoutOption;
    QCommandLineOption countOption;
    Failure error;
    QString hostText = QStringLiteral("127.0.0.1");
    bool hostWasGiven = false;
    int portNumber = -1;
    qint64 sayingCount = 1;
    int timeLimit = 5000;
};

#endif // CLIENTARGUMENTS_H
