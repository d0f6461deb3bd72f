// SPDX-License-Identifier: MIT
#include "testwarnings.h"

#include <QByteArray>
#include <QObject>
#include <QTest>

// The warnings the other suites let through must be exactly the known
// harmless ones: an allowance a little too wide would hide a real warning.
class tst_TestWarnings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once before everything else and init() again before each test
    // function and each of its data rows.
    void initTestCase();
    void init();

    void programMessagesAllowed_data();
    void programMessagesAllowed();
};

void tst_TestWarnings::initTestCase()
{
    TestSupport::failOnUnexpectedWarnings();
}

void tst_TestWarnings::init()
{
    // Repeated here because init() runs before each row, so the check is asked for again for every
    // row rather than once for the whole run.
    TestSupport::failOnUnexpectedWarnings();
}

// Each row pairs raw program output with what must be left of it. The first rows expect the known
// message to vanish. The later ones change one part of that message and expect it back untouched,
// so input and expected output are the same.
void tst_TestWarnings::programMessagesAllowed_data()
{
    QTest::addColumn<QByteArray>("errors");
    QTest::addColumn<QByteArray>("kept");

    const QByteArray busAddress = "qt.accessibility.atspi: AtSpiAdaptor::applicationInterface does not implement "
                                  "\"GetApplicationBusAddress\" \"/org/a11y/atspi/accessible/root\"\n";
    QTest::newRow("nothing") << QByteArray() << QByteArray();
    QTest::newRow("bus address asked for") << busAddress << QByteArray();
    // chopped(1) drops the final newline, so the second copy ends the output unterminated and must
    // still be removed.
    QTest::newRow("asked twice, without a last newline") << busAddress + busAddress.chopped(1) << QByteArray();
    QTest::newRow("between other lines")
            << "first\n" + busAddress + "last\n" << QByteArray("first\nlast\n");
    const QByteArray otherMethod = "qt.accessibility.atspi: AtSpiAdaptor::applicationInterface does not implement "
                                   "\"GetLocale\" \"/org/a11y/atspi/accessible/root\"\n";
    QTest::newRow("another method") << otherMethod << otherMethod;
    const QByteArray otherCategory = "qt.qpa.xcb: AtSpiAdaptor::applicationInterface does not implement "
                                     "\"GetApplicationBusAddress\" \"/org/a11y/atspi/accessible/root\"\n";
    QTest::newRow("another category") << otherCategory << otherCategory;
    // Cuts through the first space, which removes the "qt.accessibility.atspi: " prefix and leaves
    // text starting at "AtSpiAdaptor".
    const QByteArray withoutCategory = busAddress.mid(busAddress.indexOf(' ') + 1);
    QTest::newRow("no category") << withoutCategory << withoutCategory;
    // The newline is taken off first so that the extra words land on the same line as the message.
    const QByteArray followed = busAddress.chopped(1) + " and then it crashed\n";
    QTest::newRow("more after it") << followed << followed;
    const QByteArray prefixed = "warning: " + busAddress;
    QTest::newRow("more before it") << prefixed << prefixed;
}

void tst_TestWarnings::programMessagesAllowed()
{
    QFETCH(QByteArray, errors);
    QFETCH(QByteArray, kept);

    QCOMPARE(TestSupport::withoutHarmlessProgramMessages(errors), kept);
}

QTEST_GUILESS_MAIN(tst_TestWarnings)
#include "tst_testwarnings.moc"
