// SPDX-License-Identifier: MIT
#ifndef LABELTEXTACCESSIBLE_H
#define LABELTEXTACCESSIBLE_H

#include <QAccessibleWidget>

class QLabel;

// A selectable label as a screen reader needs it: its text through the
// text interface, which the toolkit's own interface for labels lacks on
// some releases, so that the reader can spell the text and read the
// keyboard's selection in it. The name and description stay the label's.
class LabelTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LabelTextAccessible(QLabel *label);

    // Installs, once, the factory that gives this interface to every
    // label named objectName.
    static void useFor(const QString &objectName);

    void *interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    using QAccessibleWidget::text;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    QLabel *label() const;
};

#endif // LABELTEXTACCESSIBLE_H
