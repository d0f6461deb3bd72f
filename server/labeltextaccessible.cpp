// SPDX-License-Identifier: MIT
#include "labeltextaccessible.h"

#include <QLabel>
#include <QStringList>

namespace {

// The names useFor() has registered, which labelFactory() looks up. While the list is empty, the
// factory is not installed yet.
QStringList &labelNames()
{
    static QStringList names;
    return names;
}

// Returns null for every other object, which leaves it to the toolkit's own interfaces. The object
// name is read when the interface is asked for, and the toolkit caches what it gets, so a label
// needs its name before then.
QAccessibleInterface *labelFactory(const QString &className, QObject *object)
{
    Q_UNUSED(className);
    auto *label = qobject_cast<QLabel *>(object);
    if (label && labelNames().contains(label->objectName()))
        return new LabelTextAccessible(label);
    return nullptr;
}

} // namespace

LabelTextAccessible::LabelTextAccessible(QLabel *label)
    : QAccessibleWidget(label, QAccessible::StaticText)
{
}

void LabelTextAccessible::useFor(const QString &objectName)
{
    // This test must come before the name is added, or the factory would never be installed.
    if (labelNames().isEmpty())
        QAccessible::installFactory(labelFactory);
    if (!labelNames().contains(objectName))
        labelNames() << objectName;
}

QLabel *LabelTextAccessible::label() const
{
    // The cast needs no check: the constructor takes nothing but a QLabel.
    return static_cast<QLabel *>(widget());
}

void *LabelTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast comes before the conversion to void *, since the text interface is a second base
    // and its address differs from that of the object's first base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void LabelTextAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    if (selectionIndex != 0 || !label()->hasSelectedText())
        return;
    *startOffset = label()->selectionStart();
    *endOffset = *startOffset + int(label()->selectedText().size());
}

int LabelTextAccessible::selectionCount() const
{
    return label()->hasSelectedText() ? 1 : 0;
}

void LabelTextAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void LabelTextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        label()->setSelection(0, 0);
}

void LabelTextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // Offsets may come reversed or out of range: with 6 characters, 9 and 4 become start 4 and end
    // 6, a selection of length 2.
    const int start = qBound(0, qMin(startOffset, endOffset), characterCount());
    const int end = qBound(0, qMax(startOffset, endOffset), characterCount());
    label()->setSelection(start, end - start);
}

int LabelTextAccessible::cursorPosition() const
{
    // A label tells only its selection: the caret is taken to be at its
    // end.
    int start = 0;
    int end = 0;
    selection(0, &start, &end);
    return end;
}

void LabelTextAccessible::setCursorPosition(int position)
{
    label()->setSelection(qBound(0, position, characterCount()), 0);
}

QString LabelTextAccessible::text(int startOffset, int endOffset) const
{
    const int start = qBound(0, startOffset, characterCount());
    // A negative end means the end of the text. An end before the start is raised to it, so 4 and
    // 2 give an empty string.
    const int end = endOffset < 0 ? characterCount() : qBound(start, endOffset, characterCount());
    return label()->text().mid(start, end - start);
}

int LabelTextAccessible::characterCount() const
{
    return int(label()->text().size());
}

QRect LabelTextAccessible::characterRect(int offset) const
{
    Q_UNUSED(offset);
    return QRect();
}

int LabelTextAccessible::offsetAtPoint(const QPoint &point) const
{
    Q_UNUSED(point);
    // No character is found at any point, just as characterRect() gives an empty rectangle for
    // every offset.
    return -1;
}

void LabelTextAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    Q_UNUSED(startIndex);
    Q_UNUSED(endIndex);
}

QString LabelTextAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    // The whole text is reported as a single run without attributes, whatever the offset.
    return QString();
}
