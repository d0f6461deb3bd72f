// SPDX-License-Identifier: MIT
#include "testwarnings.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QtGlobal>

namespace TestSupport {

// Messages that say nothing about the code under test.
static const QStringList &harmlessWarnings()
{
    static const QStringList patterns = {
        // The offscreen platform, which the in-process suites draw on, has
        // no window manager to hand a window's size limits to, and says so
        // whenever a window with a layout is shown.
        QRegularExpression::escape(QStringLiteral("This plugin does not support propagateSizeHints()")),
    };
    return patterns;
}

static const QRegularExpression &unexpectedWarning()
{
    // Anything that does not start like one of the harmless messages.
    static const QRegularExpression pattern(
        harmlessWarnings().isEmpty()
            ? QStringLiteral("^")
            : QStringLiteral("^(?!(?:%1))").arg(harmlessWarnings().join(QLatin1Char('|'))));
    return pattern;
}

// Lines of a program's stderr that say nothing about the program, in the
// toolkit's default format ("category: message"), whole lines only.
static const QRegularExpression &harmlessProgramMessage()
{
    static const QRegularExpression pattern(QStringLiteral(
        // The AT-SPI bridge of newer Qt prints this when a screen reader
        // asks it for a method it does not implement; the reader goes on
        // without it.
        "^qt\\.accessibility\\.atspi: AtSpiAdaptor::\\w+ does not implement "
        "\"GetApplicationBusAddress\" \"[^\"]*\"$"));
    return pattern;
}

QByteArray withoutHarmlessProgramMessages(const QByteArray &programErrors)
{
    QByteArray kept;
    qsizetype start = 0;
    while (start < programErrors.size()) {
        qsizetype end = programErrors.indexOf('\n', start);
        end = end < 0 ? programErrors.size() : end + 1;
        const QByteArray line = programErrors.mid(start, end - start);
        if (!harmlessProgramMessage().match(QString::fromLocal8Bit(line.chopped(line.endsWith('\n'))))
                 .hasMatch())
            kept += line;
        start = end;
    }
    return kept;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
void failOnUnexpectedWarnings()
{
    QTest::failOnWarning(unexpectedWarning());
}
#else
static QtMessageHandler testLibraryHandler = nullptr;

static void failingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (testLibraryHandler)
        testLibraryHandler(type, context, message);
    if (type == QtWarningMsg && unexpectedWarning().match(message).hasMatch()) {
        const QByteArray text = "Received a warning that resulted in a failure:\n" + message.toLocal8Bit();
        QTest::qFail(text.constData(), context.file ? context.file : __FILE__,
                     context.file ? context.line : __LINE__);
    }
}

void failOnUnexpectedWarnings()
{
    if (!testLibraryHandler)
        testLibraryHandler = qInstallMessageHandler(failingHandler);
}
#endif

} // namespace TestSupport
