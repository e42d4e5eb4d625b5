#pragma once

class QKeyEvent;

// The keyboard's repeat of a held key, told from a new press, once for every
// key event, as it reaches one of the program's windows: after a screen
// reader's bridge (or the watch of its bus) has let it through, whenever
// that is, so its late copies count once like any other key.
//
// One rule: a press of a key that has not been released since its last
// press is a repeat. On X11 the X server is asked to send a held key as
// presses alone (XKB's detectable auto-repeat); then Qt's own repeat flag,
// a guess from equal times, is not read. Where the platform makes the
// repeats itself and marks them (Wayland), or the X server refuses, the
// platform's mark decides. On X11, releases that Qt never hands on (over
// a window a box blocks, or one that is gone) are taken from the X events,
// and the X server's keymap is asked as the keyboard comes to a window.
//
// A key held into a box, or out of one, acts on nothing there: its repeats
// are dropped while a box other than the one in front at its press (or
// none) is in front.
namespace HeldKeys {

// Call once the application object exists and before anything else filters
// its events (a screen reader bridge's filter, installed later, then runs
// first); later calls do nothing.
void Install();

// Whether the key press being delivered now is the keyboard's repeat.
// A press sent straight to a widget, past its window, is never one.
bool Repeated(const QKeyEvent &press);

} // namespace HeldKeys
