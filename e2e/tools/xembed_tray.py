#!/usr/bin/python3
"""A minimal old-style system tray (the XEmbed tray manager selection) for tests.

Owns _NET_SYSTEM_TRAY_S<screen>, announces itself, and prints one JSON line per event:
{"ready": true} once it manages the tray, {"dock": WINDOW_ID} for every icon that asks
to be docked. It embeds nothing; it only lets a test see that an icon asked to be
shown. A line "state WINDOW_ID" on standard input is answered with
{"state": "mapped" | "unmapped" | "gone"}. Closing standard input ends the tool.
"""
import json
import select
import sys

from Xlib import X, display, error, protocol

SYSTEM_TRAY_REQUEST_DOCK = 0


def say(message):
    sys.stdout.write(json.dumps(message) + "\n")
    sys.stdout.flush()


def state_of(d, window_id):
    try:
        attributes = d.create_resource_object("window", window_id).get_attributes()
        return "mapped" if attributes.map_state != X.IsUnmapped else "unmapped"
    except error.XError:
        return "gone"


def main():
    d = display.Display()
    screen = d.screen()
    owner = screen.root.create_window(-1, -1, 1, 1, 0, screen.root_depth)
    selection = d.intern_atom("_NET_SYSTEM_TRAY_S%d" % d.get_default_screen())
    owner.set_selection_owner(selection, X.CurrentTime)
    d.sync()
    if d.get_selection_owner(selection) != owner:
        say({"ready": False, "error": "another tray manager runs"})
        return 1
    manager = d.intern_atom("MANAGER")
    announce = protocol.event.ClientMessage(window=screen.root, client_type=manager,
                                            data=(32, [X.CurrentTime, selection, owner.id, 0, 0]))
    screen.root.send_event(announce, event_mask=X.StructureNotifyMask)
    d.flush()
    opcode = d.intern_atom("_NET_SYSTEM_TRAY_OPCODE")
    say({"ready": True})

    connection = d.fileno()
    while True:
        readable, _, _ = select.select([connection, sys.stdin], [], [])
        if sys.stdin in readable:
            line = sys.stdin.readline()
            if not line:
                return 0
            parts = line.split()
            if len(parts) == 2 and parts[0] == "state":
                say({"state": state_of(d, int(parts[1]))})
        while d.pending_events():
            event = d.next_event()
            if event.type == X.ClientMessage and event.client_type == opcode:
                _, values = event.data
                if values[1] == SYSTEM_TRAY_REQUEST_DOCK:
                    say({"dock": values[2]})


if __name__ == "__main__":
    sys.exit(main())
