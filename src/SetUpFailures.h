#pragma once

#include <string>

// Start-up's refusals, each told in one line on stderr, and what Qt says
// while it sets up its window system.

// The window's fixed size on a real screen: down to a quarter of its pixels
// (the cards still cards) and up to eight times them (the whole window on
// an 8K screen).
constexpr double SmallestScale = 0.25;
constexpr double LargestScale = 8.0;

// Without a window system named, Qt would abort before saying why.
bool NoDisplayNamed();

// QT_SCALE_FACTOR of 0, below 0 or not a number leaves Qt with no usable
// window. An empty one Qt ignores, and so does the program.
bool ScaleFactorRefused();

// The program's message handler, for the whole run. Between BeginSetUp and
// EndSetUp (the application object's construction) the platform plugins'
// words are held: they are the chatter of platforms Qt tries and gives up.
// A fatal message then is Qt giving up: the program says why in one line,
// from the display's own answer where it has one, and ends with exit code 1.
void InstallMessageHandler();
void BeginSetUp();
void EndSetUp();
bool SettingUp();

// The held words: dropped once a platform is up, or passed on when the
// program ends before. HeldChatter() is the same text as printed, for a
// crash inside the set-up (read from a signal handler: it is never built
// there).
void DropHeldChatter();
void PassOnHeldChatter();
const std::string &HeldChatter();

// After the set-up: a platform with no screen (linuxfb with no frame
// buffer), or a scale at which the window fits no screen or that this Qt
// cannot paint whole, as Qt reports it for each screen.
bool ScreenMissing();
bool ScaleRefused();
