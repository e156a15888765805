#!/usr/bin/python3
"""Reads the program's accessibility tree over AT-SPI, as a screen reader would.

  atspi.py tree APP          prints APP's tree as JSON: every node's role, name, states,
                             object attributes, value, text (of leaves), actions and children
  atspi.py press APP ROLE NAME
                             runs the first action of the first node with that role and name

APP is the application's name on the accessibility bus. Needs the bus of the session
(at-spi-bus-launcher) and a program started without NO_AT_BRIDGE.
"""
import json
import sys
import time

import pyatspi

STATES = {
    pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_PRESSED: "pressed",
    pyatspi.STATE_CHECKED: "checked",
    pyatspi.STATE_FOCUSABLE: "focusable",
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_SENSITIVE: "sensitive",
    pyatspi.STATE_SHOWING: "showing",
    pyatspi.STATE_MODAL: "modal",
}


def find_app(name, timeout=15):
    end = time.monotonic() + timeout
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        if time.monotonic() > end:
            names = [app.name for app in desktop if app is not None]
            raise SystemExit(f"no application {name!r} on the accessibility bus (found {names})")
        time.sleep(0.2)


def value_of(node):
    try:
        value = node.queryValue()
    except NotImplementedError:
        return None
    return {"current": value.currentValue, "min": value.minimumValue, "max": value.maximumValue}


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def describe(node):
    states = node.getState()
    entry = {
        "role": node.getRoleName(),
        "name": node.name,
        "states": [label for state, label in STATES.items() if states.contains(state)],
        # The page's ARIA shows here, e.g. "valuetext", "live", "level".
        "attributes": dict(pair.split(":", 1) for pair in node.getAttributes() if ":" in pair),
        "children": [describe(child) for child in node if child is not None],
    }
    value = value_of(node)
    if value is not None:
        entry["value"] = value
    # Text of the leaves only: a container's text repeats its children's.
    if not entry["children"]:
        text = text_of(node)
        if text:
            entry["text"] = text
    actions = actions_of(node)
    if actions:
        entry["actions"] = actions
    return entry


def find_node(node, role, name):
    if node.getRoleName() == role and node.name == name:
        return node
    for child in node:
        if child is None:
            continue
        found = find_node(child, role, name)
        if found is not None:
            return found
    return None


def main(argv):
    if len(argv) == 3 and argv[1] == "tree":
        print(json.dumps(describe(find_app(argv[2])), ensure_ascii=False))
    elif len(argv) == 5 and argv[1] == "press":
        node = find_node(find_app(argv[2]), argv[3], argv[4])
        if node is None:
            raise SystemExit(f"no {argv[3]} named {argv[4]!r}")
        if not node.queryAction().doAction(0):
            raise SystemExit(f"the {argv[3]} {argv[4]!r} refused its action")
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
