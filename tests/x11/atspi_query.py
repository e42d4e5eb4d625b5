#!/usr/bin/python3
"""Reads a running program's widgets through AT-SPI, for the X tests.

  atspi_query.py --pid PID checked NAME...
      prints NAME=1 for each showing check box or radio button called NAME
      that is checked, NAME=0 for one that is not, NAME=? when none shows
  atspi_query.py --pid PID extents ROLE NAME
      prints "x y width height" (screen pixels) of the first showing widget
      with that role name (as AT-SPI spells it: "push button") and name;
      exits 1 when none shows

Run with Debian's python3 (python3-pyatspi), DBUS_SESSION_BUS_ADDRESS set to
the session bus of the test's X session (tests/x11/atspi.sh).
"""

import argparse
import sys

import pyatspi


def find_app(pid):
    """The program with process id pid on the AT-SPI bus, or None."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def showing(root):
    """Every showing widget under root, depth first."""
    stack = [root]
    while stack:
        node = stack.pop()
        for i in range(node.childCount - 1, -1, -1):
            child = node.getChildAtIndex(i)
            if child is not None and child.getState().contains(pyatspi.STATE_SHOWING):
                yield child
                stack.append(child)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pid", type=int, required=True)
    parser.add_argument("what", choices=["checked", "extents"])
    parser.add_argument("args", nargs="+")
    args = parser.parse_args()
    app = find_app(args.pid)
    if app is None:
        print(f"atspi_query: no program with pid {args.pid} on the AT-SPI bus", file=sys.stderr)
        return 1
    widgets = list(showing(app))
    if args.what == "checked":
        for name in args.args:
            found = [w for w in widgets if w.name == name and w.getRoleName() in ("radio button", "check box")]
            value = "?" if not found else "1" if found[0].getState().contains(pyatspi.STATE_CHECKED) else "0"
            print(f"{name}={value}")
        return 0
    role, name = args.args
    for widget in widgets:
        if widget.getRoleName() == role and widget.name == name:
            box = widget.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(box.x, box.y, box.width, box.height)
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
