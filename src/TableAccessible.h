#pragma once

#include "TableGeometry.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QString>

#include <array>
#include <deque>
#include <memory>

class TableSurface;

// How the table's accessible parts reach the table: null from the moment
// the table starts being destroyed, so that they read as gone while Qt's
// own destructors still run.
struct TableLink {
    explicit TableLink(TableSurface *table) : Table(table) {}
    TableSurface *Table;
};

// The table as screen readers see it: a filler around its thirteen places in the
// order of play, buttons each named by what lies there and whether it is
// picked, with its place described, its screen rectangle, the focused and
// selected (picked) states and a press action that plays it. The table's
// text is what is painted on it in words, with each character's box: the
// rules while they lie there, and the clock.
class TableAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TableAccessible(TableSurface *table);
    ~TableAccessible() override;

    // Makes Qt ask this class for the table's interface (once per process).
    static void Install();
    // Whether anyone listens to the table's events.
    static bool Listening();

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
    std::shared_ptr<TableLink> link;
    mutable std::array<QAccessible::Id, Places::Count> children{};   // registered on first use

    TableSurface *Table() const { return link->Table; }
};

// What screen readers are told of the table: the changes of the focused
// place's name, state and pick, of the deck's description and of the painted
// words, the focused place, and messages. Each message is an object of its own, a notification in a
// status bar beside the table, whose text never changes: a reader that
// comes to it late still reads what it said; the last 128 are kept, none
// for more than 30 s. Without a screen reader nothing is told and nothing
// is made.
class TableTeller {
public:
    TableTeller(TableSurface &table, QWidget *beside);
    ~TableTeller();

    void Say(const QString &message);
    void Repeat();
    void TellChanges();
    void TellFocus();
    // The focused place can act, or cannot while a box is open.
    void TellEnabled();

private:
    TableSurface &table;
    QPointer<QWidget> messages;                // the status bar
    std::deque<QPointer<QWidget>> kept;        // the message objects, oldest first
    QString lastSaid;

    // What screen readers were told last.
    struct Told {
        std::array<QString, Places::Count> Names;
        int Picked = -1;
        QString Text;
        QString DeckDescription;
    } told;

    void Show(const QString &message);
};
