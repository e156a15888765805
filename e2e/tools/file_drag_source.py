#!/usr/bin/python3
"""A file manager's window, as far as a drop test needs one: a small window at a fixed
place on the screen that a pointer can drag files from, as GTK drags them (XDND, the
"text/uri-list" target).

  file_drag_source.py X Y FILE...   shows the window with its top-left corner at X,Y,
                                    prints "ready" and ends when standard input closes
                                    (or after a drag of its files has finished).
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gio, Gtk  # noqa: E402

x, y = int(sys.argv[1]), int(sys.argv[2])
uris = [Gio.File.new_for_path(path).get_uri() for path in sys.argv[3:]]

window = Gtk.Window(title="drag source")
window.set_decorated(False)
window.move(x, y)
window.set_default_size(120, 80)
box = Gtk.EventBox()
box.add(Gtk.Label(label="files"))
window.add(box)
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
box.drag_source_add_uri_targets()


def on_data_get(_widget, _context, data, _info, _time):
    data.set_uris(uris)


def on_end(*_args):
    print("dragged", flush=True)


box.connect("drag-data-get", on_data_get)
box.connect("drag-end", on_end)
window.connect("destroy", Gtk.main_quit)


def on_stdin(channel, _condition):
    if not channel.read(1):
        Gtk.main_quit()
        return False
    return True


GLib.io_add_watch(GLib.IOChannel.unix_new(0), GLib.IO_IN | GLib.IO_HUP, on_stdin)
window.show_all()
GLib.idle_add(lambda: print("ready", flush=True) and False)
Gtk.main()
