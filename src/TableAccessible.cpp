#include "TableAccessible.h"

#include "BusFailures.h"
#include "Speech.h"
#include "TableSurface.h"

#include <QTimer>
#include <QWindow>

namespace {

// One place of the table. It holds no state: everything is read from the
// table when asked, so it can never tell something stale.
class PlaceAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PlaceAccessible(std::shared_ptr<TableLink> link, int place) : link(std::move(link)), place(place) {}

    bool isValid() const override { return Table(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return Table() ? Table()->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(Table()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QString text(QAccessible::Text type) const override
    {
        if (!Table())
            return {};
        switch (type) {
        case QAccessible::Name:
            return Speech::PlaceName(Table()->Game(), place);
        case QAccessible::Description:
            return Speech::PlaceDescription(Table()->Game(), place);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!Table())
            return {};
        const QRect card = PlaceRect(place);
        return {Table()->mapToGlobal(card.topLeft()), card.size()};
    }
    // A button: every place can be pressed, and screen readers speak a
    // button that takes the focus.
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = Places::IsUpper(place);
        if (const TableSurface *table = Table()) {
            state.focused = table->hasFocus() && table->FocusPlace() == place;
            state.selected = table->Game().Picked == place;
            state.invisible = !table->isVisible();
            // A box over the table: no input reaches it, the press
            // included, and the places say so.
            state.disabled = TableSurface::InputBlocked();
        }
        return state;
    }

    // The press plays the place as Space on it does. It runs from the event
    // loop: a box it may show must not hold the assistive tool's call. While
    // a box is open it does nothing, as a click and a key do nothing then.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name != pressAction() || !Table() || TableSurface::InputBlocked())
            return;
        QMetaObject::invokeMethod(
            Table(), [link = link, place = place] {
                if (link->Table)
                    link->Table->PlayPlace(place);
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    std::shared_ptr<TableLink> link;
    int place;

    TableSurface *Table() const { return link->Table; }
};

// The status bar that holds the messages, and a message: they paint
// nothing and take neither focus nor mouse.
class MessageBar : public QWidget {
public:
    explicit MessageBar(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Messages"));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
    }
};

// Its text is its accessible name from the start, given to the interface
// Qt makes for it: set later, it would cost readers a change event more.
class Message : public QWidget {
public:
    Message(QWidget *bar, const QString &text) : QWidget(bar), text(text)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(0, 0, 0, 0);
    }
    const QString text;
};

// A reader that comes to a message late (a loaded machine, keys typed
// quickly) still finds it for this long; a burst of keys faster than any
// reader reads keeps this many, at about 2 kB each.
constexpr int MessageLifetimeMs = 30000;
constexpr std::size_t MessagesKept = 128;

QAccessibleInterface *TableFactory(const QString &, QObject *object)
{
    if (auto *table = dynamic_cast<TableSurface *>(object))
        return new TableAccessible(table);
    if (auto *message = dynamic_cast<Message *>(object))
        return new QAccessibleWidget(message, QAccessible::Notification, message->text);
    if (auto *bar = dynamic_cast<MessageBar *>(object))
        return new QAccessibleWidget(bar, QAccessible::StatusBar);
    return nullptr;
}

// The line and the character in it of an offset into the table's text,
// whose lines are joined by a line break.
struct LineOffset {
    int Line = -1;
    int Index = 0;
};

LineOffset Locate(const PaintedLines &lines, int offset)
{
    for (int line = 0; line < int(lines.size()); ++line) {
        const int length = int(lines[line].Text.size());
        if (offset <= length)
            return {line, offset};
        offset -= length + 1;
    }
    return {};
}

QString Joined(const PaintedLines &lines)
{
    QStringList texts;
    for (const PaintedLine &line : lines)
        texts << line.Text;
    return texts.join(QLatin1Char('\n'));
}

// Whether a screen reader or another assistive technology listens: Qt
// tells its observers when one comes or goes (a platform bridge, or a test
// that watches the events itself).
class ListeningWatch : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override { listening = active; }
    bool listening = false;
};
ListeningWatch watch;

} // namespace

bool TableAccessible::Listening()
{
    return (watch.listening || QAccessible::isActive()) && !AccessibilityBusFailing();
}

// A filler: readers take it for layout and do not name it each time the
// focus comes back to a place from a box or the menu; the places are what
// the player hears.
TableAccessible::TableAccessible(TableSurface *table)
    : QAccessibleWidget(table, QAccessible::Client, QStringLiteral("Стол")), link(table->Link())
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
    static const bool installed =
        (QAccessible::installFactory(TableFactory), QAccessible::installActivationObserver(&watch), true);
    Q_UNUSED(installed);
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
        return QStringLiteral("H — клавиши");
    default:
        return Table() ? QAccessibleWidget::text(type) : QString();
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
    if (index < 0 || index >= Places::Count || !Table())
        return nullptr;
    if (!children[index])
        children[index] = QAccessible::registerAccessibleInterface(new PlaceAccessible(link, index));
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
    if (!Table())
        return nullptr;
    const QPoint at = Table()->mapFromGlobal(QPoint(x, y));
    for (int place = 0; place < Places::Count; ++place)
        if (PlaceRect(place).contains(at))
            return child(place);
    return nullptr;
}

