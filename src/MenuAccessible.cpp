/*
 * Lets assistive tools see and press the plain commands of menus and menu bars. A factory
 * registered with QAccessible pairs a QAction with the widget that shows it, and the resulting
 * interface reads name, shortcut, place and state from those two live objects at each question, so
 * its answers follow changes in the menu. A press requested by a tool is queued and later runs the
 * action's own trigger.
 */
#include "MenuAccessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QWindow>

namespace {

// "&Игра" is shown as "Игра"; "&&" stands for one "&".
QString WithoutMnemonic(const QString &text)
{
    QString plain;
    // For "A&&B" the inner step adds the second mark and the loop's own step moves past it, giving
    // "A&B". A lone mark at the very end is dropped too.
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] == QLatin1Char('&')) {
            if (at + 1 < text.size() && text[at + 1] == QLatin1Char('&'))
                plain += text[++at];
            continue;
        }
        plain += text[at];
    }
    return plain;
}

// The menu or the menu bar that shows an action.
QWidget *ShownIn(const QAction *action)
{
    // The first menu or bar in the list wins when an action is shown in several; other kinds of
    // widget are passed over.
    for (QObject *object : action->associatedObjects())
        if (qobject_cast<QMenu *>(object) || qobject_cast<QMenuBar *>(object))
            return static_cast<QWidget *>(object);
    return nullptr;
}

// A command of the menu: a menu item with no submenu.
class MenuCommand : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuCommand(QAction *action, QWidget *owner) : action(action), owner(owner) {}

    bool isValid() const override { return action && owner; }
    QObject *object() const override { return action; }
    QWindow *window() const override { return owner ? owner->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(owner); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    void setText(QAccessible::Text, const QString &) override {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the second base lies at its own address inside the object, which a
        // plain this turned into void * would miss.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        if (type == QAccessible::Name)
            return WithoutMnemonic(action->text());
        if (type == QAccessible::Accelerator)
            return action->shortcut().toString(QKeySequence::NativeText);
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        QRect shown;
        if (const auto *bar = qobject_cast<QMenuBar *>(owner))
            shown = bar->actionGeometry(action);
        else if (const auto *menu = qobject_cast<QMenu *>(owner))
            shown = menu->actionGeometry(action);
        // actionGeometry answers in the owner's coordinates, while accessibility wants screen
        // coordinates.
        return shown.translated(owner->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        state.invisible = !owner->isVisible() || !action->isVisible();
        if (const auto *bar = qobject_cast<QMenuBar *>(owner))
            state.focused = bar->activeAction() == action;
        else if (const auto *menu = qobject_cast<QMenu *>(owner))
            state.focused = menu->activeAction() == action;
        state.hotTracked = owner->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, owner);
        state.disabled = !action->isEnabled();
        state.checkable = action->isCheckable();
        state.checked = action->isChecked();
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &name) override
    {
        // An action deleted before its queued call runs takes that call with it.
        if (name != pressAction() || !isValid() || !action->isEnabled())
            return;
        // From the event loop, after Qt has answered the tool.
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    }

private:
    // Both pointers turn null when Qt deletes their object, and isValid() then fails, so an
    // interface still held by a tool answers with empty values.
    QPointer<QAction> action;
    QPointer<QWidget> owner;
};

QAccessibleInterface *MenuCommandOf(const QString &, QObject *object)
{
    auto *action = qobject_cast<QAction *>(object);
    // Null declines the object. An interface that is returned belongs to QAccessible, which
    // deletes it.
    if (!action || action->menu() || action->isSeparator())
        return nullptr;
    QWidget *owner = ShownIn(action);
    return owner ? new MenuCommand(action, owner) : nullptr;
}

} // namespace

void InstallMenuAccess()
{
    // The static's initializer runs once, so later calls register nothing more; the comma only
    // supplies a value to store.
    static const bool installed = (QAccessible::installFactory(MenuCommandOf), true);
    Q_UNUSED(installed);
}
