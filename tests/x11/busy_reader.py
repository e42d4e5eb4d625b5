"""A screen reader that is slow with every key: it listens to the program's
events and to every key, as a reader does, and answers each key only after
DELAY seconds (below the 100 ms Qt's bridge waits), so that the program gets
every key late, as a copy from its bridge. Prints "listening" once it is.

Usage: busy_reader.py DELAY (run with Debian's python, which has pyatspi)."""
import sys
import time

import pyatspi

delay = float(sys.argv[1])


def on_key(event):
    time.sleep(delay)
    return False   # not the reader's own key: the program gets it


# Qt's bridge holds keys only while a reader listens to its events.
pyatspi.Registry.registerEventListener(lambda event: None, "object:state-changed:focused")
pyatspi.Registry.registerKeystrokeListener(on_key, mask=pyatspi.allModifiers(),
                                           kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
                                           synchronous=True, preemptive=True)
print("listening", flush=True)
pyatspi.Registry.start()
