#!/usr/bin/python3
"""Where the time of a launch goes, under the current DISPLAY:
    launch_timeline.py PROBE_SO RUNS COMMAND [ARG...]

Launches COMMAND RUNS times with PROBE_SO preloaded (bench/startup_probe.c), each
with a fresh home, and prints the timeline of the run whose first paint is the
median: every event the probe wrote (ms since launch, which process), the page's
calls into the backend with how long each took, the window appearing on the screen
and the first paint of the page header (both seen from outside, as measure_launch.py
sees them). A summary of the main phases, medians over all runs, comes first.
"""
import os
import statistics
import sys
import time

from measure_launch import Screen, descendants, header_colour, launched, wait_for_paint

SETTLE_S = 1.5  # calls the page makes just after its first paint still belong to its start


def one_launch(probe, command):
    screen = Screen(header_colour())
    out = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"ve-probe-{os.getpid()}.log")
    if os.path.exists(out):
        os.remove(out)
    seen = {}

    def probe_screen():
        windows = screen.windows_of(set(descendants(app.pid)))
        now = time.monotonic()
        if windows and "window on screen" not in seen:
            seen["window on screen"] = now
        return any(screen.shows_header(w) for w in windows)

    with launched(command, {"LD_PRELOAD": probe, "VE_PROBE_OUT": out}) as (app, t0, _):
        seen["header painted"] = wait_for_paint(screen, app, probe_screen)
        time.sleep(SETTLE_S)
    events = []
    with open(out) as f:
        for line in f:
            ns, pid, process, event, *detail = line.rstrip("\n").split(" ", 4)
            events.append(((int(ns) / 1e9 - t0) * 1000, process, event, " ".join(detail).strip()))
    os.remove(out)
    events += [((t - t0) * 1000, "(screen)", name, "") for name, t in seen.items()]
    return sorted(events)


def first(events, event, process=None, detail=None):
    for t, p, e, d in events:
        if e == event and (process is None or p.startswith(process)) and (detail is None or detail in d):
            return t
    return None


def calls(events):
    """(start, duration, command) for each page call, in the order they arrived."""
    started, done = {}, []
    for t, _, event, detail in events:
        ident, _, command = detail.partition(" ")
        if event == "call":
            started[ident] = (t, command)
        elif event.startswith("answer") and ident in started:
            begin, command = started.pop(ident)
            done.append((begin, t - begin, command + (" (error)" if event == "answer-error" else "")))
    done += [(begin, None, command + " (no answer)") for begin, command in started.values()]
    return sorted(done)


PHASES = [
    ("app linked, main() next", lambda e: first(e, "linked", "verudoraz")),
    ("gtk_init done", lambda e: first(e, "gtk-init-done")),
    ("web context made", lambda e: first(e, "web-context-done")),
    ("page load asked", lambda e: first(e, "load-uri")),
    ("page load call returned", lambda e: first(e, "load-uri-done")),
    ("window shown (show_all done)", lambda e: first(e, "show-all-done")),
    ("window on screen", lambda e: first(e, "window on screen")),
    ("main loop entered", lambda e: first(e, "main-loop")),
    ("network process linked", lambda e: first(e, "linked", "WebKitNetwork")),
    ("web process linked", lambda e: first(e, "linked", "WebKitWebProc")),
    ("index.html served", lambda e: first(e, "served", detail="/index.html")),
    ("entry script served", lambda e: first(e, "served", detail=".js")),
    ("first page call", lambda e: first(e, "call")),
    ("load finished", lambda e: first(e, "load", detail="finished")),
    ("header painted", lambda e: first(e, "header painted")),
]


def ms(value):
    return "      -" if value is None else f"{value:7.0f}"


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    probe, runs, command = argv[1], int(argv[2]), argv[3:]
    launches = [one_launch(probe, command) for _ in range(runs)]
    launches.sort(key=lambda e: first(e, "header painted"))
    print(f"  phases, ms since launch (medians of {runs} runs):")
    for name, at in PHASES:
        values = [v for v in (at(e) for e in launches) if v is not None]
        print(f"    {ms(statistics.median(values) if values else None)}  {name}")
    median = launches[len(launches) // 2]
    print("  page calls of the median run until its first paint (+ the next 1.5 s), start and ms taken:")
    for begin, took, command in calls(median):
        print(f"    {ms(begin)}  {'   ?' if took is None else f'{took:4.0f}'}  {command}")
    print("  every event of the median run:")
    for t, process, event, detail in median:
        if event not in ("call", "answer", "answer-error"):
            print(f"    {ms(t)}  {process[:15]:15}  {event} {detail}")


if __name__ == "__main__":
    main(sys.argv)
