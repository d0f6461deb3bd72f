// SPDX-License-Identifier: MIT
#ifndef TESTWARNINGS_H
#define TESTWARNINGS_H

#include <QByteArray>

namespace TestSupport {

// Makes every warning that the toolkit or the program prints fail the test
// that is running, but for a few known harmless ones (listed in
// testwarnings.cpp). Call it from initTestCase() and from init(): from Qt 6.3 on
// it uses QTest::failOnWarning(), which the test library forgets after each
// test function, so it covers initTestCase(), the test functions and their
// rows, but not cleanup(). Before Qt 6.3 a message handler does the same for
// everything the suite runs; there, QTest::ignoreMessage() cannot take a
// message off, so an expected warning must be allowed in testwarnings.cpp.
void failOnUnexpectedWarnings();

// What a program that a test started wrote on stderr, without the lines of
// the few known harmless messages that the toolkit prints in a program
// (listed in testwarnings.cpp). Anything else, in order, stays.
QByteArray withoutHarmlessProgramMessages(const QByteArray &programErrors);

} // namespace TestSupport

#endif // TESTWARNINGS_H
