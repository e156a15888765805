#!/usr/bin/python3
"""Looks at the program's windows from outside, as a desktop would.

  x11.py find TITLE        prints "ID WIDTH HEIGHT MAPPED" of the top-level window with that title
  x11.py close TITLE       asks that window to close (WM_DELETE_WINDOW), as a title-bar button does
  x11.py iconify TITLE     asks for it to be minimised (WM_CHANGE_STATE IconicState)
  x11.py shot TITLE        prints what the window shows on the screen, as a base64 PNG
  x11.py cover TITLE       lays a window over the whole screen, prints "covered" and keeps
                           it there until its standard input closes
  x11.py place TITLE       prints "X Y WIDTH HEIGHT MIN_WIDTH MIN_HEIGHT": where the window is
                           on the screen, its size, and the smallest size it asks a window
                           manager to keep (0 0 when it asks none)
  x11.py resize TITLE W H  resizes the window as a window manager would
  x11.py move TITLE X Y    moves the window as a window manager would
"""
import base64
import struct
import sys
import zlib

from Xlib import X, Xatom, Xutil, display, error, protocol


def windows(d, window):
    yield window
    try:
        children = window.query_tree().children
    except error.BadWindow:  # gone while the tree was walked (a program starting or ending)
        return
    for child in children:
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


def png(width, height, rows):
    """An 8-bit RGB PNG of the rows (each `width` RGB pixels), unfiltered."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    pixels = b"".join(b"\x00" + row for row in rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels)) + chunk(b"IEND", b"")


def shot(window):
    geometry = window.get_geometry()
    width, height = geometry.width, geometry.height
    image = window.get_image(0, 0, width, height, X.ZPixmap, 0xFFFFFFFF)
    stride = len(image.data) // height
    rows = []
    for y in range(height):
        line = image.data[y * stride:y * stride + width * 4]  # B, G, R, unused
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
        rows.append(bytes(rgb))
    return png(width, height, rows)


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
    elif command == "shot":
        sys.stdout.write(base64.b64encode(shot(window)).decode("ascii"))
    elif command == "cover":
        screen = d.screen()
        cover = screen.root.create_window(0, 0, screen.width_in_pixels, screen.height_in_pixels, 0, screen.root_depth,
                                          background_pixel=screen.black_pixel, override_redirect=True)
        cover.map()
        d.sync()
        print("covered", flush=True)
        sys.stdin.read()
    elif command == "place":
        geometry = window.get_geometry()
        origin = window.translate_coords(d.screen().root, 0, 0)
        hints = window.get_wm_normal_hints()
        minimum = (hints.min_width, hints.min_height) if hints and hints.flags & Xutil.PMinSize else (0, 0)
        print(-origin.x, -origin.y, geometry.width, geometry.height, *minimum)
    elif command in ("resize", "move"):
        a, b = int(sys.argv[3]), int(sys.argv[4])
        if command == "resize":
            window.configure(width=a, height=b)
        else:
            window.configure(x=a, y=b)
        d.sync()
    elif command == "iconify":
        change = d.intern_atom("WM_CHANGE_STATE")
        event = protocol.event.ClientMessage(window=window, client_type=change, data=(32, [3, 0, 0, 0, 0]))
        d.screen().root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        d.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main())
