#!/usr/bin/python3
"""Records what a starting program's window shows, frame by frame, from outside.

  first-frames.py record TITLE SECONDS DIR
      waits for the top-level window with that title, then reads it from the screen as
      fast as it can for SECONDS; every frame that differs from the one before is kept
      as DIR/NNNN.raw (BGRx rows). Prints one line per kept frame: "MS FILE WIDTH HEIGHT",
      MS the wall-clock time it was read (ms since the epoch).
  first-frames.py compare FRAME FINAL WIDTH HEIGHT X Y W H
      prints how FRAME's rectangle compares with FINAL's and with a background-only
      frame: "same" (as the final frame, differences of at most 8 per channel),
      "bare" (one colour, nothing drawn), or "other", with the pixels that differ.
"""
import os
import sys
import time

from Xlib import X, display

def find(d, title):
    pending = [d.screen().root]
    while pending:
        window = pending.pop()
        try:
            name = window.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
            if name and name.value.decode("utf-8", "replace") == title:
                return window
            pending.extend(window.query_tree().children)
        except Exception:
            continue
    return None


def record(title, seconds, out):
    d = display.Display()
    window = None
    while window is None:
        window = find(d, title)
        if window is None:
            time.sleep(0.005)
    end = time.monotonic() + seconds
    previous = None
    count = 0
    while time.monotonic() < end:
        try:
            geometry = window.get_geometry()
            image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF).data
        except Exception:
            time.sleep(0.005)  # not mapped yet
            continue
        at = time.time() * 1000
        if image != previous:
            path = os.path.join(out, f"{count:04d}.raw")
            with open(path, "wb") as file:
                file.write(image)
            print(f"{at:.0f} {path} {geometry.width} {geometry.height}", flush=True)
            previous = image
            count += 1


def compare(frame, final, width, height, x, y, w, h):
    a = open(frame, "rb").read()
    b = open(final, "rb").read()
    stride = len(a) // height
    differ = 0
    colours = set()
    for row in range(y, min(y + h, height)):
        start = row * stride + x * 4
        line_a, line_b = a[start:start + w * 4], b[start:start + w * 4]
        if line_a != line_b:
            for i in range(0, len(line_a), 4):
                if max(abs(line_a[i + c] - line_b[i + c]) for c in range(3)) > 8:
                    differ += 1
        if len(colours) < 2:
            colours.update(line_a[i:i + 3] for i in range(0, len(line_a), 4))
    if differ == 0:
        print("same 0")
    elif len(colours) == 1:
        print(f"bare {differ}")
    else:
        print(f"other {differ}")


if __name__ == "__main__":
    if sys.argv[1] == "record":
        record(sys.argv[2], float(sys.argv[3]), sys.argv[4])
    else:
        compare(sys.argv[2], sys.argv[3], *map(int, sys.argv[4:]))
