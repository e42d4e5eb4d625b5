#include "TableAccessible.h"

#include "TableGeometry.h"
#include "TableSurface.h"

#include <QWindow>

namespace {

// One place of the table. It holds no state: everything is read from the
// table when asked, so it can never tell something stale.
class PlaceAccessible : public QAccessibleInterface {
public:
    PlaceAccessible(TableSurface *table, int place) : table(table), place(place) {}

    bool isValid() const override { return !table.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return table ? table->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(table.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text type) const override
    {
        if (!table)
            return {};
        switch (type) {
        case QAccessible::Name:
            return table->AccessibleName(place);
        case QAccessible::Description:
            return TableSurface::AccessibleDescription(place);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!table)
            return {};
        const QRect card = PlaceRect(place);
        return {table->mapToGlobal(card.topLeft()), card.size()};
    }
    // A button: every place can be played, and screen readers speak a
    // focused button's new name (they pass over list items' names).
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = Places::IsUpper(place);
        if (table) {
            state.focused = table->hasFocus() && table->FocusPlace() == place;
            state.selected = table->PlaceIsPicked(place);
            state.invisible = !table->isVisible();
        }
        return state;
    }

private:
    QPointer<TableSurface> table;
    int place;
};

TableAccessible::Listener listening = nullptr;

// The announcer's widget: it paints nothing and takes neither focus nor mouse.
class Announcer : public QWidget {
public:
    explicit Announcer(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Announcer"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
    }
};

QAccessibleInterface *TableFactory(const QString &, QObject *object)
{
    if (auto *table = dynamic_cast<TableSurface *>(object))
        return new TableAccessible(table);
    if (auto *announcer = dynamic_cast<Announcer *>(object))
        return new QAccessibleWidget(announcer, QAccessible::Notification);
    return nullptr;
}

} // namespace

TableAccessible::TableAccessible(TableSurface *table)
    : QAccessibleWidget(table, QAccessible::Grouping, QStringLiteral("Стол"))
{
}

TableAccessible::~TableAccessible()
{
    for (const QAccessible::Id id : children)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
}

void TableAccessible::Install()
{
    static const bool installed = (QAccessible::installFactory(TableFactory), true);
    Q_UNUSED(installed);
}

void TableAccessible::SetListener(Listener listener)
{
    listening = listener;
}

bool TableAccessible::Listening()
{
    return listening || QAccessible::isActive();
}

void TableAccessible::Tell(QAccessibleEvent &event)
{
    if (listening)
        listening(&event);
    else
        QAccessible::updateAccessibility(&event);
}

QWidget *TableAccessible::MakeAnnouncer(QWidget *parent)
{
    auto *announcer = new Announcer(parent);
    announcer->hide();
    return announcer;
}

void TableAccessible::Say(QWidget *announcer, const QString &text)
{
    if (!announcer)
        return;
    announcer->hide();
    announcer->setAccessibleName(text);
    if (listening) {
        QAccessibleEvent shown(announcer, QAccessible::ObjectShow);
        Tell(shown);
        return;
    }
    announcer->show();   // Qt tells screen readers that it shows
}

TableSurface *TableAccessible::Table() const
{
    return static_cast<TableSurface *>(widget());
}

void *TableAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TableAccessible::text(QAccessible::Text type) const
{
    switch (type) {
    case QAccessible::Name:
        return QStringLiteral("Стол");
    case QAccessible::Description:
        return QStringLiteral("Стрелки выбирают место, пробел или Enter делает ход, как щелчок мышью. "
                              "Цифры от 1 до 9 берут карту верхнего ряда, 0 или T кладёт её на среднюю стопку, "
                              "Tab или D раздаёт из колоды, Escape снимает выбор, F2 начинает новую игру.");
    default:
        return QAccessibleWidget::text(type);
    }
}

QAccessible::State TableAccessible::state() const
{
    // The keyboard's focus is on a place: the table itself reads as not
    // focused, so that readers pass over the focus Qt tells for the widget,
    // whenever it comes, and stay on the place.
    QAccessible::State state = QAccessibleWidget::state();
    state.focused = false;
    return state;
}

int TableAccessible::childCount() const
{
    return Places::Count;
}

QAccessibleInterface *TableAccessible::child(int index) const
{
    if (index < 0 || index >= Places::Count)
        return nullptr;
    if (!children[index])
        children[index] = QAccessible::registerAccessibleInterface(new PlaceAccessible(Table(), index));
    return QAccessible::accessibleInterface(children[index]);
}

int TableAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (int index = 0; index < Places::Count; ++index)
        if (children[index] && QAccessible::accessibleInterface(children[index]) == child)
            return index;
    return -1;
}

QAccessibleInterface *TableAccessible::childAt(int x, int y) const
{
    const QPoint at = Table()->mapFromGlobal(QPoint(x, y));
    for (int place = 0; place < Places::Count; ++place)
        if (PlaceRect(place).contains(at))
            return child(place);
    return nullptr;
}

QAccessibleInterface *TableAccessible::focusChild() const
{
    return Table()->hasFocus() ? child(Table()->FocusPlace()) : nullptr;
}

// ---- The painted words: read only, no selection, no caret ----------------------

void TableAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

int TableAccessible::selectionCount() const
{
    return 0;
}

void TableAccessible::addSelection(int, int) {}
void TableAccessible::removeSelection(int) {}
void TableAccessible::setSelection(int, int, int) {}

int TableAccessible::cursorPosition() const
{
    return 0;
}

void TableAccessible::setCursorPosition(int) {}

QString TableAccessible::text(int startOffset, int endOffset) const
{
    const QString all = Table()->TableText();
    if (endOffset < 0 || endOffset > all.size())
        endOffset = all.size();
    if (startOffset < 0 || startOffset > endOffset)
        return {};
    return all.mid(startOffset, endOffset - startOffset);
}

int TableAccessible::characterCount() const
{
    return int(Table()->TableText().size());
}

QRect TableAccessible::characterRect(int) const
{
    return {};
}

int TableAccessible::offsetAtPoint(const QPoint &) const
{
    return -1;
}

void TableAccessible::scrollToSubstring(int, int) {}

QString TableAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}
