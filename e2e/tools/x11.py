#!/usr/bin/python3
"""Looks at the program's windows from outside, as a desktop would.

  x11.py find TITLE        prints "ID WIDTH HEIGHT MAPPED" of the top-level window with that title
  x11.py close TITLE       asks that window to close (WM_DELETE_WINDOW), as a title-bar button does
  x11.py iconify TITLE     asks for it to be minimised (WM_CHANGE_STATE IconicState)
"""
import sys

from Xlib import X, Xatom, display, protocol


def windows(d, window):
    yield window
    for child in window.query_tree().children:
        yield from windows(d, child)


def title_of(d, window):
    try:
        prop = window.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
        if prop:
            return prop.value.decode("utf-8", "replace")
        name = window.get_wm_name()
        return name if isinstance(name, str) else None
    except Exception:
        return None


def find(d, title):
    for window in windows(d, d.screen().root):
        if title_of(d, window) == title:
            return window
    return None


def main():
    command, title = sys.argv[1], sys.argv[2]
    d = display.Display()
    window = find(d, title)
    if window is None:
        print("none")
        return 1
    if command == "find":
        geometry = window.get_geometry()
        mapped = window.get_attributes().map_state == X.IsViewable
        print(window.id, geometry.width, geometry.height, "mapped" if mapped else "unmapped")
    elif command == "close":
        protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        d.flush()
    elif command == "iconify":
        change = d.intern_atom("WM_CHANGE_STATE")
        event = protocol.event.ClientMessage(window=window, client_type=change, data=(32, [3, 0, 0, 0, 0]))
        d.screen().root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        d.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
