#pragma once

#include <string>

struct xcb_connection_t;

// Start-up's questions to the D-Bus buses, asked before Qt waits for them
// without a deadline. The watch of the accessibility bus during play is in
// BusFailures.h.

enum class BusAnswer {
    Answers,   // the whole handshake done: connection, authentication, Hello
    Fails,     // refused or broken at once; Qt gives up just as fast
    Silent,    // no end of the handshake within the deadline
};

// Asks the bus at a D-Bus address (libdbus reads it: a list tried in order,
// unix:path, unix:abstract, tcp:, escaped bytes) through the whole
// handshake, on a thread of its own, and waits for it at most deadlineMs.
BusAnswer AskBus(const std::string &address, int deadlineMs);

// Before the application object: a session bus that stays silent for a
// second is left out, as where there is none, with one line on stderr.
void LeaveOutSilentSessionBus();

// Once the application object exists and before the first window: where
// there is no session bus at all, libdbus would launch one through the X
// server (display: Qt's connection to it, null elsewhere); the program
// asks for none then.
void LaunchNoSessionBus(xcb_connection_t *display);

// Before anything asks whether accessibility is active (Qt's bridge then
// connects to the accessibility bus without a deadline): the bus is asked
// first, at the address the bridge would use, then watched through the
// game (WatchAccessibilityBus), or left out with one line on stderr.
void WatchOrLeaveOutAccessibilityBus(xcb_connection_t *display);
