#!/usr/bin/python3
# A plain GTK window for the GNOME tests, on the desktop its environment names:
#
#   gnome_test_window.py TITLE WIDTH HEIGHT COLOUR
#
# An undecorated window of WIDTH x HEIGHT pixels filled with COLOUR ("#3080e0"), titled TITLE,
# so that its size on the desktop is exactly the one asked for. Prints "SHOWN" once the desktop
# has mapped it, and stays until its standard input closes or it is ended.
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    title, width, height, colour = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    window = Gtk.Window(title=title)
    window.set_decorated(False)
    window.set_default_size(width, height)
    window.set_resizable(False)
    area = Gtk.DrawingArea()
    area.set_size_request(width, height)
    fill = Gdk.RGBA()
    fill.parse(colour)

    def draw(_widget, cairo):
        Gdk.cairo_set_source_rgba(cairo, fill)
        cairo.paint()
        return False

    area.connect("draw", draw)
    window.add(area)
    window.connect("destroy", Gtk.main_quit)

    def shown(*_args):
        print("SHOWN", flush=True)
        return False

    window.connect("map-event", shown)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_HUP | GLib.IO_IN, lambda *_: Gtk.main_quit())
    window.show_all()
    Gtk.main()


main()
