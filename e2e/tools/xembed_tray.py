#!/usr/bin/python3
"""A minimal old-style system tray (the XEmbed tray manager selection) for tests.

Owns _NET_SYSTEM_TRAY_S<screen>, announces itself, and prints one JSON line per event:
{"ready": true} once it manages the tray, {"dock": WINDOW_ID} for every icon that asks
to be docked. Each such icon is embedded as a tray does it: reparented into a small window
of the tray's, shown when its _XEMBED_INFO asks for it, and told so
(XEMBED_EMBEDDED_NOTIFY), so the program can see that a tray holds its icon. A line "shown" on
standard input is answered with {"shown": true | false}: whether any docked icon window
still exists with the XEMBED_MAPPED flag set in its _XEMBED_INFO, by which an XEmbed
client says it wants to be shown (toolkits may replace an icon's window, so every
window that asked is looked at). Closing standard input ends the tool.
"""
import json
import select
import sys

from Xlib import X, display, error, protocol

SYSTEM_TRAY_REQUEST_DOCK = 0


def say(message):
    sys.stdout.write(json.dumps(message) + "\n")
    sys.stdout.flush()


XEMBED_MAPPED = 1
XEMBED_EMBEDDED_NOTIFY = 0


def embed(d, window_id):
    screen = d.screen()
    socket = screen.root.create_window(0, 0, 24, 24, 0, screen.root_depth)
    socket.map()
    icon = d.create_resource_object("window", window_id)
    icon.reparent(socket, 0, 0)
    # As a tray does, the embedded window is shown when it asks to be (Wine's icons wait
    # for it; toolkits that map their icon themselves are unaffected).
    if wants_showing(d, window_id):
        icon.map()
    xembed = d.intern_atom("_XEMBED")
    notify = protocol.event.ClientMessage(window=icon, client_type=xembed,
                                          data=(32, [X.CurrentTime, XEMBED_EMBEDDED_NOTIFY, 0, socket.id, 0]))
    icon.send_event(notify)
    d.flush()


def wants_showing(d, window_id):
    try:
        window = d.create_resource_object("window", window_id)
        info = window.get_full_property(d.intern_atom("_XEMBED_INFO"), X.AnyPropertyType)
    except error.XError:
        return False
    return info is not None and len(info.value) >= 2 and bool(info.value[1] & XEMBED_MAPPED)


def main():
    d = display.Display()
    # An icon window may go before the tray gets to it; that is no failure of the tray.
    d.set_error_handler(lambda *args: None)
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
    docked = []
    while True:
        readable, _, _ = select.select([connection, sys.stdin], [], [])
        if sys.stdin in readable:
            line = sys.stdin.readline()
            if not line:
                return 0
            if line.strip() == "shown":
                say({"shown": any(wants_showing(d, window) for window in docked)})
        while d.pending_events():
            event = d.next_event()
            if event.type == X.ClientMessage and event.client_type == opcode:
                _, values = event.data
                if values[1] == SYSTEM_TRAY_REQUEST_DOCK:
                    docked.append(values[2])
                    embed(d, values[2])
                    say({"dock": values[2]})


if __name__ == "__main__":
    sys.exit(main())
