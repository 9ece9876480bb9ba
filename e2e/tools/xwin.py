#!/usr/bin/python3
"""X11 helpers for tests that run without a window manager.

  xwin.py list       every window as JSON: id, pid, name, type, mapped, override_redirect,
                     toplevel, absolute x/y, width, height
  xwin.py close ID   ask window ID to close, the way a window manager does (WM_DELETE_WINDOW)
  xwin.py owner SEL  the window owning selection SEL (0 when none), e.g. _NET_SYSTEM_TRAY_S0
  xwin.py colours ID how many colours a 16x16 grid of points over window ID shows
                     (1 for a window nothing has drawn into but its background)
"""
import json
import sys

from Xlib import X, Xatom, display, error
from Xlib.protocol import event


def atom(d, name):
    return d.intern_atom(name)


def prop(d, win, name, kind=X.AnyPropertyType):
    try:
        p = win.get_full_property(atom(d, name), kind)
    except error.XError:
        return None
    return p.value if p else None


def describe(d, win, parent, ox, oy):
    attrs = win.get_attributes()
    geo = win.get_geometry()
    name = prop(d, win, "_NET_WM_NAME") or prop(d, win, "WM_NAME")
    if isinstance(name, bytes):
        name = name.decode("utf-8", "replace")
    pid = prop(d, win, "_NET_WM_PID", Xatom.CARDINAL)
    types = prop(d, win, "_NET_WM_WINDOW_TYPE", Xatom.ATOM)
    return {
        "id": win.id,
        "parent": parent,
        "toplevel": parent == d.screen().root.id,
        "name": name,
        "pid": int(pid[0]) if pid is not None and len(pid) else None,
        "type": [d.get_atom_name(t) for t in types] if types is not None else [],
        "mapped": attrs.map_state == X.IsViewable,
        "override_redirect": bool(attrs.override_redirect),
        "x": ox + geo.x,
        "y": oy + geo.y,
        "width": geo.width,
        "height": geo.height,
    }


def list_windows(d):
    out = []

    def walk(win, ox, oy):
        try:
            children = win.query_tree().children
        except error.XError:
            return
        for child in children:
            try:
                info = describe(d, child, win.id, ox, oy)
            except error.XError:  # gone while we looked
                continue
            out.append(info)
            walk(child, info["x"], info["y"])

    walk(d.screen().root, 0, 0)
    return out


def close(d, win_id):
    win = d.create_resource_object("window", win_id)
    protocols = atom(d, "WM_PROTOCOLS")
    msg = event.ClientMessage(window=win, client_type=protocols,
                              data=(32, [atom(d, "WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
    win.send_event(msg, event_mask=X.NoEventMask)
    d.sync()


def colours(d, win_id, grid=16):
    win = d.create_resource_object("window", win_id)
    geo = win.get_geometry()
    seen = set()
    for row in range(grid):
        y = (2 * row + 1) * geo.height // (2 * grid)
        line = win.get_image(0, y, geo.width, 1, X.ZPixmap, 0xFFFFFFFF).data
        step = len(line) // geo.width
        for col in range(grid):
            x = (2 * col + 1) * geo.width // (2 * grid)
            seen.add(bytes(line[x * step:x * step + 3]))
    return len(seen)


def main(argv):
    d = display.Display()
    if argv[1:2] == ["list"]:
        json.dump(list_windows(d), sys.stdout)
    elif argv[1:2] == ["close"] and len(argv) == 3:
        close(d, int(argv[2], 0))
    elif argv[1:2] == ["owner"] and len(argv) == 3:
        owner = d.get_selection_owner(atom(d, argv[2]))
        print(getattr(owner, "id", owner) or 0)
    elif argv[1:2] == ["colours"] and len(argv) == 3:
        print(colours(d, int(argv[2], 0)))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
