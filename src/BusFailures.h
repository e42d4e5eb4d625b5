#pragma once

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

// Qt's bridge is given a closed connection in place of a bus that did not
// answer at start-up: keys go straight to the game for the run, and
// nothing is told.
void LeaveOutAccessibilityBus();
