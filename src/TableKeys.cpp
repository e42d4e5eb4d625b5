/*
 * Turns one key press with its modifiers into a KeyCommand and keeps no state. Control with N is
 * tried first, then any other press with a modifier that counts is turned away, then the fixed
 * keys go through the switch, and digits and letters come last. Whatever matches nothing comes
 * back as a default KeyCommand, whose kind is None.
 */
#include "TableKeys.h"

namespace {

// The Russian layout's letters on the keys the table uses.
constexpr char32_t CyrillicVe = 0x0412;   // D
constexpr char32_t CyrillicDe = 0x0414;   // L
constexpr char32_t CyrillicIe = 0x0415;   // T
constexpr char32_t CyrillicKa = 0x041a;   // R
constexpr char32_t CyrillicEr = 0x0420;   // H
constexpr char32_t CyrillicEs = 0x0421;   // C
constexpr char32_t CyrillicTe = 0x0422;   // N

// Qt gives a letter key as the code of its capital letter, so one comparison per layout is enough.
bool IsKey(int key, Qt::Key latin, char32_t cyrillic)
{
    return key == latin || key == int(cyrillic);
}

KeyCommand Move(Places::Step step)
{
    return {KeyCommand::Move, step, -1};
}

// Step means nothing here, but operator== compares it, so it is the same filler each time.
KeyCommand Play(int place)
{
    return {KeyCommand::PlayPlace, Places::Step::Left, place};
}

KeyCommand Just(KeyCommand::Kind kind)
{
    return {kind, Places::Step::Left, -1};
}

} // namespace

KeyCommand CommandOfKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift is dropped because Backtab and, on many layouts, the question mark arrive with it; the
    // keypad flag, so that keypad digits and arrows act like the others.
    const Qt::KeyboardModifiers held = modifiers & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // Has to come before the next test, which turns away everything held with Control.
    if (held == Qt::ControlModifier && IsKey(key, Qt::Key_N, CyrillicTe))
        return Just(KeyCommand::NewGame);
    if (held != Qt::NoModifier)
        return {};   // Alt and the like belong to the menus
    switch (key) {
    case Qt::Key_Left: return Move(Places::Step::Left);
    case Qt::Key_Right: return Move(Places::Step::Right);
    case Qt::Key_Home: return Move(Places::Step::First);
    case Qt::Key_End: return Move(Places::Step::Last);
    case Qt::Key_Up: return Move(Places::Step::Up);
    case Qt::Key_Down: return Move(Places::Step::Down);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return Move(Places::Step::OtherRow);
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Select: return Just(KeyCommand::PlayFocused);
    case Qt::Key_Escape: return Just(KeyCommand::DropPick);
    case Qt::Key_0: return Play(Places::Target);
    case Qt::Key_F2: return Just(KeyCommand::NewGame);
    case Qt::Key_Question: return Just(KeyCommand::ReadKeys);
    default: break;
    }
    // Key_1 gives place 0 and Key_9 place 8, the last upper pile; Key_0 has already left through
    // the switch.
    if (key >= Qt::Key_1 && key <= Qt::Key_9)
        return Play(key - Qt::Key_1);
    if (IsKey(key, Qt::Key_D, CyrillicVe))
        return Play(Places::Deck);
    if (IsKey(key, Qt::Key_T, CyrillicIe))
        return Play(Places::Target);
    if (IsKey(key, Qt::Key_R, CyrillicKa))
        return Just(KeyCommand::ReadTable);
    if (IsKey(key, Qt::Key_H, CyrillicEr))
        return Just(KeyCommand::ReadKeys);
    if (IsKey(key, Qt::Key_C, CyrillicEs))
        return Just(KeyCommand::ReadClock);
    if (IsKey(key, Qt::Key_L, CyrillicDe))
        return Just(KeyCommand::RepeatLast);
    return {};
}
