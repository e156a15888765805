#!/usr/bin/python3
"""A stand-in for a desktop's tray host on the session bus.

Owns org.kde.StatusNotifierWatcher, so programs register their StatusNotifierItems
with it, and then acts as the host that shows them: it reads an item's properties and
its dbusmenu layout, clicks menu items and activates the icon. Commands arrive as one
JSON object per line on standard input; each gets one JSON line back on standard output:

  {"op": "items"}                         -> {"ok": true, "items": ["BUS_NAME/PATH", ...]}
  {"op": "properties", "item": I}         -> the item's properties (IconPixmap as sizes and bytes in hex)
  {"op": "layout", "item": I}             -> the menu tree: {"id", "label", "enabled", "toggle", "state", "type", "children"}
  {"op": "click", "item": I, "id": N}     -> sends the dbusmenu "clicked" event to menu item N
  {"op": "call", "item": I, "method": M}  -> calls Activate, SecondaryActivate or ContextMenu at (0, 0)
  {"op": "host", "present": B}            -> a host that shows the items registers (true) or goes (false)

Without "item" the first registered item is meant. The first line printed is
{"ready": true} once the watcher name is owned. With the argument --no-host the watcher
starts with no host registered, as while a panel restarts: items register, but nothing
shows them. With --refuse-first N it answers the first N registrations with
org.freedesktop.DBus.Error.UnknownObject, as a watcher that owns its name a moment before
it offers its object does; "items" then also says how many it refused. Closing standard
input ends the tool.
"""
import json
import sys
import threading

from gi.repository import Gio, GLib

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
    <signal name="StatusNotifierHostUnregistered"/>
  </interface>
</node>
"""

ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_INTERFACE = "com.canonical.dbusmenu"


class Desktop:
    def __init__(self, loop, host=True, refuse_first=0):
        self.loop = loop
        self.host = host
        self.refuse_first = refuse_first
        self.refused = 0
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.items = []  # "bus_name/path"
        self.watches = {}
        node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
        self.bus.register_object("/StatusNotifierWatcher", node.interfaces[0], self.on_method, self.on_property, None)
        Gio.bus_own_name_on_connection(self.bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                                       self.on_acquired, self.on_lost)

    def on_acquired(self, _connection, _name):
        reply({"ready": True})

    def on_lost(self, _connection, _name):
        reply({"ready": False, "error": "cannot own org.kde.StatusNotifierWatcher"})
        self.loop.quit()

    def on_method(self, _connection, sender, _path, _interface, method, parameters, invocation):
        if method == "RegisterStatusNotifierItem" and self.refused < self.refuse_first:
            self.refused += 1
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownObject",
                                         "No such object path '/StatusNotifierWatcher'")
            return
        if method == "RegisterStatusNotifierItem":
            service = parameters.unpack()[0]
            # As desktops do: a path means "this path on the caller's connection", a name
            # means the conventional path on that name.
            if service.startswith("/"):
                bus_name, path = sender, service
            else:
                bus_name, path = service, "/StatusNotifierItem"
            key = bus_name + path
            if key not in self.items:
                self.items.append(key)
                self.watches[key] = Gio.bus_watch_name_on_connection(
                    self.bus, bus_name, Gio.BusNameWatcherFlags.NONE, None,
                    lambda _c, _n, key=key: self.forget(key))
            self.bus.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                 "StatusNotifierItemRegistered", GLib.Variant("(s)", (key,)))
        invocation.return_value(None)

    def forget(self, key):
        if key in self.items:
            self.items.remove(key)
            Gio.bus_unwatch_name(self.watches.pop(key))

    def on_property(self, _connection, _sender, _path, _interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", self.items)
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", self.host)
        if name == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None

    def item(self, command):
        key = command.get("item") or (self.items[0] if self.items else None)
        if key is None:
            raise RuntimeError("no item is registered")
        slash = key.index("/")
        return key[:slash], key[slash:]

    def call(self, bus_name, path, interface, method, args, signature=None):
        result = self.bus.call_sync(bus_name, path, interface, method,
                                    GLib.Variant(signature, args) if signature else None,
                                    None, Gio.DBusCallFlags.NONE, 5000, None)
        return result.unpack() if result is not None else None

    def properties(self, command):
        bus_name, path = self.item(command)
        props = self.call(bus_name, path, "org.freedesktop.DBus.Properties", "GetAll", (ITEM_INTERFACE,), "(s)")[0]
        out = {}
        for name, value in props.items():
            if name.endswith("Pixmap"):
                value = [{"width": w, "height": h, "argb": bytes(data).hex()} for w, h, data in value]
            elif name == "ToolTip":
                icon, pixmaps, title, text = value
                value = {"icon": icon, "pixmaps": len(pixmaps), "title": title, "text": text}
            out[name] = value
        return out

    def layout(self, command):
        bus_name, path = self.item(command)
        menu_path = self.call(bus_name, path, "org.freedesktop.DBus.Properties", "Get", (ITEM_INTERFACE, "Menu"), "(ss)")[0]
        revision, tree = self.call(bus_name, menu_path, MENU_INTERFACE, "GetLayout", (0, -1, []), "(iias)")

        def node(entry):
            item_id, props, children = entry
            return {
                "id": item_id,
                "label": props.get("label"),
                "enabled": props.get("enabled", True),
                "type": props.get("type", "standard"),
                "toggle": props.get("toggle-type"),
                "state": props.get("toggle-state"),
                "submenu": props.get("children-display") == "submenu",
                "children": [node(child) for child in children],
            }

        return {"revision": revision, "root": node(tree)}

    def click(self, command):
        bus_name, path = self.item(command)
        menu_path = self.call(bus_name, path, "org.freedesktop.DBus.Properties", "Get", (ITEM_INTERFACE, "Menu"), "(ss)")[0]
        self.call(bus_name, menu_path, MENU_INTERFACE, "Event",
                  (command["id"], "clicked", GLib.Variant("i", 0), 0), "(isvu)")
        return {}

    def invoke(self, command):
        bus_name, path = self.item(command)
        self.call(bus_name, path, ITEM_INTERFACE, command["method"], (0, 0), "(ii)")
        return {}

    def set_host(self, command):
        self.host = bool(command["present"])
        signal = "StatusNotifierHostRegistered" if self.host else "StatusNotifierHostUnregistered"
        self.bus.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", signal, None)
        return {}

    def handle(self, line):
        try:
            command = json.loads(line)
            op = command["op"]
            if op == "items":
                answer = {"items": list(self.items), "refused": self.refused}
            elif op == "properties":
                answer = {"properties": self.properties(command)}
            elif op == "layout":
                answer = self.layout(command)
            elif op == "click":
                answer = self.click(command)
            elif op == "call":
                answer = self.invoke(command)
            elif op == "host":
                answer = self.set_host(command)
            else:
                raise RuntimeError("unknown op " + op)
            answer["ok"] = True
        except Exception as error:  # every failure goes back to the caller as text
            answer = {"ok": False, "error": str(error)}
        reply(answer)
        return False


def reply(answer):
    sys.stdout.write(json.dumps(answer, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def main():
    loop = GLib.MainLoop()
    args = sys.argv[1:]
    refuse_first = int(args[args.index("--refuse-first") + 1]) if "--refuse-first" in args else 0
    desktop = Desktop(loop, host="--no-host" not in args, refuse_first=refuse_first)

    def read_commands():
        for line in sys.stdin:
            if line.strip():
                GLib.idle_add(desktop.handle, line)
        GLib.idle_add(loop.quit)

    threading.Thread(target=read_commands, daemon=True).start()
    loop.run()


if __name__ == "__main__":
    main()
