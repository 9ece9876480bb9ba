#!/usr/bin/python3
"""One start-up measurement of a program that shows the page, under the current DISPLAY.

usage: measure_launch.py COMMAND [ARG...]

Launches COMMAND with a fresh home and prints "PAINT_MS PSS_MIB":
  PAINT_MS  launch until the page header shows: a row of one of the program's windows
            where most of the sampled points have the header's colour
  PSS_MIB   proportional memory of the program and all its descendants (the WebKit
            network and web processes, or a browser's helpers), summed, SETTLE_S
            seconds after that first paint

The header's colour is read from the page's source, so a new colour needs no change here.
"""
import contextlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, display
from Xlib.error import XError

HEADER_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ui", "shell", "AppHeader.vue")
TOLERANCE = 12                # per channel; leaves room for colour conversion
SEARCH_ROWS = 160             # the header lies within the top of the window (below a browser's title bar)
SAMPLES = 16                  # points per row; the row counts when 3/4 of them match
POLL_S = 0.005
PAINT_TIMEOUT_S = 30
SETTLE_S = 3
EXIT_TIMEOUT_S = 10


def header_colour():
    with open(HEADER_SOURCE) as f:
        source = f.read()
    header = re.search(r'<header[^>]*class="([^"]*)"', source)
    colour = header and re.search(r"bg-\[#([0-9a-fA-F]{6})\]", header.group(1))
    if not colour:
        sys.exit(f"measure_launch: no bg-[#RRGGBB] on the <header> of {HEADER_SOURCE}")
    value = int(colour.group(1), 16)
    return (value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF


def descendants(root_pid):
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        state, parent = stat[stat.rindex(")") + 2:].split()[:2]
        if state != "Z":
            parents[int(entry)] = int(parent)
    found, frontier = [], [root_pid]
    while frontier:
        pid = frontier.pop()
        found.append(pid)
        frontier.extend(child for child, parent in parents.items() if parent == pid)
    return found


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2] != "Z"


class Screen:
    def __init__(self, brand):
        self.display = display.Display()
        self.root = self.display.screen().root
        self.screen_size = self.root.get_geometry()
        self.brand = brand
        self.pid_atom = self.display.intern_atom("_NET_WM_PID")

    def windows_of(self, pids):
        """Mapped top-level windows (or their direct children) whose _NET_WM_PID is one of pids."""
        found = []
        for top in self.root.query_tree().children:
            try:
                children = list(top.query_tree().children)
            except XError:  # gone since the root was listed
                continue
            for w in [top] + children:
                try:
                    if w.get_attributes().map_state != X.IsViewable:
                        continue
                    prop = w.get_full_property(self.pid_atom, X.AnyPropertyType)
                    if prop and prop.value and int(prop.value[0]) in pids:
                        found.append(w)
                except XError:
                    continue
        return found

    def shows_header(self, window):
        # Read from the screen where the window lies, as a person sees it: a window's own
        # contents need not hold what was drawn (a bare WebKitGTK window's do not).
        try:
            geometry = window.get_geometry()
            at = window.translate_coords(self.root, 0, 0)
            left, top = -at.x, -at.y
            width = min(geometry.width, self.screen_size.width - left)
            rows = min(SEARCH_ROWS, geometry.height, self.screen_size.height - top)
            if left < 0 or top < 0 or width <= 0 or rows <= 0:
                return False
            image = self.root.get_image(left, top, width, rows, X.ZPixmap, 0xFFFFFFFF).data
        except XError:
            return False
        stride = width * 4
        xs = [width * (2 * i + 1) // (2 * SAMPLES) for i in range(SAMPLES)]
        for y in range(0, rows, 2):
            hits = 0
            for x in xs:
                b, g, r = image[y * stride + x * 4:y * stride + x * 4 + 3]
                if all(abs(c - want) <= TOLERANCE for c, want in zip((r, g, b), self.brand)):
                    hits += 1
            if hits * 4 >= SAMPLES * 3:
                return True
        return False

    def painted(self, pid):
        return any(self.shows_header(w) for w in self.windows_of(set(descendants(pid))))


def wait_until(what, timeout, probe):
    deadline = time.monotonic() + timeout
    while not probe():
        if time.monotonic() > deadline:
            sys.exit(f"measure_launch: timed out after {timeout} s waiting for {what}")
        time.sleep(POLL_S)
    return time.monotonic()


def fresh_env(home):
    env = dict(os.environ, HOME=home)
    for var, sub in [("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                     ("XDG_CACHE_HOME", "cache"), ("XDG_STATE_HOME", "state"), ("XDG_RUNTIME_DIR", "run")]:
        env[var] = os.path.join(home, sub)
        os.mkdir(env[var], 0o700)
    return env


@contextlib.contextmanager
def launched(command, extra_env=None):
    """Starts COMMAND with a fresh home; yields (process, launch time, home). Stops it and its helpers after."""
    home = tempfile.mkdtemp(prefix="ve-bench-home-")
    app = None
    try:
        env = dict(fresh_env(home), **(extra_env or {}))
        with open(os.path.join(home, "app.log"), "wb") as log:
            t0 = time.monotonic()
            app = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                   start_new_session=True)
        yield app, t0, home
    finally:
        if app is not None and app.poll() is None:
            helpers = descendants(app.pid)
            app.send_signal(signal.SIGTERM)
            try:
                app.wait(EXIT_TIMEOUT_S)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait()
            # the next run must not share the machine with this one's helper processes
            deadline = time.monotonic() + EXIT_TIMEOUT_S
            while any(running(p) for p in helpers) and time.monotonic() < deadline:
                time.sleep(0.05)
            for p in helpers:
                if running(p):
                    os.kill(p, signal.SIGKILL)
        shutil.rmtree(home, ignore_errors=True)


def wait_for_paint(screen, app, probe=None):
    """Time at which APP first shows the header (or PROBE(), if given, holds)."""
    probe = probe or (lambda: screen.painted(app.pid))
    painted = wait_until("the first paint", PAINT_TIMEOUT_S, lambda: app.poll() is not None or probe())
    if app.poll() is not None:
        sys.exit(f"measure_launch: the program exited with {app.returncode} before painting")
    return painted


def measure(command):
    screen = Screen(header_colour())
    with launched(command) as (app, t0, _):
        painted = wait_for_paint(screen, app)
        time.sleep(SETTLE_S)
        pss = sum(pss_kib(p) for p in descendants(app.pid)) / 1024
        return (painted - t0) * 1000, pss


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    paint_ms, pss_mib = measure(argv[1:])
    print(f"{paint_ms:.0f} {pss_mib:.0f}")


if __name__ == "__main__":
    main(sys.argv)
