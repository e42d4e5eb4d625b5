#pragma once

#include "TableGeometry.h"

#include <Qt>

// What a key does on the table, whatever the keyboard layout: letters act
// by their place on the keyboard, in the Latin and the Russian layout alike.
struct KeyCommand {
    enum Kind {
        None,        // not the table's key: the menus and Qt may have it
        Move,        // the focus moves by Step
        PlayFocused, // as a click on the focused place
        PlayPlace,   // as a click on Place, the focus staying where it is
        DropPick,
        NewGame,
        ReadTable,
        ReadKeys,
        ReadClock,
        RepeatLast,
    };
    Kind What = None;
    Places::Step Step = Places::Step::Left;
    int Place = -1;

    bool operator==(const KeyCommand &) const = default;
};

KeyCommand CommandOfKey(int key, Qt::KeyboardModifiers modifiers);
