#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Prints what a screen reader sees of one application, through the
# accessibility bus: one line per object, tab-separated: depth, role, name,
# description, text (for objects with text), the names of the objects it
# is labelled by, and "focused" for the object with the keyboard focus.
#   atspi_tree.py APPLICATION
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def clean(text):
    return (text or "").replace("\t", " ").replace("\n", " ")


def dump(accessible, depth):
    text = ""
    if "Text" in accessible.get_interfaces():
        text = Atspi.Text.get_text(accessible, 0, -1)
    labels = []
    for relation in accessible.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            for i in range(relation.get_n_targets()):
                labels.append(clean(relation.get_target(i).get_name()))
    focused = accessible.get_state_set().contains(Atspi.StateType.FOCUSED)
    print("\t".join([str(depth), accessible.get_role_name(), clean(accessible.get_name()),
                     clean(accessible.get_description()), clean(text), ",".join(labels),
                     "focused" if focused else ""]))
    for i in range(accessible.get_child_count()):
        dump(accessible.get_child_at_index(i), depth + 1)


desktop = Atspi.get_desktop(0)
for i in range(desktop.get_child_count()):
    application = desktop.get_child_at_index(i)
    if application is not None and application.get_name() == sys.argv[1]:
        dump(application, 0)
        sys.exit(0)
sys.exit(1)
