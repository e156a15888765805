#!/usr/bin/python3
"""Saves a PNG of the whole X display named by $DISPLAY (used on virtual displays)."""
import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: screenshot.py OUTPUT.png", file=sys.stderr)
        return 2
    root = Gdk.get_default_root_window()
    if root is None:
        print("screenshot: no display", file=sys.stderr)
        return 1
    pixbuf = Gdk.pixbuf_get_from_window(root, 0, 0, root.get_width(), root.get_height())
    pixbuf.savev(sys.argv[1], "png", [], [])
    return 0


if __name__ == "__main__":
    sys.exit(main())
