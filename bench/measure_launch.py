#!/usr/bin/python3
"""One start-up measurement of the app under the current DISPLAY.

usage: measure_launch.py BINARY

Launches BINARY with a fresh home and prints "PAINT_MS RSS_MIB":
  PAINT_MS  launch until the page header's colour shows at the probe point on screen
  RSS_MIB   resident memory of the app and its direct children (the WebKit network and
            web processes), summed, SETTLE_S seconds after that first paint
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, display

PROBE = (100, 20)             # inside the header bar, clear of its text
BRAND = (198, 32, 42)         # the header's colour
TOLERANCE = 12                # per channel; leaves room for colour conversion
POLL_S = 0.005
PAINT_TIMEOUT_S = 30
SETTLE_S = 3
EXIT_TIMEOUT_S = 10


def pixel(root):
    b, g, r = root.get_image(PROBE[0], PROBE[1], 1, 1, X.ZPixmap, 0xFFFFFFFF).data[:3]
    return r, g, b


def is_brand(rgb):
    return all(abs(c - want) <= TOLERANCE for c, want in zip(rgb, BRAND))


def wait_until(what, timeout, probe):
    deadline = time.monotonic() + timeout
    while not probe():
        if time.monotonic() > deadline:
            sys.exit(f"measure_launch: timed out after {timeout} s waiting for {what}")
        time.sleep(POLL_S)
    return time.monotonic()


def children(ppid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        state, parent = stat[stat.rindex(")") + 2:].split()[:2]
        if int(parent) == ppid and state != "Z":
            found.append(int(entry))
    return found


def rss_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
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


def fresh_env(home):
    env = dict(os.environ, HOME=home)
    for var, sub in [("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                     ("XDG_CACHE_HOME", "cache"), ("XDG_STATE_HOME", "state"), ("XDG_RUNTIME_DIR", "run")]:
        env[var] = os.path.join(home, sub)
        os.mkdir(env[var], 0o700)
    return env


def measure(binary):
    root = display.Display().screen().root
    # A window left by an earlier run would make the first poll a false paint.
    wait_until("the probe point to show no app", 10, lambda: not is_brand(pixel(root)))
    home = tempfile.mkdtemp(prefix="ve-bench-home-")
    app = None
    try:
        env = fresh_env(home)
        with open(os.path.join(home, "app.log"), "wb") as log:
            t0 = time.monotonic()
            app = subprocess.Popen([binary], env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        painted = wait_until("the first paint", PAINT_TIMEOUT_S,
                             lambda: app.poll() is not None or is_brand(pixel(root)))
        if app.poll() is not None:
            sys.exit(f"measure_launch: the app exited with {app.returncode} before painting")
        time.sleep(SETTLE_S)
        rss = sum(rss_kib(p) for p in [app.pid] + children(app.pid)) / 1024
        return (painted - t0) * 1000, rss
    finally:
        if app is not None and app.poll() is None:
            helpers = children(app.pid)
            app.send_signal(signal.SIGTERM)
            try:
                app.wait(EXIT_TIMEOUT_S)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait()
            # the next run must not share the machine with this one's web processes
            wait_until("the WebKit processes to end", EXIT_TIMEOUT_S, lambda: not any(running(p) for p in helpers))
        shutil.rmtree(home, ignore_errors=True)


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    paint_ms, rss_mib = measure(argv[1])
    print(f"{paint_ms:.0f} {rss_mib:.0f}")


if __name__ == "__main__":
    main(sys.argv)
