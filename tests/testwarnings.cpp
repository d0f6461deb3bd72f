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
