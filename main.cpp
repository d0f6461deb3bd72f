#include "server.h"

#include <QApplication>
#include <QTime>

#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Server server;
    // The failure has been reported to the user already; end with an error
    // instead of showing an empty window.
    if (!server.isListening())
        return 1;
    server.show();
    std::srand(QTime(0, 0, 0).secsTo(QTime::currentTime()));
    return server.exec();
}