QAccessibleInterface *TableAccessible::focusChild() const
{
    return Table() && Table()->hasFocus() ? child(Table()->FocusPlace()) : nullptr;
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
    const QString all = Table() ? Joined(Table()->Words()) : QString();
    if (endOffset < 0 || endOffset > all.size())
        endOffset = int(all.size());
    if (startOffset < 0 || startOffset > endOffset)
        return {};
    return all.mid(startOffset, endOffset - startOffset);
}

int TableAccessible::characterCount() const
{
    return Table() ? int(Joined(Table()->Words()).size()) : 0;
}

QRect TableAccessible::characterRect(int offset) const
{
    if (!Table())
        return {};
    const PaintedLines lines = Table()->Words();
    const LineOffset at = Locate(lines, offset);
    if (at.Line < 0)
        return {};
    const QRect box = CharacterBox(lines[at.Line], at.Index);
    return {Table()->mapToGlobal(box.topLeft()), box.size()};
}

int TableAccessible::offsetAtPoint(const QPoint &point) const
{
    if (!Table())
        return -1;
    const QPoint at = Table()->mapFromGlobal(point);
    const PaintedLines lines = Table()->Words();
    int start = 0;
    for (const PaintedLine &line : lines) {
        for (int index = 0; index < int(line.Text.size()); ++index)
            if (CharacterBox(line, index).contains(at))
                return start + index;
        start += int(line.Text.size()) + 1;
    }
    return -1;
}

void TableAccessible::scrollToSubstring(int, int) {}

QString TableAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

// ---- What is told ----------------------------------------------------------------

TableTeller::TableTeller(TableSurface &table, QWidget *beside) : table(table), messages(new MessageBar(beside)) {}

TableTeller::~TableTeller() = default;

void TableTeller::Say(const QString &message)
{
    lastSaid = message;
    Show(message);
}

void TableTeller::Repeat()
{
    if (!lastSaid.isEmpty())
        Show(lastSaid);
}

void TableTeller::Show(const QString &message)
{
    if (!TableAccessible::Listening() || !messages || message.isEmpty())
        return;
    // One event per message, that it shows: a reader that falls behind
    // drops such events once about 50 wait in its queue, so nothing else
    // is sent for it (the earlier messages stay shown until they go).
    auto *said = new Message(messages, message);
    QTimer::singleShot(MessageLifetimeMs, said, &QObject::deleteLater);
    said->show();
    kept.emplace_back(said);
    // Keys held down make messages faster than any reader reads them: the
    // oldest go, so that they cost a bounded few kB.
    while (kept.size() > MessagesKept) {
        if (kept.front())
            kept.front()->deleteLater();
        kept.pop_front();
    }
}

void TableTeller::TellEnabled()
{
    if (!TableAccessible::Listening())
        return;
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(&table);
    if (!access)
        return;
    // Told for the place the focus comes back to; the others read as they
    // are when asked (see TellChanges).
    QAccessible::State changed;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(access->child(table.FocusPlace()), changed);
    QAccessible::updateAccessibility(&event);
}

void TableTeller::TellFocus()
{
    if (!TableAccessible::Listening() || !table.hasFocus())
        return;
    if (QAccessibleInterface *access = QAccessible::queryAccessibleInterface(&table)) {
        QAccessibleEvent focus(access->child(table.FocusPlace()), QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void TableTeller::TellChanges()
{
    if (!TableAccessible::Listening())
        return;
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(&table);
    if (!access)
        return;
    const GameView game = table.Game();
    // A name or selection change is told for the focused place alone:
    // readers take them only from there (Orca 43 passes over the others,
    // and reads a place afresh when the focus comes to it), and each event
    // makes a reader that falls behind drop messages sooner: past about 50
    // waiting, Orca drops the shown messages, all at once when a selection
    // comes in.
    const int focused = table.hasFocus() ? table.FocusPlace() : -1;
    for (int place = 0; place < Places::Count; ++place) {
        const QString name = Speech::PlaceName(game, place);
        if (name == told.Names[place])
            continue;
        told.Names[place] = name;
        if (place != focused)
            continue;
        QAccessibleEvent changed(access->child(place), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    const QString deck = Speech::PlaceDescription(game, Places::Deck);
    if (deck != told.DeckDescription) {
        const bool first = told.DeckDescription.isEmpty();
        told.DeckDescription = deck;
        if (!first) {
            QAccessibleEvent changed(access->child(Places::Deck), QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&changed);
        }
    }
    if (game.Picked != told.Picked) {
        if (told.Picked >= 0 && told.Picked == focused) {
            QAccessibleEvent dropped(access->child(told.Picked), QAccessible::SelectionRemove);
            QAccessible::updateAccessibility(&dropped);
        }
        if (game.Picked >= 0 && game.Picked == focused) {
            QAccessibleEvent chosen(access->child(game.Picked), QAccessible::SelectionAdd);
            QAccessible::updateAccessibility(&chosen);
        }
        told.Picked = game.Picked;
    }
    const QString text = Joined(table.Words());
    if (text != told.Text) {
        QAccessibleTextUpdateEvent changed(&table, 0, told.Text, text);
        QAccessible::updateAccessibility(&changed);
        told.Text = text;
    }
}
