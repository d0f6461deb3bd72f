#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints the accessible objects of a running program, as screen readers
see them through the accessibility bus: one line per object, its role and
its name separated by a tab, in tree order. Waits up to ten seconds for the
program, named by its first argument, to appear on the bus."""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == name:
            return app
    return None


def walk(node, depth=0):
    if depth > 20:
        return
    print(f"{node.get_role_name()}\t{node.get_name()}")
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            walk(child, depth + 1)


def main():
    deadline = time.monotonic() + 10
    app = find(sys.argv[1])
    while app is None and time.monotonic() < deadline:
        time.sleep(0.2)
        app = find(sys.argv[1])
    if app is None:
        print(f"{sys.argv[1]} is not on the accessibility bus", file=sys.stderr)
        return 1
    walk(app)
    return 0


if __name__ == "__main__":
    sys.exit(main())
