# Sourced by e2e/run and bench/startup: a private session bus and a virtual display,
# both stopped by PID when the sourcing script exits.
#   headless_session_start   exports DISPLAY, DBUS_SESSION_BUS_ADDRESS, NO_AT_BRIDGE
#                            and sets SESSION_DIR (a temp dir removed at exit)

SESSION_PIDS=()
# What the bus and the display need to come up on a busy machine.
STARTUP_SECONDS=60

# pid_running PID: present and not a zombie (the forked bus daemon is reaped by init, slowly)
pid_running() {
  local state
  state="$(sed -E 's/.*\) (.).*/\1/' "/proc/$1/stat" 2>/dev/null)" || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

headless_session_stop() {
  local pid
  for pid in "${SESSION_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${SESSION_PIDS[@]}"; do
    wait_for 5 eval "! pid_running $pid" || kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  SESSION_PIDS=()
  [ -n "${SESSION_DIR:-}" ] && rm -rf "$SESSION_DIR"
}

# wait_for SECONDS COMMAND...: polls COMMAND every 25 ms until it succeeds.
wait_for() {
  local tries=$(($1 * 40)); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.025; done
  return 1
}

headless_session_start() {
  local conf here
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  conf="$here/../tests/dbus/session-noactivation.conf"
  SESSION_DIR="$(mktemp -d "${TMPDIR:-/tmp}/ve-session.XXXXXX")"
  trap headless_session_stop EXIT
  trap 'exit 130' INT TERM HUP

  # --fork returns once the bus listens; the timeout guards a daemon that never does.
  timeout "$STARTUP_SECONDS" dbus-daemon --config-file="$conf" --fork --address="unix:path=$SESSION_DIR/bus" \
    --print-pid=1 >"$SESSION_DIR/bus.pid" 2>"$SESSION_DIR/bus.log" || {
    echo "headless-session: the session bus did not start:" >&2; cat "$SESSION_DIR/bus.log" >&2; return 1; }
  SESSION_PIDS+=("$(cat "$SESSION_DIR/bus.pid")")
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$SESSION_DIR/bus"

  # -displayfd picks a free display and writes its number once the server accepts clients.
  # The server stamps the scanner's key events when it gets round to them: ahead of
  # the other processes, as a real server's input is, so a busy machine cannot
  # stretch the gaps between them (without root it runs at the usual priority).
  nice -n -10 Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$SESSION_DIR/display" 2>"$SESSION_DIR/xvfb.log" &
  local xvfb=$!
  SESSION_PIDS+=("$xvfb")
  wait_for "$STARTUP_SECONDS" eval "grep -q '[0-9]' '$SESSION_DIR/display' || ! pid_running $xvfb" || true
  if ! grep -q '[0-9]' "$SESSION_DIR/display"; then
    if pid_running "$xvfb"; then echo "headless-session: Xvfb was still not up after $STARTUP_SECONDS s:" >&2
    else echo "headless-session: Xvfb exited before it was up:" >&2; fi
    cat "$SESSION_DIR/xvfb.log" >&2; return 1
  fi
  export DISPLAY=":$(tr -dc 0-9 <"$SESSION_DIR/display")"
  # GTK would otherwise look for (and might start) an accessibility bus.
  export NO_AT_BRIDGE=1
}
