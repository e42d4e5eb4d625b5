#pragma once

#include <string>

struct xcb_connection_t;

// Connects a socket to a Unix socket's name; '@' first names an abstract
// one. Start-up's probes of the display use it too.
bool ConnectUnix(int fd, const std::string &name);

// Before the application object: Qt's menu bar and accessibility wait for
// the session bus without a deadline, so a bus that does not answer the
// first line of D-Bus's authentication within a short deadline is left
// out, as where there is none, with one line on stderr.
void LeaveOutSilentSessionBus();

// Once the application object exists and before the first window: where
// there is no session bus at all, libdbus would launch one through the X
// server (display: Qt's connection to it, null elsewhere); the program
// asks for none then.
void LaunchNoSessionBus(xcb_connection_t *display);

// Before anything asks whether accessibility is active (Qt's bridge then
// connects to the accessibility bus without a deadline): the bus is asked
// first, at the address the bridge would use, and watched
// (WatchAccessibilityBus), or left out with one line on stderr.
void WatchOrLeaveOutAccessibilityBus(xcb_connection_t *display);

// Screen readers hear the keys through Qt's accessibility bridge, which
// hands every key to the accessibility bus and delivers it to the game only
// when the bus answers. When that bus dies or stops answering, the bridge
// reports every key as lost, and on a bus that no longer reads, every key's
// message waits in memory for good.
//
// Watched from here while the bridge is active: the bus is asked now and
// then, with a deadline, whether it answers. A failure is told once on
// stderr; from then on keys go straight to the game, past the bridge, until
// the bus answers again. A busy screen reader that is slow with a key is no
// failure: the bus itself still answers.
void WatchAccessibilityBus();

// Whether the accessibility bus did not answer when asked, or is gone, and
// has not answered since: nothing told to screen readers can reach them
// then, and each telling would only wait in memory. A reader that was only
// slow with a key leaves this false.
bool AccessibilityBusFailing();
