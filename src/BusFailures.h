#pragma once

// Screen readers hear the keys through Qt's accessibility bridge, which
// hands every key to the accessibility bus and delivers it to the game only
// when the bus answers. When that bus dies or stops answering, the bridge
// writes two lines to stderr for every key, and on a bus that no longer
// reads, every key's message waits in memory for good.
//
// Watched from here, the first failure is told once; from then on keys go
// straight to the game, past the bridge, and the bus is asked, at once and
// then now and then, whether it answers. Once it does, the bridge has the
// keys back: a key can also fail because a busy screen reader was slow.
void WatchAccessibilityBus();

// Whether the accessibility bus did not answer when asked, or is gone, and
// has not answered since: nothing told to screen readers can reach them
// then, and each telling would only wait in memory. A reader that was only
// slow with a key leaves this false.
bool AccessibilityBusFailing();
