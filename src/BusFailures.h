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

// Start-up found the accessibility bus silent and left it out: Qt's bridge
// is given a connection that is closed from the start, keys go straight to
// the game for good, and nothing is told. The bus's address is what the
// bridge would have connected to.
void LeaveOutAccessibilityBus();

// Whether the accessibility bus did not answer when asked, or is gone, and
// has not answered since: nothing told to screen readers can reach them
// then, and each telling would only wait in memory. A reader that was only
// slow with a key leaves this false.
bool AccessibilityBusFailing();
