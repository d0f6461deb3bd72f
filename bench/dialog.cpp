// SPDX-License-Identifier: MIT
// The floor for start-up time and idle memory: a dialog with one label,
// on the same toolkit as motlet-server, and nothing else. Built a second
// time listening on a port with the toolkit's network module, to tell
// what that module costs by itself.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#ifdef MOTLET_DIALOG_LISTENS
#include <QHostAddress>
#include <QTcpServer>
#endif

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Listening on port 12345.")));
    dialog.setWindowTitle(QStringLiteral("Dialog"));
#ifdef MOTLET_DIALOG_LISTENS
    QTcpServer server;
    if (!server.listen(QHostAddress::AnyIPv4))
        return 1;
#endif
    dialog.show();
    return app.exec();
}
