#pragma once

#include <QAccessibleWidget>
#include <QPointer>

#include "TableGeometry.h"

#include <array>

class TableSurface;

// The table as screen readers see it: a group of its thirteen places in the
// order of play, buttons each named by what lies there, with its place described,
// its screen rectangle, and the focused and selected (picked) states. The
// table's text is what is painted on it in words: the rules while they lie
// there, and the clock.
class TableAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TableAccessible(TableSurface *table);
    ~TableAccessible() override;

    // Makes Qt ask this class for the table's interface (once per process).
    static void Install();

    // Whether anyone listens to the table's events: a screen reader through
    // Qt's bridge, or the listener a test sets (null: none).
    using Listener = void (*)(QAccessibleEvent *event);
    static void SetListener(Listener listener);
    static bool Listening();
    static void Tell(QAccessibleEvent &event);

    // A hidden notification beside the table: shown with a text, it makes
    // screen readers speak it, also when nothing has the focus to move.
    static QWidget *MakeAnnouncer(QWidget *parent);
    static void Say(QWidget *announcer, const QString &text);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // The painted words.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    TableSurface *Table() const;

    mutable std::array<QAccessible::Id, Places::Count> children{};   // registered on first use
};
