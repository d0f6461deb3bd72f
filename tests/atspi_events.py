#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Prints the events a screen reader is given by one application, through
# the accessibility bus, as they come: one line per event, tab-separated:
# the event's type, its first detail, the role and name of its object, and
# its text (an announcement's or a change's text, or the object's own text
# for the rest). "ready" comes first, once the listeners are registered.
#   atspi_events.py APPLICATION
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

application = sys.argv[1]
kinds = ["object:state-changed:focused", "object:announcement", "object:text-changed",
         "object:property-change:accessible-name", "window:create"]


def clean(text):
    return (text or "").replace("\t", " ").replace("\n", " ")


def heard(event):
    source = event.source
    try:
        if source.get_application().get_name() != application:
            return
        if event.type.startswith("object:announcement") or event.type.startswith("object:text-changed"):
            text = event.any_data if isinstance(event.any_data, str) else ""
        elif "Text" in source.get_interfaces():
            text = Atspi.Text.get_text(source, 0, -1)
        else:
            text = ""
        print("\t".join([event.type, str(event.detail1), source.get_role_name(), clean(source.get_name()),
                         clean(text)]), flush=True)
    except gi.repository.GLib.Error:
        pass


listener = Atspi.EventListener.new(heard)
for kind in kinds:
    listener.register(kind)
print("ready", flush=True)
Atspi.event_main()
